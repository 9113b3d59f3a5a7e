#pragma once
// The app's host, reached by method name with boxed arguments: the phone activity on a phone.
// The bridge never assumes a host is there; every call can fail, and a failure is a reply with
// an error rather than an exception, so that the bridge can log it and go on.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/g_root.h"

namespace game {

using HostValue = std::variant<int32_t, bool, std::string>;
using HostArgs = std::vector<HostValue>;

struct HostReply {
    std::optional<HostValue> value;  // none for methods without a result
    std::string error;               // empty on success
    bool Ok() const { return error.empty(); }

    static HostReply Done(std::optional<HostValue> value = {}) { return {std::move(value), {}}; }
    static HostReply Failed(std::string why) {
        return {std::nullopt, why.empty() ? "failed" : std::move(why)};
    }
};

class Host {
  public:
    virtual ~Host() = default;
    // Whether the game runs inside a phone activity; off a phone the bridge calls nothing.
    virtual bool IsAndroid() const = 0;
    virtual HostReply Call(const std::string& method, const HostArgs& args) = 0;
    // Screen pixels along each edge that a notch or rounded corners cover: on a phone, what the
    // native library's getSafeInsets reads; none by default.
    virtual engine::ui::SafeInsets GetSafeInsets() { return {}; }
};

// Not a phone: no activity to call.
class DesktopHost final : public Host {
  public:
    bool IsAndroid() const override { return false; }
    HostReply Call(const std::string& method, const HostArgs&) override {
        return HostReply::Failed("no host activity to call \"" + method + "\" on");
    }
};

// The world's host, as the platform (or a test) set it up; the desktop host until then.
class HostActivity final : public engine::WorldService {
  public:
    std::shared_ptr<Host> Get() {
        if (!host_) host_ = std::make_shared<DesktopHost>();
        return host_;
    }
    // For the bridges created after this call.
    void Set(std::shared_ptr<Host> host) { host_ = std::move(host); }

  private:
    std::shared_ptr<Host> host_;
};

std::string DescribeHostValue(const HostValue& value);

}  // namespace game
