#pragma once
// JSON from files that people edit by hand (designers, players who mod): templates, scenes,
// configs, UI packages, the progress file. Parsing refuses nesting past kMaxJsonDepth before
// the parser or anything after it recurses, so a file of a million '[' is an error that names
// the file, not a stack overflow; and what a log line shows of a value is bounded.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Far deeper than any real file (a scene's deepest object tree is some 20 objects, two
// levels each), and shallow enough for every recursive walk over a value (copy, dump, compare).
inline constexpr int kMaxJsonDepth = 256;

// The deepest nesting of arrays and objects in the text, stopping once it passes `limit`
// (strings are skipped, so brackets inside them do not count).
int JsonDepth(std::string_view text, int limit = kMaxJsonDepth);

// The parsed value, or a discarded value and the reason in `error` (which starts with
// `source`, the file or resource name) when the text is not JSON or nests too deeply.
nlohmann::json ParseJsonText(std::string_view text, std::string_view source, std::string* error = nullptr);

// At most about maxChars of a value's text for a log line: long strings and large arrays or
// objects are cut and say how much was left out.
std::string BoundedDump(const nlohmann::json& value, size_t maxChars = 120);

}  // namespace engine
