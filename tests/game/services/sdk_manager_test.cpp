// The host bridge against the scriptable test host and the desktop host.
#include "game/services/sdk_manager.h"

#include <thread>

#include "engine/core/scene_object.h"
#include "engine/flow/singleton.h"
#include "game/services/test_host.h"
#include "tests/game/services/standin.h"
#include "tests/game/support/game_fixture.h"

namespace game::testing {
namespace {

// Each test starts with a phone-like scripted host, which the bridge uses only once it is placed.
// The shared grant and fail actions only count, so a test reads how often each ran; tests that
// loop over cases set the counters back themselves.
class SdkManagerTest : public GameFixture {
  protected:
    // A bridge placed in the scene, with the given host installed before it wakes.
    SDKManager& Place(std::shared_ptr<Host> h) {
        // The order matters: a bridge added first would wake without this host.
        world_.Service<HostActivity>().Set(std::move(h));
        return *world_.CreateObject("SDKManager")->AddComponent<SDKManager>();
    }
    SDKManager& PlaceWithTestHost() { return Place(host); }
    void PressKey(engine::Key key) {
        // The app applies queued input before each tick.
        world_.Input().QueueKey(key, true);
        // Press and release are queued together, and each of the two frames below applies input
        // before it ticks, so the key is up again before the caller goes on.
        world_.Input().QueueKey(key, false);
        for (int frame = 0; frame < 2; ++frame) {
            world_.Input().BeginFrame();
            RunFrames(1);
        }
    }
    // Counts messages whose whole text matches, whatever their kind; a longer message containing
    // the text is not counted.
    int Logged(const std::string& text) const {
        int n = 0;
        for (const auto& m : log_.messages)
            n += m.text == text;
        return n;
    }

