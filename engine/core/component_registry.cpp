#include "engine/core/component_registry.h"

#include "engine/core/json_text.h"
#include "engine/core/log.h"

namespace engine {

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) const {
    auto it = types_.find(typeName);
    if (it == types_.end()) return nullptr;
    return it->second.create();
}

void ComponentRegistry::SetFields(Component& component, std::string_view typeName,
                                  const nlohmann::json& fields, std::string_view source) const {
    const std::string in = source.empty() ? std::string() : " (in " + std::string(source) + ")";
    auto type = types_.find(typeName);
    if (type == types_.end() || !fields.is_object()) return;
    for (const auto& [name, value] : fields.items()) {
        if (name == "type" || name == "enabled") continue;
        auto field = type->second.fields.find(name);
        if (field == type->second.fields.end()) {
            Log::Warning(std::string(typeName) + " has no field " + name + in);
        } else if (!field->second(component, value)) {
            Log::Warning(std::string(typeName) + "." + name + " cannot take " + BoundedDump(value) + in);
        }
    }
}

const std::string& ComponentRegistry::NameOf(const Component& component) const {
    // Static, because the returned reference must outlive the call.
    static const std::string unknown;
    // Looks up the dynamic type exactly: an unregistered subclass yields the empty name, not its
    // base's.
    auto it = names_.find(std::type_index(typeid(component)));
    return it == names_.end() ? unknown : it->second;
}

}  // namespace engine
