#pragma once
// The bridge to the phone host: rewarded videos, interstitial pages, the banner, the advert
// switch and the back key. The scene's author places it (the start-up scene has one); off a
// phone there is no host: no advert is offered, a rewarded video grants its reward at once,
// and pages and banners are only logged.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "game/services/host.h"

namespace game {

class SDKManager : public engine::Component {
  public:
    using Action = std::function<void()>;
    using AD_CALLBACK = std::function<void(const std::string& id)>;
    static constexpr int kVibrateAmplitude = 128;  // of 255: a tap, not a rattle

    // The running bridge. When no scene placed one, a stand-in that behaves as off a phone
    // whatever host the world has.
    static SDKManager& Instance();

    void ShowVideo(const std::string& id, Action on_successed, Action on_failed);
    bool GetSwitch();
    void ShowPage();
    void ShowBanner();

    // The host's result entry points, reached through the engine's host messages.
    void OnShowVideoSuccessed(const std::string& id);
    void OnShowVideoFailed(const std::string& id);

    // Vibration, where the phone has a vibrator (never off a phone).
    bool CanVibrate();
    void Vibrate(int milliseconds);
    // The player confirmed quitting: the host closes the activity; off a phone the app ends.
    void Quit();
    // The back key, asked first each time it goes down: true when the game took it (a race
    // paused, a question asked); otherwise the host is asked to quit, as before.
    std::function<bool()> backKeyHandler;

    bool HasPendingVideo() const { return bool(ON_VIDEO_SUCCESSED) || bool(ON_VIDEO_FAILED); }

    std::shared_ptr<Host> currActivity;
    AD_CALLBACK ON_VIDEO_SUCCESSED;
    AD_CALLBACK ON_VIDEO_FAILED;

  protected:
    void Awake() override;
    void Update() override;

  private:
    bool OnPhone() const { return currActivity && currActivity->IsAndroid(); }
    // Calls the host; a failure (or a host that throws) is logged and gives no reply.
    std::optional<HostReply> CallHost(const std::string& method, const HostArgs& args);
    void TakeResult(bool success, const std::string& id);

    bool standIn_ = false;
};

// "3" -> 3 as the host wants advert ids: decimal, surrounding blanks allowed, 32 bits.
std::optional<int32_t> ParseAdvertId(const std::string& id);

}  // namespace game
