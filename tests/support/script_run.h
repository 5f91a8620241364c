#pragma once
// A script run of the real executable from a script given as text: its exit code, its
// probe lines parsed, and stderr.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_exe.h"

namespace rw::test {

struct ScriptRun {
    int exitCode = -1;
    std::vector<nlohmann::json> lines;  // one per printed line of stdout that is JSON
    std::string out;                    // stdout and stderr together
};

inline ScriptRun RunScriptFile(const std::string& path, const std::string& args = "") {
    ScriptRun r;
    ExeResult run = RunRainwand("--headless --script " + ShellQuote(path) + " " + args, true);
    r.exitCode = run.exitCode;
    r.out = run.out;
    std::istringstream lines(run.out);
    for (std::string l; std::getline(lines, l);) {
        nlohmann::json j = nlohmann::json::parse(l, nullptr, false);
        if (!j.is_discarded() && j.is_object()) r.lines.push_back(std::move(j));
    }
    return r;
}

// `name` keeps the files of concurrent tests apart; `args` are added as given.
inline ScriptRun RunScript(const std::string& name, const std::string& script, const std::string& args = "") {
    const std::string path = TempPath(name + ".json"), prefs = TempPath(name + "-prefs.json");
    std::remove(prefs.c_str());
    std::ofstream(path) << script;
    ScriptRun r = RunScriptFile(path, "--prefs " + ShellQuote(prefs) + " " + args);
    std::remove(path.c_str());
    std::remove(prefs.c_str());
    return r;
}

}  // namespace rw::test
