// The progress loader on any text: it never fails but by saying there is no record, and a
// record it accepts writes back to a text that loads as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "game/core/player_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetEchoToStderr(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto record = game::PlayerData::FromJson(text);
    if (!record) return 0;
    const std::string written = record->ToJson();
    const auto again = game::PlayerData::FromJson(written);
    if (!again || again->ToJson() != written) std::abort();
    return 0;
}
