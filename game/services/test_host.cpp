/*
 * Plays the phone activity's part by table lookup. A call is recorded, checked against the
 * signature table, then against the scripted failures, and only after that takes effect and finds
 * its scripted answer. Rewarded videos wait in a queue of ids, which ReportVideo empties from the
 * front, either within the call or when a test asks for it. Results leave as messages to one named
 * scene object.
 */
#include "game/services/test_host.h"

namespace game {
namespace {

enum class Arg { Int, Bool, Text };

// The activity's methods as the bridge calls them, with the argument types each expects.
const std::map<std::string, std::vector<Arg>>& Signatures() {
    static const std::map<std::string, std::vector<Arg>> table = {
        {"showRewardVideoAd", {Arg::Int}},  {"isShowAdButton", {}},
        {"showInterstitialAd", {Arg::Int}}, {"closeBannerAd", {}},
        {"showBannerAd", {Arg::Text}},      {"quit", {}},
    };
    return table;
}

bool Matches(const HostValue& value, Arg arg) {
    switch (arg) {
        case Arg::Int:
            return std::holds_alternative<int32_t>(value);
        case Arg::Bool:
            return std::holds_alternative<bool>(value);
        case Arg::Text:
            return std::holds_alternative<std::string>(value);
    }
    return false;
}

}  // namespace

TestHost::TestHost(engine::World& world, std::string bridgeObject)
    : messages_(world.Service<engine::HostMessages>()), bridgeObject_(std::move(bridgeObject)) {
    // Without an entry here the call would succeed but carry no value; Answer replaces it.
    answers_["isShowAdButton"] = true;
}

HostReply TestHost::Call(const std::string& method, const HostArgs& args) {
    // Recorded before the checks, so refused calls also show in Methods and CountOf.
    calls.push_back({method, args});
    auto sig = Signatures().find(method);
    if (sig == Signatures().end()) return HostReply::Failed("no method \"" + method + "\" on the activity");
    if (sig->second.size() != args.size())
        return HostReply::Failed("wrong argument count for \"" + method + "\"");
    for (size_t i = 0; i < args.size(); ++i)
        if (!Matches(args[i], sig->second[i]))
            return HostReply::Failed("wrong argument type for \"" + method +
                                     "\": " + DescribeHostValue(args[i]));
    // Tested after the signature, so a malformed call reports its own error, and before the video
    // branch, so a scripted failure of "showRewardVideoAd" queues no id.
    if (auto f = failures_.find(method); f != failures_.end()) return HostReply::Failed(f->second);

    if (method == "showRewardVideoAd") {
        const std::string id = std::to_string(std::get<int32_t>(args[0]));
        pendingVideos.push_back(id);
        if (videoOutcome != VideoOutcome::Later) ReportVideo(videoOutcome == VideoOutcome::Success);
    }
    if (auto a = answers_.find(method); a != answers_.end()) return HostReply::Done(a->second);
    return HostReply::Done();
}

bool TestHost::ReportVideo(bool success, std::optional<std::string> id) {
    // A given id is sent as it stands and the queue is left alone, so a test can report a video
    // that was not shown, or one twice.
    if (!id) {
        if (pendingVideos.empty()) return false;
        id = pendingVideos.front();
        pendingVideos.erase(pendingVideos.begin());
    }
    Send(success ? "OnShowVideoSuccessed" : "OnShowVideoFailed", *id);
    return true;
}

void TestHost::Send(const std::string& method, const std::string& text) {
    messages_.Send(bridgeObject_, method, text);
}

std::vector<std::string> TestHost::Methods() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
        out.push_back(c.method);
    return out;
}

int TestHost::CountOf(const std::string& method) const {
    int n = 0;
    for (const auto& c : calls)
        n += c.method == method;
    return n;
}

}  // namespace game
