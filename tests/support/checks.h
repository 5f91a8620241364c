#pragma once
// Small checks and fixtures shared by the test suites.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "platform/math.h"

namespace rw::test {

inline void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Collects log lines (and keeps them off stderr) while alive.
struct LogCapture {
    std::vector<std::string> lines;
    log::Sink old;
    LogCapture() {
        old = log::SetSink([this](log::Level, std::string_view m) { lines.emplace_back(m); });
        log::SetEcho(false);
    }
    ~LogCapture() {
        log::SetSink(std::move(old));
        log::SetEcho(true);
    }
    bool Has(std::string_view part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
};

// The log's debug lines on for one test.
struct DebugLines {
    DebugLines() { log::SetDebug(true); }
    ~DebugLines() { log::SetDebug(false); }
};

}  // namespace rw::test
