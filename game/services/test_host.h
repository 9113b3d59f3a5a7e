#pragma once
// A scriptable host that stands in for the phone activity: it knows the activity's methods
// and their argument types, answers each by method name from a table, records every call,
// and reports rewarded-video results later, through the engine's host messages, so that they
// reach the bridge on the main thread in a following frame as the real activity's would.
#include <map>
#include <string>
#include <vector>

#include "engine/core/host_messages.h"
#include "game/services/host.h"

namespace game {

class TestHost final : public Host {
  public:
    struct HostCall {
        std::string method;
        HostArgs args;
    };
    // What the host does after "showRewardVideoAd": nothing until told, or report at once.
    enum class VideoOutcome { Later, Success, Failure };

    // bridgeObject: the scene object the results are sent to.
    explicit TestHost(engine::World& world, std::string bridgeObject = "SDKManager");

    bool IsAndroid() const override { return android; }
    HostReply Call(const std::string& method, const HostArgs& args) override;
    engine::ui::SafeInsets GetSafeInsets() override { return safeInsets; }

    // The answer of a method with a result, or a failure for a method.
    void Answer(const std::string& method, HostValue value) { answers_[method] = std::move(value); }
    void Fail(const std::string& method, std::string why) { failures_[method] = std::move(why); }

    // Sends the result of the oldest pending rewarded video (its id unless one is given).
    // False when no video is pending and no id is given.
    bool ReportVideo(bool success, std::optional<std::string> id = {});
    // Any message, as a misbehaving host might send.
    void Send(const std::string& method, const std::string& text);

    std::vector<std::string> Methods() const;
    int CountOf(const std::string& method) const;

    bool android = true;
    VideoOutcome videoOutcome = VideoOutcome::Later;
    engine::ui::SafeInsets safeInsets;
    std::vector<HostCall> calls;
    std::vector<std::string> pendingVideos;

  private:
    engine::HostMessages& messages_;
    std::string bridgeObject_;
    std::map<std::string, HostValue> answers_;
    std::map<std::string, std::string> failures_;
};

}  // namespace game
