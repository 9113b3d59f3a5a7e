// The game's screens as drawn by the game binary (the screens' preview scenes): the home
// screen's start button, the stroke preview drawn by the UI camera over the race, the win
// window's claim button. The window is the default 540 x 960, half the design size.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/render/picture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class ScreenPreviewShotTest : public ::testing::Test {
  protected:
    // The test name and process id keep the folders of parallel runs apart.
    ScreenPreviewShotTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("legrace-screens-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    ~ScreenPreviewShotTest() override { fs::remove_all(dir_); }

    // Sanitizer builds start several times slower (their presets set LEGRACE_TEST_DELAY): the
    // screens' real-time animations are that much behind at a given moment, so every moment of
    // a shot and its script comes that much later.
    static double Delay() {
        const char* d = std::getenv("LEGRACE_TEST_DELAY");
        return d && *d ? std::atof(d) : 0.0;
    }
    static std::string Delayed(const std::string& script) {
        std::istringstream lines(script);
        std::string out;
        for (std::string line; std::getline(lines, line);) {
            const size_t space = line.find(' ');
            out += std::to_string(std::atof(line.substr(0, space).c_str()) + Delay()) + line.substr(space) +
                   "\n";
        }
        return out;
    }

    std::shared_ptr<Picture> Shot(const std::string& scene, double at, const std::string& plainScript = "",
                                  const std::string& extra = "") {
        at += Delay();
        const std::string script = Delayed(plainScript);
        std::string args = extra + " --scene " + scene + " --screenshot '" + (dir_ / "shot.png").string() +
                           "' --screenshot-at " + std::to_string(at) + " --seconds " +
                           std::to_string(at + 0.2);
        if (!script.empty()) {
            std::ofstream(dir_ / "input.txt") << script;
            args += " --input '" + (dir_ / "input.txt").string() + "'";
        }
        const std::string command = "'" LEGRACE_BINARY "' --data-dir '" + (dir_ / "data").string() + "' " +
                                    args + " >/dev/null 2>'" + (dir_ / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Stderr();
        return Picture::LoadPng(dir_ / "shot.png");
    }
    std::string Stderr() {
        std::ifstream in(dir_ / "err.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool Orange(Color c) { return c.r > 0.85f && c.g > 0.35f && c.g < 0.8f && c.b < 0.35f; }

    fs::path dir_;
};

TEST_F(ScreenPreviewShotTest, TheHomeScreenShowsItsStartButton) {
    auto picture = Shot("HomePreview", 1.0);
    ASSERT_NE(picture, nullptr) << Stderr();
    EXPECT_TRUE(Orange(picture->PixelAt(140, 855))) << "no start button";
}

TEST_F(ScreenPreviewShotTest, TheStrokeIsDrawnOverTheRaceWhileTheFingerIsDown) {
    const std::string script =
        "4.7 pointer down 125 800\n"
        "4.8 pointer move 425 780\n";
    // Fixed frames: the script's finger must meet frames of its own however slowly they draw.
    const std::string frames = "--frame-dt 0.1";
    auto drawing = Shot("RacePreview", 5.0, script, frames);
    ASSERT_NE(drawing, nullptr) << Stderr();
    // Along the stroke, under the pad's light veil.
    int orange = 0;
    for (int y = 775; y <= 805; ++y)
        orange += Orange(drawing->PixelAt(275, y)) ? 1 : 0;
    EXPECT_GE(orange, 3) << "no stroke preview";

    auto lifted = Shot("RacePreview", 5.0, script + "4.9 pointer up 425 780\n", frames);
    ASSERT_NE(lifted, nullptr) << Stderr();
    orange = 0;
    for (int y = 775; y <= 805; ++y)
        orange += Orange(lifted->PixelAt(275, y)) ? 1 : 0;
    EXPECT_EQ(orange, 0) << "the preview outlives the stroke";
}

TEST_F(ScreenPreviewShotTest, TheWinWindowOffersItsClaim) {
    auto picture = Shot("WinPreview", 1.0);
    ASSERT_NE(picture, nullptr) << Stderr();
    // Green is compared with the other channels, so the brightness of the button doesn't matter.
    const Color claim = picture->PixelAt(200, 600);
    EXPECT_GT(claim.g, claim.r + 0.15f) << "no green claim button";
    EXPECT_GT(claim.g, claim.b + 0.15f);
}

}  // namespace
}  // namespace engine
