/*
 * Sets up a world as the game does, in a temporary folder named after the running test, so that
 * tests do not share save files. Members are built before the constructor body runs, so the log
 * recorder already hears what registration and world preparation report. Time moves only when a
 * test runs frames, each with a fixed step, which makes timings repeatable. The folder is deleted
 * again when the fixture goes.
 */
#pragma once
// A world with the game's real assets and components, a private data folder, and a log
// recorder: what the game's own tests start from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/engine_components.h"
#include "engine/core/data_folder.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "game/boot/registration.h"
#include "tests/support/flat_name.h"

namespace game::testing {

class LogRecorder {
  public:
    LogRecorder() {
        // The callback refers to this very object, so the subscription has to end with it.
        id_ = engine::Log::Subscribe([this](const engine::LogMessage& m) { messages.push_back(m); });
    }
    ~LogRecorder() { engine::Log::Unsubscribe(id_); }
    // Matches the kind exactly but the text by any part of it.
    bool Contains(engine::LogKind kind, const std::string& text) const {
        for (const auto& m : messages)
            if (m.kind == kind && m.text.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<engine::LogMessage> messages;

  private:
    int id_;
};

class GameFixture : public ::testing::Test {
  protected:
    GameFixture() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir_ = std::filesystem::temp_directory_path() /
                   legrace::testing::FlatName("legrace-test-" + std::string(info->test_suite_name()) + "-" +
                                              info->name());
        // Clears what an interrupted earlier run may have left behind under the same name.
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        world_.Data().SetPath(dataDir_);
        world_.Resources().AddRoot(LEGRACE_ASSETS_DIR);
        engine::RegisterEngineComponents(world_.Registry());
        PrepareWorld(world_);
        // Seeded after preparation, so that tests start from the same point in the random sequence
        // however many numbers the set-up drew.
        world_.Random().Seed(1234);
    }
    ~GameFixture() override { std::filesystem::remove_all(dataDir_); }

    // Runs frames of a fixed length until this much real time has passed.
    void RunSeconds(double seconds, double dt = 1.0 / 60.0) {
        // Rounded to the nearest frame: 0.4 s at 1/60 s is 24 frames, even if the division lands
        // just below 24.
        const int frames = int(seconds / dt + 0.5);
        for (int i = 0; i < frames; ++i)
            world_.Tick(dt);
    }
    void RunFrames(int frames, double dt = 1.0 / 60.0) {
        for (int i = 0; i < frames; ++i)
            world_.Tick(dt);
    }
    // The marker keeps an absent file apart from an empty one.
    std::string SaveFileText() { return world_.Data().ReadAllText("PlayerData.json").value_or("<missing>"); }
    void WriteSaveFile(const std::string& text) {
        ASSERT_TRUE(world_.Data().WriteAllText("PlayerData.json", text));
    }

    std::filesystem::path dataDir_;
    engine::World world_;
    LogRecorder log_;
};

}  // namespace game::testing
