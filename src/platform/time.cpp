#include "platform/time.h"

#include <chrono>

namespace rw {

double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace rw