    std::shared_ptr<TestHost> host = std::make_shared<TestHost>(world_);
    int grants = 0, failures = 0;
    SDKManager::Action grant = [this] { ++grants; };
    SDKManager::Action fail = [this] { ++failures; };
};

TEST_F(SdkManagerTest, WithoutAnAdvertTheRewardIsGrantedBeforeShowVideoReturns) {
    struct Case {
        const char* what;
        bool android;
        bool adSwitch;
    };
    // Either condition alone is enough: a phone with adverts switched off, and a switched-on host
    // that is not a phone. Neither may lead to a host call for the video.
    for (const Case& c : {Case{"switch off", true, false}, Case{"not a phone", false, true}}) {
        auto h = std::make_shared<TestHost>(world_);
        h->android = c.android;
        h->Answer("isShowAdButton", c.adSwitch);
        SDKManager& bridge = Place(h);
        grants = 0;
        bridge.ShowVideo("3", grant, nullptr);
        EXPECT_EQ(grants, 1) << c.what;
        EXPECT_FALSE(bridge.HasPendingVideo()) << c.what;
        EXPECT_EQ(h->CountOf("showRewardVideoAd"), 0) << c.what;
        // Later frames must not grant the same reward a second time.
        RunFrames(2);
        EXPECT_EQ(grants, 1) << c.what;
    }
}

TEST_F(SdkManagerTest, ASuccessGrantsOnceInALaterFrame) {
    SDKManager& bridge = PlaceWithTestHost();
    bridge.ShowVideo("3", grant, fail);
    ASSERT_EQ(host->CountOf("showRewardVideoAd"), 1);
    // The id is given as text but reaches the host as a 32-bit integer.
    EXPECT_EQ(std::get<int32_t>(host->calls.back().args.at(0)), 3);
    EXPECT_EQ(grants, 0);

    ASSERT_TRUE(host->ReportVideo(true));
    EXPECT_EQ(grants, 0);  // results come through the main loop, never from inside the host
    RunFrames(1);
    EXPECT_EQ(grants, 1);
    EXPECT_EQ(failures, 0);

    // The request is already settled, so neither a repeated success nor a contradicting failure
    // may run an action; both counters stay as they were.
    host->ReportVideo(true, "3");  // the same request again
    host->ReportVideo(false, "3");
    RunFrames(2);
    EXPECT_EQ(grants, 1);
    EXPECT_EQ(failures, 0);
}

TEST_F(SdkManagerTest, AFailureRunsOnlyTheFailureActionAndClearsBoth) {
    struct Case {
        const char* what;
        bool withFailureAction;
        int failuresSeen;
    };
    for (const Case& c : {Case{"no failure action", false, 0}, Case{"with a failure action", true, 1}}) {
        SDKManager& bridge = PlaceWithTestHost();
        grants = failures = 0;
        // The failure action is optional: a null one must be skipped, while the request is still
        // cleared.
        bridge.ShowVideo("2", grant, c.withFailureAction ? fail : nullptr);
        host->ReportVideo(false);
        RunFrames(1);
        EXPECT_EQ(failures, c.failuresSeen) << c.what;
        EXPECT_FALSE(bridge.HasPendingVideo()) << c.what;
        // The failure dropped the grant action too, so this result finds nothing to run.
        host->ReportVideo(true, "2");  // a late success for the failed request
        RunFrames(1);
        EXPECT_EQ(grants, 0) << c.what;
        // The bridge is removed and a frame run before the next case places its own.
        world_.Destroy(bridge.Owner());
        RunFrames(1);
    }
}

TEST_F(SdkManagerTest, ASecondRequestWhilePendingTakesTheNextResult) {
    SDKManager& bridge = PlaceWithTestHost();
    int firstGrants = 0;
    bridge.ShowVideo(
        "1", [&] { ++firstGrants; }, nullptr);
    // The bridge holds one request at a time, so this one replaces the actions of the first. The
    // single result then grants the second, and the first action is never run.
    bridge.ShowVideo("3", grant, nullptr);
    host->ReportVideo(true);
    RunFrames(1);
    EXPECT_EQ(firstGrants, 0);
    EXPECT_EQ(grants, 1);
}

TEST_F(SdkManagerTest, AnActionThatAsksForAnotherVideoKeepsThatRequest) {
    SDKManager& bridge = PlaceWithTestHost();
    // The action starts a new request from inside the handling of the old one. The old request
    // therefore has to be cleared before its action runs; clearing afterwards would wipe out the
    // new one and the check below would find nothing pending.
    bridge.ShowVideo(
        "1", [&] { bridge.ShowVideo("3", grant, nullptr); }, nullptr);
    host->ReportVideo(true);
    RunFrames(1);
    EXPECT_TRUE(bridge.HasPendingVideo());
    // This result belongs to the inner request, so the grant count reaches one only now.
    host->ReportVideo(true);
    RunFrames(1);
    EXPECT_EQ(grants, 1);
}

TEST_F(SdkManagerTest, AFailedRequestIsLoggedAndRunsNoAction) {
    struct Case {
        const char* what;
        const char* id;
        bool hostFails;
    };
    // Three ids fail to parse and one request is turned down by the host. 4294967296 is 2 to the
    // power 32, which a careless cut to 32 bits would turn into a valid-looking 0.
    const Case cases[] = {
        {"id not a number", "three", false},
        {"id beyond 32 bits", "4294967296", false},
        {"empty id", "", false},
        {"the host refuses", "3", true},
    };
    for (const auto& c : cases) {
        auto h = std::make_shared<TestHost>(world_);
        if (c.hostFails) h->Fail("showRewardVideoAd", "no advert loaded");
        SDKManager& bridge = Place(h);
        grants = failures = 0;
        // Cleared for each case, so that the error found at the end comes from this request and
        // not from an earlier one.
        log_.messages.clear();
        bridge.ShowVideo(c.id, grant, fail);
        EXPECT_FALSE(bridge.HasPendingVideo()) << c.what;
        h->ReportVideo(true, "3");  // a stray result cannot grant it later either
        RunFrames(1);
        // The sum covers both actions: a request that never started counts neither as granted nor
        // as failed.
        EXPECT_EQ(grants + failures, 0) << c.what;
        EXPECT_TRUE(log_.Contains(engine::LogKind::Error, "SDKManager")) << c.what;
    }
}

TEST_F(SdkManagerTest, AdvertIdsParseAsTheHostExpects) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    // Spaces around the number and one sign are accepted. 2147483647 is the largest 32-bit value
    // and one more is rejected, as are fractions, hexadecimal, a bare sign, empty text and a space
    // between digits. An empty value in the table means no id.
    const Case cases[] = {
        {"3", 3},           {" 2 ", 2},  {"+1", 1},   {"-7", -7}, {"2147483647", 2147483647},
        {"2147483648", {}}, {"1.0", {}}, {"0x1", {}}, {"", {}},   {"+", {}},
        {"3 3", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseAdvertId(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(SdkManagerTest, TheSwitchIsTheHostsAnswerAndFalseWhenTheAnswerIsUnusable) {
    struct Case {
        const char* what;
        std::optional<HostValue> answer;
        bool fails;
        bool expected;
    };
    // Only a true boolean turns the switch on. The integer 1 is not taken as true, and a failing
    // call gives false instead of an error to the caller.
    const Case cases[] = {
        {"on", HostValue(true), false, true},
        {"off", HostValue(false), false, false},
        {"not a boolean", HostValue(int32_t(1)), false, false},
        {"the call fails", std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        auto h = std::make_shared<TestHost>(world_);
        // An answer is scripted only where the case has one; the failing case leaves it unset.
        if (c.answer) h->Answer("isShowAdButton", *c.answer);
        if (c.fails) h->Fail("isShowAdButton", "activity gone");
        EXPECT_EQ(Place(h).GetSwitch(), c.expected) << c.what;
    }
}

TEST_F(SdkManagerTest, OnAPhonePagesBannersAndTheBackKeyCallTheHost) {
    SDKManager& bridge = PlaceWithTestHost();
    bridge.ShowPage();
    bridge.ShowBanner();
    // Showing a banner first closes the one that may be up, so two calls follow the page's single
    // one. The exact list also proves that nothing else reached the host.
    ASSERT_EQ(host->Methods(),
              (std::vector<std::string>{"showInterstitialAd", "closeBannerAd", "showBannerAd"}));
    EXPECT_EQ(std::get<int32_t>(host->calls[0].args.at(0)), 1);
    EXPECT_EQ(std::get<std::string>(host->calls[2].args.at(0)), "BOTTOM");
    EXPECT_EQ(Logged("展示banner"), 1);

    for (engine::Key key : {engine::Key::Escape, engine::Key::Back}) {
        // Cleared for each key, so that the list holds just what this key caused: one quit for a
        // full press and release, not one for each.
        host->calls.clear();
        PressKey(key);
        EXPECT_EQ(host->Methods(), std::vector<std::string>{"quit"});
    }
    // The log line replaces the host call off a phone, so none may appear here.
    EXPECT_EQ(Logged("quit"), 0);
}

TEST_F(SdkManagerTest, OffAPhoneNothingReachesAHostAndTheBannerAndBackKeyOnlyLog) {
    auto desktop = std::make_shared<TestHost>(world_);
    desktop->android = false;
    SDKManager& bridge = Place(desktop);
    EXPECT_FALSE(bridge.GetSwitch());
    bridge.ShowPage();
    bridge.ShowBanner();
    PressKey(engine::Key::Escape);
    // The host would record a call if one came; the bridge has to decide by the platform before
    // calling.
    EXPECT_TRUE(desktop->calls.empty());
    EXPECT_EQ(Logged("展示banner"), 1);
    EXPECT_EQ(Logged("quit"), 1);

    // The real desktop host behaves the same.
    SDKManager& plain = Place(std::make_shared<DesktopHost>());
    EXPECT_FALSE(plain.GetSwitch());
    plain.ShowVideo("3", grant, nullptr);
    EXPECT_EQ(grants, 1);
}

TEST_F(SdkManagerTest, TheHostReachesOnlyTheTwoResultEntryPoints) {
    SDKManager& bridge = PlaceWithTestHost();
    bridge.ShowVideo("3", grant, fail);
    // None of the five is a result entry point, though some name real operations of the bridge. A
    // host message must not start an advert or settle a request by naming them.
    for (const char* method : {"ShowVideo", "GetSwitch", "quit", "onShowVideoSuccessed", "Update"})
        host->Send(method, "3");
    RunFrames(1);
    EXPECT_EQ(grants + failures, 0);
    // Refused messages leave the open request untouched, so a proper result could still settle it.
    EXPECT_TRUE(bridge.HasPendingVideo());
    int refused = 0;
    for (const auto& m : log_.messages)
        refused += m.kind == engine::LogKind::Error && m.text.find("refused") != std::string::npos;
    // One error for each of the five names; a silently ignored message would lower the count.
    EXPECT_EQ(refused, 5);
}

TEST_F(SdkManagerTest, ResultsSentFromTheHostsOwnThreadRunOnTheMainThread) {
    SDKManager& bridge = PlaceWithTestHost();
    std::thread::id ranOn;
    bridge.ShowVideo(
        "1", [&] { ranOn = std::this_thread::get_id(); }, nullptr);
    std::thread activity([&] { host->ReportVideo(true); });
    // The sender is finished before the frame runs, so the result has to wait in a queue and the
    // action cannot run on the sending thread.
    activity.join();
    RunFrames(1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(SdkManagerTest, InstanceIsTheStartUpScenesBridgeAndSurvivesSceneLoads) {
    // Set before the scene loads, because the bridge in it takes its host when it wakes.
    world_.Service<HostActivity>().Set(host);
    ASSERT_TRUE(world_.LoadScene("Init"));
    SDKManager& bridge = SDKManager::Instance();
    EXPECT_EQ(bridge.Owner()->Name(), "SDKManager");
    EXPECT_TRUE(bridge.GetSwitch());  // it took the world's host: this one is not a stand-in
    ASSERT_TRUE(world_.LoadScene("ToastPreview"));
    // Addresses are compared: the same object must remain after the second load, not an equal
    // replacement.
    EXPECT_EQ(&SDKManager::Instance(), &bridge);
}

TEST_F(SdkManagerTest, WithoutAPlacedBridgeInstanceIsAStandInOffAPhone) {
    world_.Service<HostActivity>().Set(host);  // even with a phone host in the world
    SDKManager& standIn = SDKManager::Instance();
    EXPECT_EQ(&SDKManager::Instance(), &standIn);
    EXPECT_FALSE(standIn.GetSwitch());
    standIn.ShowVideo("3", grant, nullptr);
    EXPECT_EQ(grants, 1);
    EXPECT_TRUE(host->calls.empty());

    // A bridge the scene brings later takes over.
    SDKManager& placed = PlaceWithTestHost();
    EXPECT_EQ(&SDKManager::Instance(), &placed);
}

// Vibration goes to the service library only on a phone whose vibrator the library reports;
// off a phone the library is not even looked for.
TEST_F(SdkManagerTest, VibratesOnlyOnAPhoneThatHasAVibrator) {
    StandIn lib;
    struct Case {
        bool android, vibrator;
        size_t calls;
    };
    for (const Case& c : {Case{false, true, 0}, Case{true, false, 0}, Case{true, true, 1}}) {
        lib.Call<void()>("PavokitStandIn_reset");
        lib.SetAnswer("Pavokit_Games_hasVibrator", c.vibrator ? 1 : 0);
        auto h = std::make_shared<TestHost>(world_);
        h->android = c.android;
        SDKManager& bridge = Place(h);
        EXPECT_EQ(bridge.CanVibrate(), c.android && c.vibrator);
        bridge.Vibrate(40);
        EXPECT_EQ(lib.CallsOf("Pavokit_Games_vibrate").size(), c.calls) << c.android << c.vibrator;
        if (!c.android) {
            EXPECT_TRUE(lib.CallsOf("Pavokit_Games_hasVibrator").empty());
        }
    }
}

}  // namespace
}  // namespace game::testing
