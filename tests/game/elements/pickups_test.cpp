#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "game/elements/acc.h"
#include "game/elements/gold.h"
#include "game/presentation/audio_manager.h"
#include "tests/game/elements/element_fixture.h"

namespace game {
namespace {

using engine::Vec3;

class PickupsTest : public testing::ElementFixture {
  protected:
    bool Boosted(engine::SceneObject* runner) const {
        // The boost counts as on only when the drive's flag and the wind effect are both on. A
        // false result therefore does not prove that both are off, and the runner must have a Wind
        // child.
        return Move(runner)->IsAcc && runner->FindChild("Wind")->ActiveSelf();
    }
};

TEST_F(PickupsTest, AnAcceleratorBoostsTheRunnerThatTakesItForItsTimeAndIsUsedUp) {
    engine::SceneObject* runner = MakeRunner("Player1");
    Acc* acc = MakeTrigger<Acc>("Acc", {5, 0, 0});
    acc->Multiple = 2;
    acc->Time = 1.5f;
    engine::SceneObject* accObject = acc->Owner();
    acc->OnTriggerEnter(BodyCollider(runner));

    EXPECT_TRUE(Boosted(runner));
    EXPECT_FLOAT_EQ(Move(runner)->RotMultiple, 2);
    EXPECT_TRUE(Playing("吃到加速器"));
    EXPECT_TRUE(Playing("加速"));
    // Asked before any time runs, because the object is gone once the pending destruction is
    // carried out.
    EXPECT_TRUE(accObject->IsDestroyPending());
    // 1.4 s is just short of the accelerator's 1.5 s and the further 0.2 s passes it, so the boost
    // must end in between.
    RunSeconds(1.4);
    EXPECT_TRUE(Boosted(runner));
    RunSeconds(0.2);
    EXPECT_FALSE(Move(runner)->IsAcc);
    EXPECT_FLOAT_EQ(Move(runner)->RotMultiple, 1);
    EXPECT_FALSE(runner->FindChild("Wind")->ActiveSelf());
}

// The boost's sound plays at the sound switch's volume like every other: with the switch off a
// race is silent, accelerators too (the boost's length once stood in for its volume).
TEST_F(PickupsTest, TheBoostSoundFollowsTheSoundSwitch) {
    for (const float switched : {1.f, 0.f}) {
        SCOPED_TRACE(switched);
        AudioManager::Instance()->Volume = switched;
        engine::SceneObject* runner = MakeRunner("Player1");
        Acc* acc = MakeTrigger<Acc>("Acc", {5, 0, 0});
        acc->Time = 3;
        acc->OnTriggerEnter(BodyCollider(runner));
        std::vector<engine::AudioSource*> sources;
        for (engine::SceneObject* root : world_.RootObjects())
            root->GetComponentsInChildren(sources, true);
        size_t heard = 0;
        for (engine::AudioSource* source : sources)
            if (source->IsPlaying()) {
                ++heard;
                EXPECT_FLOAT_EQ(source->Volume(), switched) << source->Clip()->Name();
            }
        EXPECT_EQ(heard, 2u);
        RunSeconds(4);
        world_.Destroy(runner);
        RunFrames(1);
    }
}

TEST_F(PickupsTest, SomethingElseEnteringAnAcceleratorOnlyPlaysItsSound) {
    Acc* acc = MakeTrigger<Acc>("Acc", {5, 0, 0});
    engine::SceneObject* crate = world_.CreateObject("Crate");
    acc->OnTriggerEnter(*crate->AddComponent<engine::BoxCollider>());
    EXPECT_TRUE(Playing("吃到加速器"));
    EXPECT_FALSE(Playing("加速"));
    RunFrames(1);
    EXPECT_FALSE(acc->Owner()->IsDestroyPending());
}

TEST_F(PickupsTest, ASecondAcceleratorDoesNotStretchTheFirstBoost) {
    engine::SceneObject* runner = MakeRunner("Player1");
    Acc* first = MakeTrigger<Acc>("Acc1", {5, 0, 0});
    first->Multiple = 2;
    Acc* second = MakeTrigger<Acc>("Acc2", {9, 0, 0});
    second->Multiple = 3;
    first->OnTriggerEnter(BodyCollider(runner));
    RunSeconds(2);
    second->OnTriggerEnter(BodyCollider(runner));
    // The second accelerator's multiple replaces the first at once, without being added to it or
    // multiplied by it.
    EXPECT_FLOAT_EQ(Move(runner)->RotMultiple, 3);
    RunSeconds(1.1);  // 3.1 s after the first
    // The first accelerator's timer ends the boost for both, although the second was taken only
    // 1.1 s ago.
    EXPECT_FALSE(Move(runner)->IsAcc);
    EXPECT_FLOAT_EQ(Move(runner)->RotMultiple, 1);
}

TEST_F(PickupsTest, TheBoostRunsOnRealTimeWhateverTheTimeScale) {
    // If the default 3 s ran on scaled time, the boost would last 12 s at a scale of 0.25 and 0.75
    // s at 4, so each scale would fail one of the two checks below.
    for (float scale : {0.25f, 4.f}) {
        engine::SceneObject* runner = MakeRunner("Player1");
        world_.Time().SetTimeScale(scale);
        MakeTrigger<Acc>("Acc", {5, 0, 0})->OnTriggerEnter(BodyCollider(runner));
        RunSeconds(2.9);
        EXPECT_TRUE(Boosted(runner)) << scale;
        RunSeconds(0.2);
        EXPECT_FALSE(Boosted(runner)) << scale;
        // The next pass makes another runner of the same name, so this one has to be gone by then.
        world_.Destroy(runner);
        RunFrames(1);
    }
}

// The boost multiplies the drive after the legs' speed is capped: a runner at the cap of 12
// runs at 24 on a x2 accelerator, which it meets through the physics like any other.
TEST_F(PickupsTest, AnAcceleratorDoublesTheCappedSpeed) {
    BuildTrack();
    engine::SceneObject* runner = MakeRunner("Player1", {0, 3, 0});
    const engine::Points stroke = Stroke(12);
    View(runner)->SetLegs(&stroke);
    // Confirms that the legs really are at the cap, so that a wrong stroke is not mistaken for a
    // wrong boost.
    ASSERT_FLOAT_EQ(Move(runner)->LegSpeed(), 12);
    // The box spans heights from -5 to 15, so the runner cannot pass over or under it.
    Acc* acc = MakeTrigger<Acc>("Acc", {6, 5, 0}, {1, 20, 6});
    acc->Multiple = 2;
    acc->Time = 10;
    Move(runner)->SetEnabled(true);
    float fastest = 0;
    // The frame limit lets a stuck runner fail the test instead of looping for ever. The peak
    // speed is kept, since the speed at the last frame may be lower.
    for (int i = 0; i < 240 && runner->GetTransform().Position().x < 13; ++i) {
        RunFrames(1);
        fastest = std::max(fastest, Body(runner)->Velocity().x);
    }
    EXPECT_TRUE(Move(runner)->IsAcc);
    EXPECT_NEAR(fastest, 24, 0.5f);
}

TEST_F(PickupsTest, GoldSpinsAndEitherRunnerCollectsItOnce) {
    Recorder& got = Record(EventID::PlayerGetGold);
    Gold* gold = MakeTrigger<Gold>("Gold", {5, 0, 0});
    RunSeconds(0.25);  // 90 degrees at 360 per second
    // A quarter turn about y takes the forward direction from +z to +x; the tolerance of 0.02 is
    // about one degree.
    EXPECT_NEAR(glm::length(gold->GetTransform().Forward() - Vec3(1, 0, 0)), 0, 0.02f);

    engine::SceneObject* crate = world_.CreateObject("Crate");
    gold->OnTriggerEnter(*crate->AddComponent<engine::BoxCollider>());
    EXPECT_TRUE(got.ints.empty());
    EXPECT_FALSE(gold->Owner()->IsDestroyPending());

    engine::SceneObject* computer = MakeRunner("Player2");
    // A leg is enough to collect the coin, and the computer's runner may take it as well.
    gold->OnTriggerEnter(PartCollider(computer, "RightPoint"));
    ASSERT_EQ(got.ints.size(), 1u);
    EXPECT_EQ(got.ints[0], 1);
    EXPECT_TRUE(Playing("吃到金币"));
    EXPECT_TRUE(gold->Owner()->IsDestroyPending());
}

// The track's coin turns its pictures, not its collider: a still trigger is all the physics has
// to follow, and the coin still shows its turn.
TEST_F(PickupsTest, TheTracksCoinTurnsItsPicturesAndKeepsItsColliderStill) {
    auto tmpl = world_.Resources().LoadTemplate("Gold");
    ASSERT_NE(tmpl, nullptr);
    engine::SceneObject* coin = world_.Instantiate(*tmpl);
    ASSERT_NE(coin, nullptr);
    ASSERT_NE(coin->GetComponent<engine::SphereCollider>(), nullptr);
    engine::SceneObject* pictures = coin->FindChild("Spin");
    ASSERT_NE(pictures, nullptr);
    ASSERT_NE(pictures->FindChild("Coin"), nullptr);
    RunSeconds(0.25);  // 90 degrees at 360 per second
    EXPECT_NEAR(glm::length(pictures->GetTransform().Forward() - Vec3(1, 0, 0)), 0, 0.02f);
    // The root with the collider must still face +z, and with a far tighter tolerance, as it is
    // not meant to turn at all.
    EXPECT_NEAR(glm::length(coin->GetTransform().Forward() - Vec3(0, 0, 1)), 0, 1e-6f);
}

// Coins share one turn a frame per speed; each speed still keeps its own rate, and a coin
// keeps the facing its track gave it.
TEST_F(PickupsTest, CoinsTurnAtTheirOwnSpeedFromTheirOwnFacing) {
    struct Case {
        float speed;
        float startYaw;
        Vec3 forwardAfterQuarterSecond;
    };
    // In 0.25 s a speed of 360 turns 90 degrees, to +x, and 180 turns 45, halfway between +z and
    // +x. Starting at 90 and turning 90 more gives 180, which is -z.
    const Case cases[] = {
        {360, 0, {1, 0, 0}},
        {180, 0, {0.7071f, 0, 0.7071f}},
        {360, 90, {0, 0, -1}},
    };
    std::vector<Gold*> coins;
    for (const Case& c : cases) {
        Gold* gold = MakeTrigger<Gold>("Gold", {5, 0, 0});
        gold->speed = c.speed;
        // The facing is set after the component is added, so a coin that fixed its starting facing
        // on being added would lose the 90 degrees.
        gold->GetTransform().SetLocalEulerAngles({0, c.startYaw, 0});
        coins.push_back(gold);
    }
    RunSeconds(0.25);
    for (size_t i = 0; i < coins.size(); ++i)
        EXPECT_NEAR(glm::length(coins[i]->GetTransform().Forward() - cases[i].forwardAfterQuarterSecond), 0,
                    0.02f)
            << "coin " << i;
}

}  // namespace
}  // namespace game
