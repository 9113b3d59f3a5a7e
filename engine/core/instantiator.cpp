#include "engine/core/instantiator.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/component_registry.h"
#include "engine/core/field_value.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace engine {

namespace {
constexpr int kMaxTemplateDepth = 32;
}

SceneObject* Instantiator::Build(const nlohmann::json& node, SceneObject* parent, int depth) {
    if (!node.is_object()) {
        Log::Error("template node is not an object");
        return nullptr;
    }
    if (depth > kMaxTemplateDepth) {
        Log::Error("templates nest too deeply (a template that embeds itself?)");
        return nullptr;
    }
    SceneObject* object = nullptr;
    if (auto base = node.find("template"); base != node.end() && base->is_string()) {
        // An embedded template: build it, then let this node override and extend it.
        auto tmpl = world_.Resources().LoadTemplate(base->get<std::string>());
        if (!tmpl) return nullptr;
        if (!tmpl->data.is_object()) {
            Log::Error("template " + tmpl->name + " is a scene, not one object tree, and cannot be embedded");
            return nullptr;
        }
        auto outer = std::exchange(source_, tmpl);
        object = Build(tmpl->data, parent, depth + 1);
        source_ = std::move(outer);
        if (!object) return nullptr;
    } else {
        object = world_.CreateObject("GameObject", parent);  // ApplyObjectFields names it
    }
    if (source_) object->SetSource(source_, &node);
    ApplyObjectFields(*object, node);
    if (auto list = node.find("components"); list != node.end()) AddComponents(*object, *list);
    if (auto children = node.find("children"); children != node.end() && children->is_array()) {
        for (const auto& child : *children)
            Build(child, object, depth + 1);
    }
    return object;
}

void Instantiator::ApplyObjectFields(SceneObject& object, const nlohmann::json& node) {
    if (auto v = node.find("name"); v != node.end() && v->is_string()) object.SetName(v->get<std::string>());
    if (auto v = node.find("tag"); v != node.end() && v->is_string()) object.SetTag(v->get<std::string>());
    if (auto v = node.find("layer"); v != node.end()) {
        if (v->is_number_integer()) {
            object.SetLayer(v->get<int>());
        } else if (v->is_string()) {
            const int index = world_.Layers().IndexOf(v->get<std::string>());
            if (index < 0) Log::Warning("unknown layer " + v->get<std::string>() + " on " + object.Name());
            object.SetLayer(index < 0 ? 0 : index);
        }
    }
    if (auto v = node.find("active"); v != node.end() && v->is_boolean()) object.SetActive(v->get<bool>());
    if (auto t = node.find("transform"); t != node.end() && t->is_object()) {
        Transform& tf = object.GetTransform();
        Vec3 v3;
        if (auto p = t->find("position"); p != t->end() && ReadField(*p, v3)) tf.SetLocalPosition(v3);
        if (auto r = t->find("rotation"); r != t->end() && ReadField(*r, v3)) tf.SetLocalEulerAngles(v3);
        if (auto s = t->find("scale"); s != t->end()) {
            float uniform;
            if (ReadField(*s, v3)) {
                tf.SetLocalScale(v3);
            } else if (ReadField(*s, uniform)) {
                tf.SetLocalScale(Vec3(uniform));
            }
        }
    }
}

void Instantiator::AddComponents(SceneObject& object, const nlohmann::json& list) {
    if (!list.is_array()) return;
    for (const auto& entry : list) {
        // Read with type checks: json::value throws on a "type" that is not text.
        const auto typeField = entry.is_object() ? entry.find("type") : entry.end();
        const std::string type = typeField != entry.end() && typeField->is_string()
                                     ? typeField->get<std::string>()
                                     : std::string();
        auto component = world_.Registry().Create(type);
        if (!component) {
            Log::Error("unknown component type \"" + type + "\" on " + object.Name());
            continue;
        }
        world_.Registry().SetFields(*component, type, entry);
        if (auto e = entry.find("enabled"); e != entry.end() && e->is_boolean())
            component->SetEnabled(e->get<bool>());
        object.AddComponent(std::move(component));
    }
}

}  // namespace engine
