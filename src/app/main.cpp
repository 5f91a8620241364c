// rainwand: plays in a window, or runs headless with a fixed frame time.
#include <cstdio>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"
#include "platform/log.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    rw::app::ParseResult parsed = rw::app::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "rainwand: %s\n", rw::log::OneLine(parsed.error).c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(rw::app::HelpText().c_str(), stdout);
        return 0;
    }
    return rw::app::RunGame(parsed.options);
}
