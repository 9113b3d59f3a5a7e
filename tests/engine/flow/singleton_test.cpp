/*
 * Checks that Singleton builds a component on first access and hands back that same instance
 * afterwards, within one world. AudioHub records its Awake and Start calls, so a second instance
 * or a repeated start would show up in the counts. The tests access it from its own Awake, across
 * scene loads and with a second world alive.
 */
#include "engine/flow/singleton.h"

#include <gtest/gtest.h>

#include "engine/core/resources.h"
#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

class AudioHub : public Component {
  public:
    // Shared by all instances and kept between tests, hence the reset in the fixture's
    // constructor.
    static inline int awakes = 0;
    AudioHub* seenFromAwake = nullptr;
    int starts = 0;

  protected:
    void Awake() override {
        ++awakes;
        seenFromAwake = Singleton<AudioHub>();  // must not build a second one
    }
    void Start() override { ++starts; }
};

class SingletonTest : public testing::WorldTest {
  protected:
    SingletonTest() {
        AudioHub::awakes = 0;
        world.Resources().AddTemplate("Level", nlohmann::json::array({{{"name", "Floor"}}}));
    }
};

TEST_F(SingletonTest, CreatedOnFirstAccessAndTheSameInstanceAfterwards) {
    EXPECT_EQ(world.FindComponent<AudioHub>(), nullptr);
    AudioHub* hub = Singleton<AudioHub>();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(AudioHub::awakes, 1);
    EXPECT_EQ(hub->seenFromAwake, hub);
    EXPECT_EQ(Singleton<AudioHub>(), hub);
    EXPECT_EQ(hub->Owner()->Name(), "AudioHub");
    EXPECT_TRUE(hub->IsActiveAndEnabled());
    Step();
    EXPECT_EQ(hub->starts, 1);
    EXPECT_EQ(AudioHub::awakes, 1);
}

TEST_F(SingletonTest, SurvivesSceneLoads) {
    AudioHub* hub = Singleton<AudioHub>();
    // The reference would turn false if a load destroyed the hub, which the raw pointer could not
    // show.
    Ref<AudioHub> ref(hub);
    EXPECT_EQ(hub->Owner()->GetScene(), &world.PersistentScene());
    ASSERT_TRUE(world.LoadScene("Level"));
    auto load = world.LoadSceneAsync("Level");
    Step(3);
    ASSERT_TRUE(load->done);
    EXPECT_TRUE(ref);
    EXPECT_EQ(Singleton<AudioHub>(), hub);
    EXPECT_EQ(AudioHub::awakes, 1);
    EXPECT_EQ(world.Find("/AudioHub"), hub->Owner());
}

TEST_F(SingletonTest, EachWorldHasItsOwn) {
    AudioHub* outer = Singleton<AudioHub>();
    {
        // While this world exists, Singleton looks in it; once the scope closes, the lookup goes
        // back to the fixture's world.
        World inner;
        AudioHub* own = Singleton<AudioHub>();
        EXPECT_NE(own, outer);
    }
    EXPECT_EQ(Singleton<AudioHub>(), outer);
}

}  // namespace
}  // namespace engine
