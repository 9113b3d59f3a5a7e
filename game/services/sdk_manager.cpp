#include "game/services/sdk_manager.h"

#include <charconv>

#include "engine/core/host_messages.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/flow/singleton.h"
#include "game/services/pavo_games.h"

namespace game {

// Reads a whole decimal number, allowing blanks around it and a leading plus: " +12 " gives 12,
// while "12a" and "2147483648", one above the int32_t maximum, give nothing.
std::optional<int32_t> ParseAdvertId(const std::string& id) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    size_t begin = 0, end = id.size();
    while (begin < end && blank(id[begin]))
        ++begin;
    while (end > begin && blank(id[end - 1]))
        --end;
    if (begin < end && id[begin] == '+') ++begin;  // from_chars takes '-' but not '+'
    // An empty or blank text, or a lone plus, has no digits to read.
    if (begin == end) return std::nullopt;
    int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(id.data() + begin, id.data() + end, value);
    // from_chars stops quietly at the first character it cannot use, so the end must be checked as
    // well as the error code.
    if (ec != std::errc() || ptr != id.data() + end) return std::nullopt;
    return value;
}

SDKManager& SDKManager::Instance() {
    engine::World& world = engine::World::Current();
    if (auto* existing = engine::ExistingSingleton<SDKManager>(world)) return *existing;
    engine::SceneObject* holder = world.CreateObject("SDKManager");
    auto bridge = std::make_unique<SDKManager>();
    // Must come before AddComponent hands the bridge over, since Awake chooses the host by this
    // flag.
    bridge->standIn_ = true;
    auto* raw = bridge.get();
    holder->AddComponent(std::move(bridge));
    return *raw;
}

void SDKManager::Awake() {
    engine::World& world = GetWorld();
    world.DontDestroyOnLoad(Owner());
    // The newest bridge is the running one, as when a scene brings its own after a stand-in.
    world.Service<engine::Singletons>().Set(typeid(SDKManager), this);
    // The activity may be absent here; CallHost tests for that at each call.
    currActivity = standIn_ ? std::make_shared<DesktopHost>() : world.Service<HostActivity>().Get();
    auto& messages = world.Service<engine::HostMessages>();
    messages.Accept(*this, "OnShowVideoSuccessed",
                    [this](const std::string& id) { OnShowVideoSuccessed(id); });
    messages.Accept(*this, "OnShowVideoFailed", [this](const std::string& id) { OnShowVideoFailed(id); });
}

// No exception leaves this method, whether the host throws a standard type or something else, so
// callers only test whether there is a reply.
std::optional<HostReply> SDKManager::CallHost(const std::string& method, const HostArgs& args) {
    if (!currActivity) {
        engine::Log::Error("SDKManager: no host activity for \"" + method + "\"");
        return std::nullopt;
    }
    try {
        HostReply reply = currActivity->Call(method, args);
        if (reply.Ok()) return reply;
        engine::Log::Error("SDKManager: host call \"" + method + "\" failed: " + reply.error);
    } catch (const std::exception& e) {
        engine::Log::Error("SDKManager: host call \"" + method + "\" failed: " + e.what());
    } catch (...) {
        engine::Log::Error("SDKManager: host call \"" + method + "\" failed");
    }
    return std::nullopt;
}

void SDKManager::ShowVideo(const std::string& id, Action on_successed, Action on_failed) {
    // With the switch off no video is shown and the success action runs at once, before ShowVideo
    // returns. GetSwitch is also false off the phone and when the host gives no usable answer.
    if (!GetSwitch()) {
        if (on_successed) on_successed();
        return;
    }
    const std::optional<int32_t> number = ParseAdvertId(id);
    if (!number) {
        engine::Log::Error("SDKManager: advert id \"" + id + "\" is not a number");
        return;
    }
    // The id the host passes back is not needed: the actions already know their request.
    ON_VIDEO_SUCCESSED = [on_successed](const std::string&) {
        if (on_successed) on_successed();
    };
    ON_VIDEO_FAILED = [on_failed](const std::string&) {
        if (on_failed) on_failed();
    };
    if (!CallHost("showRewardVideoAd", {*number})) {
        // No video is coming; a stray result later must not grant this request's reward.
        ON_VIDEO_SUCCESSED = nullptr;
        ON_VIDEO_FAILED = nullptr;
    }
}

bool SDKManager::GetSwitch() {
    if (!OnPhone()) return false;
    const std::optional<HostReply> reply = CallHost("isShowAdButton", {});
    if (!reply) return false;
    // The reply's value is optional and of varying type; testing for bool first keeps std::get
    // from throwing.
    if (reply->value && std::holds_alternative<bool>(*reply->value)) return std::get<bool>(*reply->value);
    engine::Log::Error("SDKManager: host call \"isShowAdButton\" gave no boolean");
    return false;
}

void SDKManager::ShowPage() {
    if (OnPhone()) CallHost("showInterstitialAd", {int32_t(1)});
}

void SDKManager::ShowBanner() {
    // The old banner is closed first, and the new one is requested only if that call succeeded.
    if (OnPhone() && CallHost("closeBannerAd", {})) CallHost("showBannerAd", {std::string("BOTTOM")});
    engine::Log::Info("展示banner");
}

void SDKManager::OnShowVideoSuccessed(const std::string& id) {
    TakeResult(true, id);
}

void SDKManager::OnShowVideoFailed(const std::string& id) {
    TakeResult(false, id);
}

void SDKManager::TakeResult(bool success, const std::string& id) {
    // Both are cleared before either runs, so that an action which asks for another video
    // keeps that request's callbacks.
    AD_CALLBACK action = success ? std::move(ON_VIDEO_SUCCESSED) : std::move(ON_VIDEO_FAILED);
    // The slot moved from is cleared too, as a move need not leave it empty; a repeated result
    // then finds no action to run.
    ON_VIDEO_SUCCESSED = nullptr;
    ON_VIDEO_FAILED = nullptr;
    if (action) action(id);
}

void SDKManager::Update() {
    if (!GetWorld().Input().BackKeyDown()) return;
    if (backKeyHandler && backKeyHandler()) return;
    if (OnPhone())
        CallHost("quit", {});
    else
        engine::Log::Info("quit");
}

bool SDKManager::CanVibrate() {
    // Off a phone the service library is not even looked for.
    return OnPhone() && PavoGames::hasVibrator();
}

void SDKManager::Vibrate(int milliseconds) {
    if (CanVibrate()) PavoGames::vibrate(milliseconds, kVibrateAmplitude);
}

void SDKManager::Quit() {
    if (OnPhone()) {
        CallHost("quit", {});
        return;
    }
    engine::Log::Info("quit");
    GetWorld().RequestQuit();
}

}  // namespace game
