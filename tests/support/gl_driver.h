#pragma once
// Keeps the GL driver's libraries loaded until the process ends when the leak checker
// runs. Mesa and its EGL loader keep a few allocations for good; once SDL unloads
// them the leak report can no longer say where those came from, and they cannot be
// told apart from ours. Pinned, they are named and suppressed (see lsan_suppressions.cpp).
#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace rw::test {

inline void PinGlDriver() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (!name || !*name) return 0;
            for (const char* lib : {"_dri.so", "libEGL_mesa", "libglapi", "libLLVM", "libgbm", "libdrm"})
                if (std::strstr(name, lib)) dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace rw::test
