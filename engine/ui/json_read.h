#pragma once
// Readers for layout JSON: each leaves its output alone and returns false when the member is
// missing or of another type, so a layout states only what differs from the defaults.
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/flow/easing.h"
#include "engine/ui/ui_types.h"

namespace engine::ui::json {

// A node that is not an object counts as having no members, so callers may pass any list element
// unchecked. The pointer refers into the node and is valid only while the node lives unchanged.
inline const nlohmann::json* Member(const nlohmann::json& node, std::string_view key) {
    if (!node.is_object()) return nullptr;
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

// The layout being read ("Package/Component"), for the warnings below; set while a component
// is built from it.
inline thread_local std::string tSource;

class SourceScope {
  public:
    explicit SourceScope(std::string source) : previous_(std::exchange(tSource, std::move(source))) {}
    ~SourceScope() { tSource = std::move(previous_); }
    SourceScope(const SourceScope&) = delete;
    SourceScope& operator=(const SourceScope&) = delete;

  private:
    std::string previous_;
};

// A member that is there but of the wrong type: a warning naming the layout and the member,
// and the default stays.
inline bool Mistyped(std::string_view key, const nlohmann::json& value) {
    Log::Warning("UI " + (tSource.empty() ? std::string("layout") : tSource) + ": " + std::string(key) +
                 " cannot take " + BoundedDump(value) + "; ignored");
    return false;
}

inline bool ReadFloat(const nlohmann::json& node, std::string_view key, float& out) {
    const auto* m = Member(node, key);
    if (!m) return false;
    if (!m->is_number()) return Mistyped(key, *m);
    out = m->get<float>();
    return true;
}

inline bool ReadDouble(const nlohmann::json& node, std::string_view key, double& out) {
    const auto* m = Member(node, key);
    if (!m) return false;
    if (!m->is_number()) return Mistyped(key, *m);
    out = m->get<double>();
    return true;
}

inline bool ReadInt(const nlohmann::json& node, std::string_view key, int& out) {
    const auto* m = Member(node, key);
    if (!m) return false;
    if (!m->is_number_integer()) return Mistyped(key, *m);
    out = m->get<int>();
    return true;
}

inline bool ReadBool(const nlohmann::json& node, std::string_view key, bool& out) {
    const auto* m = Member(node, key);
    if (!m) return false;
    if (!m->is_boolean()) return Mistyped(key, *m);
    out = m->get<bool>();
    return true;
}

inline bool ReadString(const nlohmann::json& node, std::string_view key, std::string& out) {
    const auto* m = Member(node, key);
    if (!m) return false;
    if (!m->is_string()) return Mistyped(key, *m);
    out = m->get<std::string>();
    return true;
}

// Needs exactly two numbers; [1, 2, 3] is refused as a whole, not cut short.
inline bool ToVec2(const nlohmann::json& v, Vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = Vec2(v[0].get<float>(), v[1].get<float>());
    return true;
}

inline bool ReadVec2(const nlohmann::json& node, std::string_view key, Vec2& out) {
    const auto* m = Member(node, key);
    if (!m) return false;
    return ToVec2(*m, out) || Mistyped(key, *m);
}

inline bool ToColor(const nlohmann::json& v, Color& out) {
    if (!v.is_string()) return false;
    auto c = ParseColor(v.get<std::string>());
    if (!c) return false;
    out = *c;
    return true;
}

inline bool ReadColor(const nlohmann::json& node, std::string_view key, Color& out) {
    const auto* m = Member(node, key);
    if (!m) return false;
    return ToColor(*m, out) || Mistyped(key, *m);
}

inline bool ToRect(const nlohmann::json& v, Rect& out) {
    if (!v.is_array() || v.size() != 4) return false;
    // All four elements are checked before the output is written, so a bad one cannot leave a
    // half-filled rectangle.
    for (const auto& e : v)
        if (!e.is_number()) return false;
    out = Rect{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
    return true;
}

// Names match exactly, including case: "linear" is unknown and leaves the caller's ease in place.
inline bool ParseEase(std::string_view s, Ease& out) {
    static const std::pair<const char*, Ease> names[] = {
        {"Linear", Ease::Linear},       {"InQuad", Ease::InQuad},     {"OutQuad", Ease::OutQuad},
        {"InOutQuad", Ease::InOutQuad}, {"OutCubic", Ease::OutCubic}, {"OutBack", Ease::OutBack},
        {"InBack", Ease::InBack}};
    for (const auto& [name, ease] : names)
        if (s == name) {
            out = ease;
            return true;
        }
    return false;
}

}  // namespace engine::ui::json
