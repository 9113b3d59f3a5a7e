#include "engine/core/json_text.h"

namespace engine {

int JsonDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) return deepest;
            }
        } else if (c == ']' || c == '}') {
            // Unbalanced closers are the parser's to report.
            if (depth > 0) --depth;
        }
    }
    return deepest;
}

nlohmann::json ParseJsonText(std::string_view text, std::string_view source, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = std::string(source) + ": " + why;
        return nlohmann::json(nlohmann::json::value_t::discarded);
    };
    if (JsonDepth(text) > kMaxJsonDepth)
        return fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // The library's text names the byte where it stopped, which is what a person needs.
        return fail(std::string("not valid JSON (") + e.what() + ")");
    }
}

std::string BoundedDump(const nlohmann::json& value, size_t maxChars) {
    std::string text;
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (s.size() > maxChars) {
            // Cut on a character boundary: a line of the log must stay valid UTF-8.
            size_t cut = maxChars;
            while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
                --cut;
            return nlohmann::json(s.substr(0, cut))
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                   "... (" + std::to_string(s.size()) + " bytes)";
        }
    } else if ((value.is_array() || value.is_object()) && value.size() > 16) {
        return std::string(value.is_array() ? "an array of " : "an object of ") +
               std::to_string(value.size()) + (value.is_array() ? " elements" : " members");
    }
    text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > maxChars) {
        size_t cut = maxChars;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text = text.substr(0, cut) + "... (" + std::to_string(text.size()) + " characters)";
    }
    return text;
}

}  // namespace engine
