/*
 * Renders a boxed host value as text; quotes around strings keep the text "1" distinct from the
 * integer 1.
 */
#include "game/services/host.h"

namespace game {

std::string DescribeHostValue(const HostValue& value) {
    if (const auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    return "\"" + std::get<std::string>(value) + "\"";
}

}  // namespace game
