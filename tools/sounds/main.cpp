// Writes the game's sound clips as WAV files into the folder given as the only argument.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/sounds/sounds.h"
#include "tools/sounds/synth.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    for (const auto& recipe : sounds::Recipes()) {
        const auto path = dir / (recipe.name + ".wav");
        if (!sounds::WriteWav(path, recipe.make())) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
