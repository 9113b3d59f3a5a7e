#include "engine/app/app_options.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(AppOptions, ReadsEveryOption) {
    const ParsedOptions p =
        ParseCommandLine({"--headless", "--frame-dt",      "0.05",  "--seconds", "3",        "--frames",
                          "10",         "--input",         "s.txt", "--trace",   "-",        "--dump-state",
                          "d.json",     "--data-dir",      "D",     "--assets",  "A",        "--seed",
                          "4294967295", "--level",         "7",     "--window",  "720x1280", "--screenshot",
                          "x.png",      "--screenshot-at", "2.5",   "--bot",     "--scene",  "Gallery",
                          "--verbose",  "--lang",          "en"});
    ASSERT_EQ(p.error, "");
    const AppOptions& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frameDt, 0.05);
    EXPECT_TRUE(o.frameDtGiven);
    EXPECT_EQ(o.seconds, 3.0);
    EXPECT_EQ(o.frames, 10);
    EXPECT_EQ(o.inputFile, "s.txt");
    EXPECT_EQ(o.traceFile, "-");
    EXPECT_EQ(o.dumpStateFile, "d.json");
    EXPECT_EQ(o.dataDir, "D");
    EXPECT_EQ(o.assetsDir, "A");
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.level, 7);
    EXPECT_TRUE(o.windowSizeGiven);
    EXPECT_EQ(o.windowWidth, 720);
    EXPECT_EQ(o.windowHeight, 1280);
    EXPECT_EQ(o.screenshotFile, "x.png");
    EXPECT_EQ(o.screenshotAt, 2.5);
    EXPECT_TRUE(o.bot);
    EXPECT_EQ(o.scene, "Gallery");
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.language, "en");
    EXPECT_EQ(o.botPlan, "");
    // A plan lets the bot play as well.
    const ParsedOptions planned = ParseCommandLine({"--bot-plan", "best"});
    ASSERT_EQ(planned.error, "");
    EXPECT_TRUE(planned.options.bot);
    EXPECT_EQ(planned.options.botPlan, "best");
}

TEST(AppOptions, TheHelpHasALineForEveryOption) {
    const std::string help = CommandLineHelp();
    for (const char* option : {"--headless",
                               "--frame-dt S",
                               "--seconds S",
                               "--frames N",
                               "--input FILE",
                               "--trace FILE",
                               "--dump-state FILE",
                               "--data-dir DIR",
                               "--assets DIR",
                               "--seed N",
                               "--level N",
                               "--window WxH",
                               "--screenshot FILE",
                               "--screenshot-at S",
                               "--bot",
                               "--bot-plan WORD",
                               "--safe-insets L,T,R,B",
                               "--scene NAME",
                               "--verbose",
                               "--lang zh|en",
                               "-h, --help"}) {
        EXPECT_NE(help.find("\n  " + std::string(option) + " "), std::string::npos) << option;
    }
}

TEST(AppOptions, DefaultsWithoutOptions) {
    const ParsedOptions p = ParseCommandLine({});
    ASSERT_EQ(p.error, "");
    EXPECT_FALSE(p.options.headless);
    EXPECT_DOUBLE_EQ(p.options.frameDt, 1.0 / 60.0);
    EXPECT_FALSE(p.options.frameDtGiven);
    EXPECT_FALSE(p.options.seconds || p.options.frames || p.options.seed || p.options.level);
    EXPECT_EQ(p.options.windowWidth, 540);
    EXPECT_EQ(p.options.windowHeight, 960);
    EXPECT_FALSE(p.options.windowSizeGiven);
    EXPECT_FALSE(p.options.verbose);
    EXPECT_TRUE(ParseCommandLine({"-h"}).options.showHelp);
}

TEST(AppOptions, ABadCommandLineNamesTheOptionAtFault) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frame-dt"},
        {"--frame-dt", "0"},
        {"--frame-dt", "abc"},
        {"--frame-dt", "nan"},
        {"--frame-dt", "inf"},
        {"--frame-dt", "1e999"},
        {"--frame-dt", "1e-320"},
        {"--frame-dt", "1e-9"},
        {"--frame-dt", "0.0009"},
        {"--frame-dt", "-0.01"},
        {"--frame-dt", "1.01"},
        {"--seconds", "-1"},
        {"--seconds", "nan"},
        {"--seconds", "2s"},
        {"--frames", "1.5"},
        {"--frames", "-2"},
        {"--frames"},
        {"--seed", "-1"},
        {"--seed", "4294967296"},
        {"--seed", "x"},
        {"--level", "0"},
        {"--level", "a"},
        {"--window", "720"},
        {"--window", "0x100"},
        {"--window", "axb"},
        {"--window", "10x"},
        {"--window"},
        {"--input"},
        {"--trace"},
        {"--screenshot-at", "nan"},
        {"--scene"},
        {"--data-dir"},
        {"--lang"},
        {"--lang", "fr"},
        {"--lang", "EN"},
        {"--bot-plan"},
        {"--bot-plan", ""},
    };
    for (const auto& args : bad) {
        const ParsedOptions p = ParseCommandLine(args);
        EXPECT_NE(p.error.find(args[0]), std::string::npos)
            << args[0] << " " << (args.size() > 1 ? args[1] : "") << " gave \"" << p.error << "\"";
    }
    EXPECT_EQ(ParseCommandLine({"--headless", "--bogus"}).error, "unknown option --bogus");
    EXPECT_EQ(ParseCommandLine({"headless"}).error, "unknown option headless");
}

// Both ends of the range are allowed, in plain or exponent form.
TEST(AppOptions, AFrameTimeRunsFromAMillisecondToASecond) {
    for (const char* dt : {"0.001", "1", "1e-3", "0.5"}) {
        const ParsedOptions p = ParseCommandLine({"--frame-dt", dt});
        EXPECT_EQ(p.error, "") << dt;
        EXPECT_EQ(p.options.frameDt, std::stod(dt)) << dt;
    }
    // This value is below the smallest normal double, which some number readers report as a
    // failure of their own; it must still get the message about the range.
    EXPECT_EQ(ParseCommandLine({"--frame-dt", "1e-320"}).error, "--frame-dt needs seconds from 0.001 to 1");
}

}  // namespace
}  // namespace engine
