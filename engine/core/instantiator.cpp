#include "engine/core/instantiator.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/field_value.h"
#include "engine/core/json_text.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace engine {

namespace {
constexpr int kMaxTemplateDepth = 32;
}

SceneObject* Instantiator::Build(const nlohmann::json& node, SceneObject* parent) {
    const std::string outer = SourceName();
    SceneObject* root = BuildNode(node, parent, 0);
    if (tooDeep_) {
        // A template that embeds itself has no sound shape to build: whatever was half made
        // of it would hold objects that later code takes for the real thing.
        if (root) world_.DestroyNow(root);
        std::string where = tooDeepIn_;
        if (outer != tooDeepIn_) where += " (in " + outer + ")";
        Log::Error("templates nest too deeply in " + where +
                   " (a template that embeds itself?); nothing of it was built");
        return nullptr;
    }
    if (!tooLarge_) return root;
    // Nothing has woken yet (the world holds hooks back while a tree is built), so the partial
    // tree goes without any component having seen it.
    if (root) world_.DestroyNow(root);
    std::string where = "template " + tooLargeIn_;
    if (outer != tooLargeIn_) where += " (in " + outer + ")";
    Log::Error(where + " builds more than " + std::to_string(kMaxObjects) +
               " objects (a template that embeds itself more than once?); nothing of it was built");
    return nullptr;
}

std::string Instantiator::SourceName() const {
    return source_ ? source_->name : std::string("(unnamed)");
}

SceneObject* Instantiator::BuildNode(const nlohmann::json& node, SceneObject* parent, int depth) {
    if (tooLarge_) return nullptr;
    if (!node.is_object()) {
        Log::Error("a node of " + SourceName() + " is not an object: " + BoundedDump(node));
        return nullptr;
    }
    if (tooDeep_) return nullptr;
    if (depth > kMaxTemplateDepth) {
        tooDeep_ = true;
        tooDeepIn_ = SourceName();
        return nullptr;
    }
    SceneObject* object = nullptr;
    auto base = node.find("template");
    if (base != node.end() && !base->is_string()) {
        Misfit("(a node)", "template", *base);
        base = node.end();
    }
    if (base != node.end()) {
        // An embedded template: build it, then let this node override and extend it.
        auto tmpl = world_.Resources().LoadTemplate(base->get<std::string>());
        if (!tmpl) return nullptr;
        if (!tmpl->data.is_object()) {
            Log::Error("template " + tmpl->name + " is a scene, not one object tree, and cannot be embedded");
            return nullptr;
        }
        auto outer = std::exchange(source_, tmpl);
        object = BuildNode(tmpl->data, parent, depth + 1);
        source_ = std::move(outer);
        if (!object) return nullptr;
    } else {
        if (++built_ > kMaxObjects) {
            tooLarge_ = true;
            tooLargeIn_ = SourceName();
            return nullptr;
        }
        object = world_.CreateObject("GameObject", parent);  // ApplyObjectFields names it
    }
    if (tooLarge_ || tooDeep_) return object;  // Build takes the whole tree down
    if (source_) object->SetSource(source_, &node);
    ApplyObjectFields(*object, node);
    if (auto list = node.find("components"); list != node.end()) AddComponents(*object, *list);
    if (auto children = node.find("children"); children != node.end()) {
        if (children->is_array()) {
            for (const auto& child : *children)
                BuildNode(child, object, depth + 1);
        } else {
            Misfit(object->Name(), "children", *children);
        }
    }
    return object;
}

void Instantiator::Misfit(const std::string& objectName, std::string_view field,
                          const nlohmann::json& value) {
    Log::Warning(SourceName() + ": " + objectName + "." + std::string(field) + " cannot take " +
                 BoundedDump(value) + "; ignored");
}

void Instantiator::ApplyObjectFields(SceneObject& object, const nlohmann::json& node) {
    if (auto v = node.find("name"); v != node.end()) {
        if (v->is_string())
            object.SetName(v->get<std::string>());
        else
            Misfit(object.Name(), "name", *v);
    }
    const std::string& name = object.Name();
    if (auto v = node.find("tag"); v != node.end()) {
        if (v->is_string())
            object.SetTag(v->get<std::string>());
        else
            Misfit(name, "tag", *v);
    }
    if (auto v = node.find("layer"); v != node.end()) {
        if (v->is_number_integer() && v->get<int64_t>() >= 0 && v->get<int64_t>() < Layers::kCount) {
            object.SetLayer(v->get<int>());
        } else if (v->is_string()) {
            const int index = world_.Layers().IndexOf(v->get<std::string>());
            if (index < 0)
                Log::Warning(SourceName() + ": unknown layer " + v->get<std::string>() + " on " + name);
            object.SetLayer(index < 0 ? 0 : index);
        } else {
            Misfit(name, "layer", *v);
        }
    }
    if (auto v = node.find("active"); v != node.end()) {
        if (v->is_boolean())
            object.SetActive(v->get<bool>());
        else
            Misfit(name, "active", *v);
    }
    auto t = node.find("transform");
    if (t == node.end()) return;
    if (!t->is_object()) {
        Misfit(name, "transform", *t);
        return;
    }
    Transform& tf = object.GetTransform();
    Vec3 v3;
    if (auto p = t->find("position"); p != t->end()) {
        if (ReadField(*p, v3))
            tf.SetLocalPosition(v3);
        else
            Misfit(name, "transform.position", *p);
    }
    if (auto r = t->find("rotation"); r != t->end()) {
        if (ReadField(*r, v3))
            tf.SetLocalEulerAngles(v3);
        else
            Misfit(name, "transform.rotation", *r);
    }
    if (auto sc = t->find("scale"); sc != t->end()) {
        float uniform;
        if (ReadField(*sc, v3)) {
            tf.SetLocalScale(v3);
        } else if (ReadField(*sc, uniform)) {
            tf.SetLocalScale(Vec3(uniform));
        } else {
            Misfit(name, "transform.scale", *sc);
        }
    }
}

void Instantiator::AddComponents(SceneObject& object, const nlohmann::json& list) {
    if (!list.is_array()) {
        Misfit(object.Name(), "components", list);
        return;
    }
    for (const auto& entry : list) {
        // Read with type checks: json::value throws on a "type" that is not text.
        const auto typeField = entry.is_object() ? entry.find("type") : entry.end();
        const std::string type = typeField != entry.end() && typeField->is_string()
                                     ? typeField->get<std::string>()
                                     : std::string();
        auto component = world_.Registry().Create(type);
        if (!component) {
            Log::Error("unknown component type \"" + type + "\" on " + object.Name() + " (in " +
                       SourceName() + ")");
            continue;
        }
        world_.Registry().SetFields(*component, type, entry, SourceName());
        if (auto e = entry.find("enabled"); e != entry.end()) {
            if (e->is_boolean())
                component->SetEnabled(e->get<bool>());
            else
                Misfit(object.Name(), type + ".enabled", *e);
        }
        object.AddComponent(std::move(component));
    }
}

}  // namespace engine
