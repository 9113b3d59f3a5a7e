#include "engine/flow/event_bus.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"

namespace engine {

nlohmann::json DescribeArg(const EventArg& arg) {
    struct Visitor {
        nlohmann::json operator()(std::monostate) const { return nullptr; }
        nlohmann::json operator()(bool v) const { return v; }
        nlohmann::json operator()(int32_t v) const { return v; }
        nlohmann::json operator()(float v) const {
            // The shortest text that reads back as this float: 0.1f shows as 0.1, not 0.100000001.
            char text[32];
            auto end = std::to_chars(text, text + sizeof text, v).ptr;
            return std::strtod(std::string(text, end).c_str(), nullptr);
        }
        nlohmann::json operator()(const std::string& v) const { return v; }
        nlohmann::json operator()(const Ref<SceneObject>& v) const {
            return v ? nlohmann::json(v->Name()) : nlohmann::json(nullptr);
        }
        nlohmann::json operator()(const Points& points) const {
            nlohmann::json out = nlohmann::json::array();
            for (const auto& p : points)
                out.push_back({p.x, p.y, p.z});
            return out;
        }
        nlohmann::json operator()(const BoxedArg& v) const { return v.describe ? v.describe() : nullptr; }
    };
    return std::visit(Visitor{}, arg);
}

void EventBus::Register(int32_t id, const HandlerKey& key, EventHandlerFn fn) {
    List& list = lists_[id];
    for (const auto& e : list.entries)
        if (!e->removed && e->key == key) return;
    list.entries.push_back(std::make_shared<Entry>(Entry{key, std::move(fn), false}));
}

void EventBus::Unregister(int32_t id, const HandlerKey& key) {
    auto it = lists_.find(id);
    if (it == lists_.end()) return;
    for (auto& e : it->second.entries) {
        if (!e->removed && e->key == key) {
            e->removed = true;
            it->second.anyRemoved = true;
            break;
        }
    }
    Prune(it->second);
}

void EventBus::UnregisterOwner(const void* owner) {
    for (auto& [_, list] : lists_) {
        for (auto& e : list.entries)
            if (e->key.owner == owner && !e->removed) {
                e->removed = true;
                list.anyRemoved = true;
            }
        Prune(list);
    }
}

void EventBus::Prune(List& list) {
    // Entries are only erased between deliveries, so indices stay valid while one runs.
    // Most deliveries remove nothing: no walk over the list then.
    if (list.delivering > 0 || !list.anyRemoved) return;
    std::erase_if(list.entries, [](const auto& e) { return e->removed; });
    list.anyRemoved = false;
}

void EventBus::Send(int32_t id, const EventArgs& args) {
    if (observer_) observer_(id, args);
    auto it = lists_.find(id);
    if (it == lists_.end()) return;
    List& list = it->second;
    struct Delivery {
        EventBus& bus;
        List& list;
        Delivery(EventBus& b, List& l) : bus(b), list(l) { ++list.delivering; }
        ~Delivery() {
            --list.delivering;
            bus.Prune(list);
        }
    } delivery(*this, list);
    // The size is read on every pass so that handlers added during the delivery are called too.
    // A plain pointer is enough: no entry is freed while its list delivers, even when the list
    // grows and moves its pointers.
    for (size_t i = 0; i < list.entries.size(); ++i) {
        Entry* entry = list.entries[i].get();
        if (!entry->removed) entry->fn(id, args);
    }
}

size_t EventBus::HandlerCount(int32_t id) const {
    auto it = lists_.find(id);
    if (it == lists_.end()) return 0;
    return size_t(std::count_if(it->second.entries.begin(), it->second.entries.end(),
                                [](const auto& e) { return !e->removed; }));
}

void EventBus::OnComponentDestroyed(Component& component) {
    const void* whole = dynamic_cast<const void*>(&component);
    UnregisterOwner(whole);
    if (whole != static_cast<const void*>(&component)) UnregisterOwner(&component);
}

}  // namespace engine
