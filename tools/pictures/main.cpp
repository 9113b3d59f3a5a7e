// Writes the game's generated pictures as PNG files into the folder given on the command line.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/pictures/backgrounds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: legrace_pictures OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "pictures: cannot create %s: %s\n", out.string().c_str(), ec.message().c_str());
        return 1;
    }
    // Portrait at the design resolution, as the race view shows them.
    constexpr int kWidth = 1080, kHeight = 1920;
    for (const pictures::Background& bg : pictures::Backgrounds()) {
        const pictures::Canvas canvas = bg.paint(kWidth, kHeight);
        if (!canvas.SavePng((out / (bg.name + ".png")).string())) return 1;
    }
    return 0;
}
