#pragma once
// The bridge to the phone host: rewarded videos, interstitial pages, the banner and the advert
// switch. Off a phone there is no host: no advert is offered, a rewarded video grants its
// reward at once, and pages and banners are only logged.
#include <functional>
#include <string>

#include "engine/core/component.h"

namespace game {

class SDKManager : public engine::Component {
  public:
    using Action = std::function<void()>;

    // The running bridge; a stand-in that behaves as off a phone when the scene has none.
    static SDKManager& Instance();

    void ShowVideo(const std::string& id, Action on_successed, Action on_failed);
    bool GetSwitch();
    void ShowPage();
    void ShowBanner();
};

}  // namespace game
