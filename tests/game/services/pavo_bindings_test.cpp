// The service bindings against the stand-in library: loading, marshalling, keyed advert
// callbacks, listener slots, result objects, string maps and protected integers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

#include "game/services/entrypt_int.h"
#include "game/services/pavo_ads.h"
#include "game/services/pavo_analytics.h"
#include "game/services/pavo_games.h"
#include "tests/game/services/standin.h"
#include "tests/game/support/game_fixture.h"

namespace game::testing {
namespace {

using Args = std::vector<std::string>;

// Each test sets the library's answers through lib, calls a binding and compares the arguments the
// library recorded, which come back as text, with the ones it expects. Callbacks go the other way:
// the test hands over a lambda and has lib fire it by key or by slot name. Advert tests take 1 as
// the key of the first open, so the numbering has to begin again for each fixture.
class PavoBindingsTest : public ::testing::Test {
  protected:
    StandIn lib;
    LogRecorder log;
};

// ---- loading ---------------------------------------------------------------------------------

class PavoLoadingTest : public ::testing::Test {
  protected:
    // The folder carries the running test's name, so tests run side by side don't share one. It is
    // removed before it is created because a run that died could have left a library in it, and
    // the empty-folder test would then load that.
    PavoLoadingTest() {
        folder = std::filesystem::temp_directory_path() /
                 ("legrace-pavokit-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    // The search path is static state that outlives the fixture, so it is reset here, and before
    // the folder it points to is deleted.
    ~PavoLoadingTest() override {
        PavoUtils::SetLibrarySearchPath({});
        std::filesystem::remove_all(folder);
    }
    // Counts the recorded messages that match in both kind and text. Tests compare the result with
    // 1 to show that a repeated failure was logged once, and with 0 to show that it was logged
    // under another kind.
    int Count(engine::LogKind kind, const std::string& text) const {
        int n = 0;
        for (const auto& m : log.messages)
            n += m.kind == kind && m.text.find(text) != std::string::npos;
        return n;
    }
    std::filesystem::path folder;
    LogRecorder log;
};

// Runs one binding of each result type with nothing to load: false, null, an empty string, zero
// insets and 0 are the defaults that callers have to cope with.
TEST_F(PavoLoadingTest, WithoutTheLibraryEveryBindingReturnsItsDefaultAndItIsLoggedOnce) {
    PavoUtils::SetLibrarySearchPath({folder});  // an empty folder
    EXPECT_FALSE(PavoAds::isAdReady("reward"));
    // The callback is dropped rather than called with false, so a caller that waits for a result
    // gets none when the library is absent.
    PavoAds::openAd("reward", [](bool) { ADD_FAILURE() << "no library, no result"; });
    EXPECT_EQ(PavoAds::fetchNativeAdData("native"), nullptr);
    EXPECT_EQ(PavoGames::getUserId(), "");
    EXPECT_EQ(PavoGames::fetchPromoteAppData("home"), nullptr);
    const Rect insets = PavoGames::getSafeInsets();
    EXPECT_EQ(insets.left + insets.top + insets.right + insets.bottom, 0.f);
    PavoAnalytics::eventNum("start", PavoAnalytics::Attributes{{"level", "1"}});
    // Reading back 0 instead of 5 shows that protected integers go through the library as well, so
    // without it their values are lost.
    EXPECT_EQ(EntryptInt(5).getValue(), 0);
    // All the calls above fail for the same reason, yet they leave one warning between them. The
    // missing library is a warning, while a missing entry point, in the next test, is an error.
    EXPECT_EQ(Count(engine::LogKind::Warning, "pavokit"), 1);
    EXPECT_EQ(Count(engine::LogKind::Error, "pavokit"), 0);
}

TEST_F(PavoLoadingTest, AMissingEntryPointIsLoggedOnceByName) {
    // A library of that name that lacks every entry point.
    std::filesystem::copy_file(std::filesystem::path(LEGRACE_NATIVE_STANDIN_DIR) / "liblegrace_probe.so",
                               folder / "libpavokit.so");
    PavoUtils::SetLibrarySearchPath({folder});
    EXPECT_FALSE(PavoAds::isAdReady("a"));
    EXPECT_FALSE(PavoAds::isAdReady("b"));
    PavoAds::closeAd("a");
    EXPECT_EQ(Count(engine::LogKind::Error, "Pavokit_Ads_isAdReady"), 1);
    EXPECT_EQ(Count(engine::LogKind::Error, "Pavokit_Ads_closeAd"), 1);
    EXPECT_EQ(Count(engine::LogKind::Warning, "not available"), 0);
}

// The working folder belongs to the whole process, so it is put back before anything is checked,
// or later tests would resolve their relative paths from the wrong place. The binding is called
// while the folder is changed, because the library is looked up during that call.
TEST_F(PavoLoadingTest, ARelativeSearchFolderIsNeverUsed) {
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(LEGRACE_NATIVE_STANDIN_DIR);
    PavoUtils::SetLibrarySearchPath({"."});
    const bool ready = PavoAds::isAdReady("x");  // would load from the working folder
    std::filesystem::current_path(here);
    EXPECT_FALSE(ready);
    // False is also what a merely missing library gives. This warning is what shows that the
    // folder was refused and not just searched in vain.
    EXPECT_EQ(Count(engine::LogKind::Warning, "refused relative folder"), 1);
}

// ---- adverts ---------------------------------------------------------------------------------

TEST_F(PavoBindingsTest, KeyedAdvertCallbacksRunAtMostOnceAndOnlyForTheirKey) {
    // Collects what each callback heard, in order, so one comparison at the end covers the order,
    // the values and the absence of extra calls.
    std::vector<std::string> seen;
    PavoAds::openAd(
        "reward", [&](bool ok) { seen.push_back(std::string("first ") + (ok ? "ok" : "no")); },
        [&](bool reward) { seen.push_back(std::string("first close ") + (reward ? "reward" : "none")); });
    PavoAds::openAd("reward", [&](bool ok) { seen.push_back(std::string("second ") + (ok ? "ok" : "no")); });
    const auto calls = lib.CallsOf("Pavokit_Ads_openAd_with_key");
    ASSERT_EQ(calls.size(), 2u);
    // The recorded arguments are the placement, the result and close forwarders, shown as fn, and
    // the key that the library must hand back with each notice.
    EXPECT_EQ(calls[0], (Args{"reward", "fn", "fn", "1"}));
    EXPECT_EQ(calls[1],
              (Args{"reward", "fn", "fn", "2"}));  // the close forwarder goes even without a callback

    // The result and the close of one key are used up separately: this result leaves key 1's close
    // callback waiting, and it still runs four notices later. Of the seven notices fired here,
    // three reach a callback.
    lib.FireAdResult(true, 1);
    lib.FireAdResult(false, 1);  // a repeat for key 1
    lib.FireAdClose(true, 2);    // key 2 has no close callback
    lib.FireAdResult(true, 3);   // a key never handed out
    lib.FireAdClose(true, 1);
    lib.FireAdClose(false, 1);
    lib.FireAdResult(false, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"first ok", "first close reward", "second no"}));
    // Nothing may stay registered once both kinds of notice have come. Key 2 had no close
    // callback, so its result alone is enough to clear it.
    EXPECT_EQ(PavoAds::PendingCallbacks(), 0);
}

// The binding does not move the callback to the thread that opened the advert, so code in such a
// callback must be fit to run on another thread.
TEST_F(PavoBindingsTest, AnAdvertCallbackRunsOnTheLibrarysThread) {
    std::thread::id ranOn;
    int runs = 0;
    PavoAds::openAd("reward", [&](bool) {
        ++runs;
        ranOn = std::this_thread::get_id();
    });
    lib.FireAdResult(true, 1, /*otherThread=*/true);
    // The repeat comes from another thread too, so the once-per-key rule is checked there as well.
    lib.FireAdResult(true, 1, true);
    EXPECT_EQ(runs, 1);
    // A default thread id would also differ from this thread's, so it is the count above that
    // proves the callback ran.
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

// Without callbacks the call goes to the entry point that takes no key, so no key is used up and
// there is nothing to clear later.
TEST_F(PavoBindingsTest, APlainOpenRegistersNothing) {
    PavoAds::openAd("interstitial");
    EXPECT_EQ(lib.CallsOf("Pavokit_Ads_openAd"), (std::vector<Args>{{"interstitial"}}));
    EXPECT_TRUE(lib.CallsOf("Pavokit_Ads_openAd_with_key").empty());
    EXPECT_EQ(PavoAds::PendingCallbacks(), 0);
}

// The library's answer doubles as the advert's handle. Since -1 alone means none, -2 and 0 are
// valid handles; a test for negative or zero would lose them. Promoted apps follow another rule,
// checked further down.
TEST_F(PavoBindingsTest, NativeAdvertsExistUnlessTheLibraryAnswersMinusOne) {
    struct Case {
        int answer;
        bool exists;
    };
    for (const Case& c : {Case{-1, false}, Case{-2, true}, Case{0, true}, Case{17, true}}) {
        lib.SetAnswer("Pavokit_Ads_fetchNativeAdData", c.answer);
        auto ad = PavoAds::fetchNativeAdData("feed");
        // An assertion, because the handle is read through the pointer next.
        ASSERT_EQ(ad != nullptr, c.exists) << c.answer;
        if (ad) {
            // The handle is a member of the implementation and not of the type the binding
            // returns, hence the cast.
            EXPECT_EQ(static_cast<NativeAdDataImpl&>(*ad).mNativeAdDataId, c.answer);
        }
    }
}

TEST_F(PavoBindingsTest, ANativeAdvertReadsItsValuesByKeyAndReportsWithItsHandle) {
    lib.SetAnswer("Pavokit_Ads_fetchNativeAdData", 9);
    for (const char* key : {"title", "desc", "iconUrl", "imgUrl", "logoUrl"})
        lib.SetText(key, std::string("value of ") + key);
    auto ad = PavoAds::fetchNativeAdData("feed");
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->getTitle(), "value of title");
    EXPECT_EQ(ad->getDesc(), "value of desc");
    EXPECT_EQ(ad->getIconUrl(), "value of iconUrl");
    EXPECT_EQ(ad->getImgUrl(), "value of imgUrl");
    EXPECT_EQ(ad->getLogoUrl(), "value of logoUrl");
    // Every read must carry the advert's handle first and the buffer size third. The size is what
    // keeps the library from writing past the end, so it has to match the 256 bytes that the next
    // test relies on.
    for (const auto& call : lib.CallsOf("Pavokit_Ads_getNativeAdDataValue")) {
        EXPECT_EQ(call[0], "9");
        EXPECT_EQ(call[2], "256");
    }
    ad->onExposured();
    ad->onClicked();
    ad->destroy();
    // Exposure and click are sent with the origin tag after the handle, while destroy sends the
    // handle alone.
    EXPECT_EQ(lib.CallsOf("Pavokit_Ads_nativeAdDataOnExposured"),
              (std::vector<Args>{{"9", PavoAds::kOriginTag}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_Ads_nativeAdDataOnClicked"),
              (std::vector<Args>{{"9", PavoAds::kOriginTag}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_Ads_destroyNativeAdData"), (std::vector<Args>{{"9"}}));
}

// ---- text results ----------------------------------------------------------------------------

TEST_F(PavoBindingsTest, TextResultsAreReadOnlyUpToTheBufferEvenWithoutANul) {
    lib.SetAnswer("Pavokit_Games_fetchPromoteAppData", 3);
    lib.SetAnswer("Pavokit_Ads_fetchNativeAdData", 4);
    auto promoted = PavoGames::fetchPromoteAppData("home");
    auto native = PavoAds::fetchNativeAdData("feed");
    ASSERT_NE(promoted, nullptr);
    ASSERT_NE(native, nullptr);
    // key is the name under which the library holds the text, and bufferSize is the room the
    // binding offers for it, 1024 for the user id and 256 for the titles and the position.
    struct Case {
        const char* what;
        const char* key;
        size_t bufferSize;
        std::function<std::string()> read;
    };
    const Case cases[] = {
        {"user id", "userId", 1024, [] { return PavoGames::getUserId(); }},
        {"native title", "title", 256, [&] { return native->getTitle(); }},
        {"promoted title", "promote.title", 256, [&] { return promoted->getTitle(); }},
        {"promoted position", "promote.position", 256, [&] { return promoted->getPosition(); }},
    };
    for (const auto& c : cases) {
        // 3000 characters overfill even the largest buffer, so each case is really cut: a 256-byte
        // buffer gives 255 characters with a NUL and 256 without.
        const std::string longText(3000, 'q');
        lib.SetText(c.key, longText);
        lib.SetUnterminated(false);
        EXPECT_EQ(c.read(), longText.substr(0, c.bufferSize - 1)) << c.what;  // cut to fit its NUL
        lib.SetUnterminated(true);
        EXPECT_EQ(c.read(), longText.substr(0, c.bufferSize)) << c.what;
        // Read after the long text, so leftovers of it in a reused buffer would show up behind the
        // short one.
        lib.SetText(c.key, "short");
        lib.SetUnterminated(false);
        EXPECT_EQ(c.read(), "short") << c.what;
    }
}

// ---- host utilities --------------------------------------------------------------------------

TEST_F(PavoBindingsTest, StandingListenersHearEveryNoticeAndOnlyTheNewestIsKept) {
    struct Slot {
        const char* which;
        // Wraps each setter in the same signature, so one loop can put all five slots through the
        // same steps.
        std::function<void(std::function<void()>)> set;
    };
    const Slot slots[] = {
        {"foreground", [](auto f) { PavoGames::setOnBecameForegroundListener(f); }},
        {"background", [](auto f) { PavoGames::setOnBecameBackgroundListener(f); }},
        {"awaken", [](auto f) { PavoGames::setOnAwakenListener(f); }},
        {"pauseMusic", [](auto f) { PavoGames::onPauseMusic(f); }},
        {"resumeMusic", [](auto f) { PavoGames::onResumeMusic(f); }},
    };
    for (const auto& slot : slots) {
        // The callback left in a slot refers to these counters, which end with this turn of the
        // loop, so a slot must not be fired after its own turn.
        int first = 0, second = 0;
        slot.set([&] { ++first; });
        slot.set([&] { ++second; });
        for (int i = 0; i < 3; ++i)
            lib.FireListener(slot.which, 0, /*otherThread=*/i == 2);
        EXPECT_EQ(first, 0) << slot.which;
        EXPECT_EQ(second, 3) << slot.which;
    }
}

// The first notice takes the callback out of its slot, so a second splash or exit notice finds
// nothing to call.
TEST_F(PavoBindingsTest, OneShotSlotsAreEmptiedByTheirFirstNotice) {
    int splash = 0;
    PavoGames::onSplashScreenFinish([&] { ++splash; });
    lib.FireListener("splash");
    lib.FireListener("splash");
    EXPECT_EQ(splash, 1);

    std::vector<bool> answers;
    PavoGames::openExitGame([&](bool confirm) { answers.push_back(confirm); });
    lib.FireListener("exit", 1);
    lib.FireListener("exit", 0);
    // The second notice carried 0, so a callback still in place would have added a false here.
    EXPECT_EQ(answers, std::vector<bool>{true});

    // A callback may set its slot again for the next dialog.
    PavoGames::openExitGame([&](bool confirm) {
        answers.push_back(confirm);
        PavoGames::openExitGame([&](bool again) { answers.push_back(again); });
    });
    // The 0 gives false and sets the slot again from inside the callback, and the 5 gives true
    // through the new one. This works if the slot is emptied before its callback runs; emptied
    // afterward, it would lose the callback just set.
    lib.FireListener("exit", 0);
    lib.FireListener("exit", 5);
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true}));
}

TEST_F(PavoBindingsTest, ResultsAndArgumentsCrossInTheirOrderAndTypes) {
    // Four different values, so that two swapped sides would show.
    lib.Call<void(float, float, float, float)>("PavokitStandIn_setInsets", 1.f, 2.f, 3.f, 4.5f);
    const Rect r = PavoGames::getSafeInsets();
    EXPECT_EQ(std::vector<float>({r.left, r.top, r.right, r.bottom}),
              std::vector<float>({1.f, 2.f, 3.f, 4.5f}));

    lib.SetAnswer("Pavokit_Games_isBadWord", 2);  // any nonzero is true
    EXPECT_TRUE(PavoGames::isBadWord("word"));
    EXPECT_FALSE(PavoGames::hasVibrator());
    lib.SetAnswer("Pavokit_Games_fetchPromoteAppData", 6);
    // -1 still counts as opened, since any nonzero answer is true.
    lib.SetAnswer("Pavokit_Games_openPromoteApp", -1);
    auto app = PavoGames::fetchPromoteAppData("home");
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->open());
    // A promoted app exists for 6 but not for 0 or -4, whereas a native advert accepts 0 and -2 as
    // handles. The two checks must not be merged.
    for (int none : {0, -4}) {
        lib.SetAnswer("Pavokit_Games_fetchPromoteAppData", none);
        EXPECT_EQ(PavoGames::fetchPromoteAppData("home"), nullptr) << none;
    }

    PavoGames::vibrate(30, 200);
    // pay and bonus each have two forms that go to different entry points, chosen by their
    // arguments, so both are called. The fractions, such as 60.5 and 2.25, are exact in binary and
    // therefore compare exactly as text.
    PavoAnalytics::pay(6, 60.5, "card");
    PavoAnalytics::pay(6, "gem", 3, 2.25, "card");
    PavoAnalytics::bonus(12.5, 2);
    PavoAnalytics::bonus("gem", 1, 0.5, 3);
    PavoAnalytics::buy("skin", 1, 1000);
    PavoAnalytics::use("key", 2, 0.75);
    PavoAnalytics::profileSignIn("qq", "u1");
    PavoAnalytics::finishLevel("7", "300");
    // With a second string eventNum goes to event2; with attributes it goes to event3, as the next
    // test shows.
    PavoAnalytics::eventNum("click", "start");
    EXPECT_EQ(lib.CallsOf("Pavokit_Games_vibrate"), (std::vector<Args>{{"30", "200"}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_Analytics_pay"), (std::vector<Args>{{"6", "60.5", "card"}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_Analytics_pay2"), (std::vector<Args>{{"6", "gem", "3", "2.25", "card"}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_Analytics_bonus"), (std::vector<Args>{{"12.5", "2"}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_Analytics_bonus2"), (std::vector<Args>{{"gem", "1", "0.5", "3"}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_Analytics_buy"), (std::vector<Args>{{"skin", "1", "1000"}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_Analytics_use"), (std::vector<Args>{{"key", "2", "0.75"}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_Analytics_profileSignIn2"), (std::vector<Args>{{"qq", "u1"}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_Analytics_finishLevel"), (std::vector<Args>{{"7", "300"}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_Analytics_event2"), (std::vector<Args>{{"click", "start"}}));
}

// ---- text arguments --------------------------------------------------------------------------

const std::string kFFFD = "\xEF\xBF\xBD";

TEST(PavoNativeTextTest, EachIllFormedSequenceBecomesOneReplacementAndWellFormedTextStays) {
    struct Case {
        const char* what;
        std::string in, out;
        bool nul;
    };
    const std::string wellFormed = "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8F\x83 \xF4\x8F\xBF\xBF";
    const Case cases[] = {
        {"ascii", "plain text", "plain text", false},
        {"two, three and four bytes, up to U+10FFFF", wellFormed, wellFormed, false},
        {"a stray continuation byte", "a\x80z", "a" + kFFFD + "z", false},
        {"bytes that never begin a sequence", "\xFF\xFE\xC0\xC1\xF5", kFFFD + kFFFD + kFFFD + kFFFD + kFFFD,
         false},
        {"cut short before a blank", "\xC3 tail", kFFFD + " tail", false},
        {"cut short at the end, one replacement", "\xF0\x9F\x8F", kFFFD, false},
        {"the overlong NUL", "\xC0\x80", kFFFD + kFFFD, false},
        {"an overlong three-byte form", "\xE0\x80\xAF", kFFFD + kFFFD + kFFFD, false},
        {"a surrogate", "\xED\xA0\x80", kFFFD + kFFFD + kFFFD, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD, false},
        {"a NUL inside", std::string("a\0b", 3), "a" + kFFFD + "b", true},
        {"a NUL at the end", std::string("ab\0", 3), "ab" + kFFFD, true},
    };
    for (const auto& c : cases) {
        bool nul = !c.nul;
        EXPECT_EQ(ToNativeUtf8(c.in, &nul), c.out) << c.what;
        EXPECT_EQ(nul, c.nul) << c.what;
        EXPECT_EQ(IsNativeUtf8(c.in), c.in == c.out) << c.what;
        EXPECT_TRUE(IsNativeUtf8(c.out)) << c.what;
    }
}

TEST_F(PavoBindingsTest, EveryTextArgumentReachesTheLibraryAsValidUtf8) {
    const std::string bad =
        "a\xFF"
        "b\xE2\x82";  // a byte that begins nothing, a cut-short sequence
    const std::string good = "a" + kFFFD + "b" + kFFFD;
    lib.SetAnswer("Pavokit_Ads_fetchNativeAdData", 3);
    const auto native = PavoAds::fetchNativeAdData(bad);
    ASSERT_NE(native, nullptr);
    struct Case {
        const char* entry;
        std::function<void()> call;
        Args args;  // the stand-in journals a text it cannot convert as "<invalid utf-8>"
    };
    const Case cases[] = {
        {"Pavokit_Ads_isAdReady", [&] { PavoAds::isAdReady(bad); }, {good}},
        {"Pavokit_Ads_isAdReady2", [&] { PavoAds::isAdReady(bad, bad); }, {good, good}},
        {"Pavokit_Ads_openAd", [&] { PavoAds::openAd(bad); }, {good}},
        {"Pavokit_Ads_openAd_with_key", [&] { PavoAds::openAd(bad, [](bool) {}); }, {good, "fn", "fn", "1"}},
        {"Pavokit_Ads_closeAd", [&] { PavoAds::closeAd(bad); }, {good}},
        {"Pavokit_Ads_loadNativeAdData", [&] { PavoAds::loadNativeAdData(bad, 2); }, {good, "2"}},
        {"Pavokit_Ads_getLoadedNativeAdDataCount", [&] { PavoAds::getLoadedNativeAdDataCount(bad); }, {good}},
        {"Pavokit_Ads_fetchNativeAdData", [] {}, {good}},
        {"Pavokit_Ads_getNativeAdDataValue", [&] { NativeAdDataImpl(3).getValue(bad); }, {"3", good, "256"}},
        {"Pavokit_Analytics_profileSignIn", [&] { PavoAnalytics::profileSignIn(bad); }, {good}},
        {"Pavokit_Analytics_profileSignIn2", [&] { PavoAnalytics::profileSignIn(bad, bad); }, {good, good}},
        {"Pavokit_Analytics_pay", [&] { PavoAnalytics::pay(1, 2, bad); }, {"1", "2", good}},
        {"Pavokit_Analytics_pay2",
         [&] { PavoAnalytics::pay(1, bad, 2, 3, bad); },
         {"1", good, "2", "3", good}},
        {"Pavokit_Analytics_buy", [&] { PavoAnalytics::buy(bad, 1, 2); }, {good, "1", "2"}},
        {"Pavokit_Analytics_use", [&] { PavoAnalytics::use(bad, 1, 2); }, {good, "1", "2"}},
        {"Pavokit_Analytics_bonus2", [&] { PavoAnalytics::bonus(bad, 1, 2, 3); }, {good, "1", "2", "3"}},
        {"Pavokit_Analytics_startLevel", [&] { PavoAnalytics::startLevel(bad); }, {good}},
        {"Pavokit_Analytics_finishLevel", [&] { PavoAnalytics::finishLevel(bad, bad); }, {good, good}},
        {"Pavokit_Analytics_failLevel", [&] { PavoAnalytics::failLevel(bad, bad); }, {good, good}},
        {"Pavokit_Analytics_event", [&] { PavoAnalytics::eventNum(bad); }, {good}},
        {"Pavokit_Analytics_event2", [&] { PavoAnalytics::eventNum(bad, bad); }, {good, good}},
        {"Pavokit_Analytics_event3",
         [&] {
             PavoAnalytics::eventNum(bad, PavoAnalytics::Attributes{{bad, bad}});
         },
         {good, good + "=" + good}},
        {"Pavokit_Analytics_event4",
         [&] {
             PavoAnalytics::eventValue(bad, PavoAnalytics::Attributes{{"k", bad}}, 5);
         },
         {good, "k=" + good, "5"}},
        {"Pavokit_Games_showToast", [&] { PavoGames::showToast(bad); }, {good}},
        {"Pavokit_Games_isBadWord", [&] { PavoGames::isBadWord(bad); }, {good}},
        {"Pavokit_Games_fetchPromoteAppData", [&] { PavoGames::fetchPromoteAppData(bad); }, {good}},
    };
    for (const auto& c : cases) {
        c.call();
        const auto calls = lib.CallsOf(c.entry);
        ASSERT_EQ(calls.size(), 1u) << c.entry;
        EXPECT_EQ(calls[0], c.args) << c.entry;
    }
    EXPECT_FALSE(log.Contains(engine::LogKind::Warning, "NUL"));  // replacing bytes is not worth a line
}

TEST_F(PavoBindingsTest, ANulInsideATextNeverCutsItAndIsLoggedByEntry) {
    PavoGames::showToast(std::string("two\0halves", 10));
    PavoAnalytics::eventNum(std::string("\0start", 6), std::string("label\0", 6));
    EXPECT_EQ(lib.CallsOf("Pavokit_Games_showToast"), (std::vector<Args>{{"two" + kFFFD + "halves"}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_Analytics_event2"),
              (std::vector<Args>{{kFFFD + "start", "label" + kFFFD}}));
    int lines = 0;
    for (const auto& m : log.messages) {
        if (m.text.find("NUL") == std::string::npos) continue;
        ++lines;
        EXPECT_EQ(m.kind, engine::LogKind::Warning);
        EXPECT_EQ(m.text.find("halves"), std::string::npos) << "the line names the entry, not the text";
    }
    EXPECT_EQ(lines, 3);  // one per text
    EXPECT_TRUE(log.Contains(engine::LogKind::Warning, "Pavokit_Games_showToast"));
    EXPECT_TRUE(log.Contains(engine::LogKind::Warning, "Pavokit_Analytics_event2"));
}

TEST_F(PavoBindingsTest, EventAttributesTravelInOrderInAMapThatIsFreedAfterward) {
    // The keys are deliberately out of alphabetical order: a sorting container on the way would
    // put a first and fail the comparison.
    const PavoAnalytics::Attributes attributes = {{"level", "7"}, {"mode", "gold"}, {"a", "1"}};
    PavoAnalytics::eventNum("finish", attributes);
    PavoAnalytics::eventValue("race", attributes, 42);
    // Empty attributes still build a map and pass it on, which is why three maps are made and
    // three freed below.
    PavoAnalytics::eventNum("empty", PavoAnalytics::Attributes{});
    EXPECT_EQ(lib.CallsOf("Pavokit_Analytics_event3"),
              (std::vector<Args>{{"finish", "level=7,mode=gold,a=1"}, {"empty", ""}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_Analytics_event4"),
              (std::vector<Args>{{"race", "level=7,mode=gold,a=1", "42"}}));
    EXPECT_EQ(lib.CallsOf("pavokit_cmap_init_str_str").size(), 3u);
    EXPECT_EQ(lib.CallsOf("pavokit_cmap_cleanup").size(), 3u);
    // Equal counts could hide one map freed twice and another kept, so the number still alive is
    // checked as well.
    EXPECT_EQ(lib.Call<int()>("PavokitStandIn_liveMaps"), 0);
}

// ---- protected integers ----------------------------------------------------------------------

TEST_F(PavoBindingsTest, AProtectedIntegerNeverHoldsItsPlainValue) {
    for (int32_t value : {0, 1, 1500, -77, INT_MAX, INT_MIN}) {
        EntryptInt protectedValue(value);
        EXPECT_EQ(protectedValue.getValue(), value);
        EXPECT_TRUE(protectedValue.verify());
        if (value == 0) continue;  // a salt or hash may be zero bytes by chance
        unsigned char bytes[sizeof(EntryptInt)];
        std::memcpy(bytes, &protectedValue, sizeof bytes);
        // Compares each four-byte word of the object with the plain value. The bound keeps the
        // last comparison inside the copy: an object of 12 bytes is checked at 0, 4 and 8.
        for (size_t at = 0; at + sizeof(int32_t) <= sizeof bytes; at += sizeof(int32_t))
            EXPECT_NE(std::memcmp(bytes + at, &value, sizeof value), 0) << value;
    }
}

// The results must match plain 32-bit integers, so that a protected value can replace one.
// Division and float products drop the fraction towards zero: -7 / 2 gives -3, and -1.5 * 7 =
// -10.5 gives -10. Signed overflow is undefined in C++, so the wrap from INT_MAX to INT_MIN has to
// be produced on purpose.
TEST_F(PavoBindingsTest, ProtectedArithmeticIs32BitIntegerArithmetic) {
    struct Case {
        const char* what;
        int32_t got;
        int32_t expected;
    };
    const EntryptInt seven = 7, two = 2, minusSeven = -7, max = INT_MAX;
    const Case cases[] = {
        {"p + p", (seven + two).getValue(), 9},
        {"p + i", (seven + 5).getValue(), 12},
        {"i + p", (5 + seven).getValue(), 12},
        {"p - p", (two - seven).getValue(), -5},
        {"i - p", (10 - seven).getValue(), 3},
        {"p * p", (seven * two).getValue(), 14},
        {"p * i", (seven * -3).getValue(), -21},
        {"p / p truncates", (seven / two).getValue(), 3},
        {"negative / truncates towards zero", (minusSeven / two).getValue(), -3},
        {"i / p", (100 / seven).getValue(), 14},
        {"overflow wraps", (max + 1).getValue(), INT_MIN},
        {"p * float truncates", seven * 1.5f, 10},
        {"float * p truncates", -1.5f * seven, -10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    EXPECT_TRUE(two < seven && seven > 2 && 2 <= two && seven >= minusSeven && seven == 7 && 7 == seven);
    EXPECT_TRUE(seven.Equals(EntryptInt(7)));
    // Equal values need equal hashes to work as keys in unordered containers, so the hash must not
    // depend on stored bytes that can differ between two objects holding 7.
    EXPECT_EQ(std::hash<EntryptInt>()(seven), std::hash<EntryptInt>()(EntryptInt(7)));
    EXPECT_EQ(minusSeven.ToString(), "-7");
}

// C++ leaves these divisions undefined, so they have to be caught before dividing. INT_MIN / -1
// would be 2147483648, one more than INT_MAX; unlike an overflowing sum it throws instead of
// wrapping.
TEST_F(PavoBindingsTest, DividingAProtectedIntegerFaultsAsIntegerDivisionDoes) {
    const EntryptInt five = 5, zero = 0, min = INT_MIN;
    EXPECT_THROW(five / zero, std::domain_error);
    EXPECT_THROW(five / 0, std::domain_error);
    EXPECT_THROW(1 / zero, std::domain_error);
    EXPECT_THROW(min / -1, std::overflow_error);
}

TEST_F(PavoBindingsTest, StepsAndWritesKeepTheSaltAndStayVerified) {
    EntryptInt value = 41;
    // The postfix step returns the old 41 and leaves 42, the prefix step makes 43, and the
    // decrement returns to 42.
    EXPECT_EQ((value++).getValue(), 41);
    EXPECT_EQ((++value).getValue(), 43);
    EXPECT_EQ((--value).getValue(), 42);
    EXPECT_TRUE(value.verify());
    value.setValue(-8);
    EXPECT_EQ(int32_t(value), -8);
    // Asked again after setValue, because a write that changed the stored value without its check
    // would still read back as -8.
    EXPECT_TRUE(value.verify());
}

}  // namespace
}  // namespace game::testing
