/*
 * Turns template JSON into a tree of scene objects by walking it recursively. Build starts the
 * walk at depth 0 and throws the whole tree away if it passed the object limit. BuildNode makes
 * one object, or expands the embedded template that serves as its base, then applies fields,
 * components and children in that order. source_ follows the template being expanded, so that
 * objects and messages refer to the right one.
 */
#include "engine/core/instantiator.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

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

SceneObject* Instantiator::Build(const nlohmann::json& node, SceneObject* parent) {
    const std::string outer = SourceName();
    SceneObject* root = BuildNode(node, parent, 0);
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
    // Once the limit is passed, the child loops still running further up end quickly here, without
    // making more objects.
    if (tooLarge_) return nullptr;
    if (!node.is_object()) {
        Log::Error("template node is not an object");
        return nullptr;
    }
    // Embedding a template and stepping down to a child each add one, so depths 0 to 32 are built
    // and depth 33 is refused.
    if (depth > kMaxTemplateDepth) {
        // Once per build: every branch of a self-embedding tree reaches the limit.
        if (!tooDeepReported_)
            Log::Error("templates nest too deeply in " + SourceName() + " (a template that embeds itself?)");
        tooDeepReported_ = true;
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
        // Nodes inside the template belong to it, so source_ names it during the recursion. It is
        // put back before the failure check, because this node and its siblings belong to the
        // outer source on either path.
        auto outer = std::exchange(source_, tmpl);
        object = BuildNode(tmpl->data, parent, depth + 1);
        source_ = std::move(outer);
        if (!object) return nullptr;
    } else {
        // Counted only where an object is really made: an embedding node reuses the object its
        // template built. The 20000th object passes and the 20001st sets the flag.
        if (++built_ > kMaxObjects) {
            tooLarge_ = true;
            tooLargeIn_ = SourceName();
            return nullptr;
        }
        object = world_.CreateObject("GameObject", parent);  // ApplyObjectFields names it
    }
    if (tooLarge_) return object;  // Build takes the whole tree down
    // An object from an embedded template gets here once for each level of embedding, innermost
    // first, so the outermost node is the last one set.
    if (source_) object->SetSource(source_, &node);
    ApplyObjectFields(*object, node);
    // Whatever the embedded template brought is already on the object. The lists of this node add
    // to it, while the fields above replace single values.
    if (auto list = node.find("components"); list != node.end()) AddComponents(*object, *list);
    if (auto children = node.find("children"); children != node.end() && children->is_array()) {
        for (const auto& child : *children)
            BuildNode(child, object, depth + 1);
    }
    return object;
}

void Instantiator::ApplyObjectFields(SceneObject& object, const nlohmann::json& node) {
    // A key that is missing or of the wrong type leaves the object as it is, which is how an
    // embedding node keeps the values it does not override.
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
        // A scale is tried as a vector first, then as one number for all three axes: 2 becomes (2,
        // 2, 2).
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
        // An unknown type costs only this component; the rest of the list is still added.
        if (!component) {
            Log::Error("unknown component type \"" + type + "\" on " + object.Name());
            continue;
        }
        // Fields and the enabled flag are set before the component is attached, because
        // AddComponent reports it to the world at once.
        world_.Registry().SetFields(*component, type, entry);
        if (auto e = entry.find("enabled"); e != entry.end() && e->is_boolean())
            component->SetEnabled(e->get<bool>());
        object.AddComponent(std::move(component));
    }
}

}  // namespace engine
