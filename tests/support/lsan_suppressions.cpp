// Allocations the GL driver keeps for the life of the process are not our leaks.
// Only our own code is checked: these name libraries that the driver brings along.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:_dri.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libglapi.so\n"
           "leak:libLLVM\n"
           "leak:libgbm.so\n"
           "leak:libdrm.so\n";
}
#endif
