#pragma once
// Runs the rainwand executable (or another of ours) with arguments and captures its output and exit code.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace rw::test {

// A path in the test temporary folder that no other test process uses: several
// builds' suites may run on one machine at once.
inline std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "rw-" + std::to_string(::getpid()) + "-" + name;
}

struct ExeResult {
    int exitCode = -1;
    std::string out;  // stdout, with stderr appended when asked
};

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// `args` is appended as given (already quoted where needed).
inline ExeResult RunExe(const std::string& exe, const std::string& args, bool withStderr = false, const std::string& env = "") {
    std::string cmd = env + " " + ShellQuote(exe) + " " + args + (withStderr ? " 2>&1" : " 2>/dev/null");
    ExeResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline ExeResult RunRainwand(const std::string& args, bool withStderr = false, const std::string& env = "") {
    return RunExe(RAINWAND_EXE, args, withStderr, env);
}

}  // namespace rw::test
