// Synthesises every clip of the game into a folder of WAV files, which the game reads
// instead of making them at each start. Run by the build.
#include <cstdio>

#include "content/game_clips.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds FOLDER\n");
        return 2;
    }
    if (std::string error = rw::WriteGameClips(rw::MakeGameClips(), argv[1]); !error.empty()) {
        std::fprintf(stderr, "make_sounds: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
