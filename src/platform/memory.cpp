/*
 * Finds one kilobyte count in the kernel's status text for this process by scanning for the line
 * that starts with the field's name and a colon.
 */
#include "platform/memory.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace rw::memory {

namespace {

long StatusField(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return 0;
}

}  // namespace

long ResidentKilobytes() { return StatusField("VmRSS"); }
long PeakResidentKilobytes() { return StatusField("VmHWM"); }

}  // namespace rw::memory
