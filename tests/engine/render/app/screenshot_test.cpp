// The game binary's screenshots: `legrace --screenshot FILE --screenshot-at S` draws the frame
// and writes it, in a window or with no display at all. Run once with SDL's offscreen driver
// and once under xvfb-run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/render/picture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class ScreenshotTest : public ::testing::Test {
  protected:
    ScreenshotTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("legrace-shot-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    ~ScreenshotTest() override { fs::remove_all(dir_); }

    // Runs the game with these arguments (and an environment prefix); returns its exit code.
    int Run(const std::string& args, const std::string& envPrefix = "") {
        const std::string command = envPrefix + " '" LEGRACE_BINARY "' --data-dir '" +
                                    (dir_ / "data").string() + "' " + args + " >'" +
                                    (dir_ / "out.txt").string() + "' 2>'" + (dir_ / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Stderr() {
        std::ifstream in(dir_ / "err.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
};

TEST_F(ScreenshotTest, TestSceneShowsLitShapesABackgroundAndChineseText) {
    const fs::path shot = dir_ / "shot.png";
    ASSERT_EQ(Run("--scene RenderTest --screenshot '" + shot.string() + "' --screenshot-at 1.5"), 0)
        << Stderr();
    auto picture = Picture::LoadPng(shot);
    ASSERT_NE(picture, nullptr) << Stderr();
    EXPECT_EQ(picture->Width(), 540);
    EXPECT_EQ(picture->Height(), 960);
    // The background's sky at the top.
    const Color sky = picture->PixelAt(270, 20);
    EXPECT_GT(sky.b, 0.8f);
    EXPECT_GT(sky.b, sky.r + 0.2f);
    // The caption near the top: white glyphs with a dark outline.
    int white = 0, dark = 0;
    for (int y = 100; y < 200; ++y) {
        for (int x = 0; x < 540; ++x) {
            const Color c = picture->PixelAt(x, y);
            if (c.r > 0.95f && c.g > 0.95f && c.b > 0.95f) ++white;
            if (c.r < 0.25f && c.g < 0.25f && c.b < 0.3f) ++dark;
        }
    }
    EXPECT_GT(white, 300);
    EXPECT_GT(dark, 300);
    // Shaded shapes give many distinct colours; a flat or empty frame gives few.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < picture->Rgba().size(); i += 4)
        colours.insert(uint32_t(picture->Rgba()[i]) << 16 | uint32_t(picture->Rgba()[i + 1]) << 8 |
                       picture->Rgba()[i + 2]);
    EXPECT_GT(colours.size(), 2000u);
}

TEST_F(ScreenshotTest, AShotAtZeroIsTheFirstFrame) {
    const fs::path shot = dir_ / "first.png";
    ASSERT_EQ(Run("--scene RenderTest --screenshot '" + shot.string() + "' --screenshot-at 0"), 0)
        << Stderr();
    auto picture = Picture::LoadPng(shot);
    ASSERT_NE(picture, nullptr) << Stderr();
    EXPECT_EQ(picture->Width(), 540);
    EXPECT_EQ(picture->Height(), 960);
    // Drawn, not a blank read-back: the background's sky is already there.
    EXPECT_GT(picture->PixelAt(270, 20).b, 0.8f);
    EXPECT_NE(Stderr().find("screenshot written"), std::string::npos) << Stderr();
}

TEST_F(ScreenshotTest, TheGamesFirstFrameShowsTheTitlePicture) {
    const fs::path shot = dir_ / "title.png";
    ASSERT_EQ(Run("--screenshot '" + shot.string() + "' --screenshot-at 0 --seconds 0.3"), 0) << Stderr();
    auto picture = Picture::LoadPng(shot);
    ASSERT_NE(picture, nullptr) << Stderr();
    // "LEG RACE" across the upper middle: white glyphs in a dark blue outline, on the sky.
    int white = 0, outline = 0;
    for (int y = 250; y < 350; ++y) {
        for (int x = 0; x < 540; ++x) {
            const Color c = picture->PixelAt(x, y);
            if (c.r > 0.95f && c.g > 0.95f && c.b > 0.95f) ++white;
            if (c.r < 0.25f && c.g < 0.3f && c.b < 0.5f) ++outline;
        }
    }
    EXPECT_GT(white, 1000);
    EXPECT_GT(outline, 1000);
    // The sky's gradient, not one flat colour: darker at the top than near the bottom.
    EXPECT_LT(picture->PixelAt(10, 10).r + 0.3f, picture->PixelAt(10, 900).r);
}

TEST_F(ScreenshotTest, WindowOptionSetsTheShotsSize) {
    const fs::path shot = dir_ / "small.png";
    ASSERT_EQ(
        Run("--scene RenderTest --window 300x500 --screenshot '" + shot.string() + "' --screenshot-at 0.2"),
        0)
        << Stderr();
    auto picture = Picture::LoadPng(shot);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 300);
    EXPECT_EQ(picture->Height(), 500);
}

TEST_F(ScreenshotTest, WithNoDisplayAtAllTheShotIsDrawnOffScreen) {
    const fs::path shot = dir_ / "nodisplay.png";
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    ASSERT_EQ(Run("--scene RenderTest --screenshot '" + shot.string() + "' --screenshot-at 0.2", noDisplay),
              0)
        << Stderr();
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_NE(Stderr().find("off screen"), std::string::npos);
}

TEST_F(ScreenshotTest, WithoutADisplayPlayingSaysToUseHeadless) {
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    EXPECT_EQ(Run("--seconds 1", noDisplay), 1);
    EXPECT_NE(Stderr().find("--headless"), std::string::npos) << Stderr();
}

TEST_F(ScreenshotTest, HeadlessRunsExplainThatTheyCannotTakeScreenshots) {
    const fs::path shot = dir_ / "headless.png";
    EXPECT_EQ(Run("--headless --scene RenderTest --screenshot '" + shot.string() + "' --screenshot-at 0.1"),
              0);
    EXPECT_FALSE(fs::exists(shot));
    EXPECT_NE(Stderr().find("--screenshot needs a GL context"), std::string::npos) << Stderr();
}

}  // namespace
}  // namespace engine
