// A --script file: it parses into steps or into a one-line error naming the fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    rw::app::ScriptParse p = rw::app::ParseScript(text);
    if (!p.error.empty() && !p.steps.empty()) std::abort();  // an error keeps no half script
    return 0;
}
