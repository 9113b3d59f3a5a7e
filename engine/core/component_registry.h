#pragma once
// Component types by name, with their public tunables settable by name from a template.
// A field missing from the template keeps the default its constructor set.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/field_value.h"

namespace engine {

class ComponentRegistry {
  public:
    using Setter = std::function<bool(Component&, const nlohmann::json&)>;

    template <class T>
    class Entry {
      public:
        explicit Entry(std::map<std::string, Setter, std::less<>>& fields) : fields_(fields) {}
        // The member may belong to a base class of T (shared tunables of a family of components).
        template <class V, class B>
        requires std::is_base_of_v<B, T> Entry& Field(std::string name, V B::*member) {
            fields_[std::move(name)] = [member](Component& c, const nlohmann::json& value) {
                return ReadField(value, static_cast<T&>(c).*member);
            };
            return *this;
        }
        // A tunable behind a getter and a setter, for components that must hear of a change.
        template <class G, class S>
        requires std::is_invocable_v<G, const T&> Entry& Field(std::string name, G get, S set) {
            using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
            fields_[std::move(name)] = [get, set](Component& c, const nlohmann::json& value) {
                T& t = static_cast<T&>(c);
                V v = std::invoke(get, std::as_const(t));
                if (!ReadField(value, v)) return false;
                std::invoke(set, t, v);
                return true;
            };
            return *this;
        }

      private:
        std::map<std::string, Setter, std::less<>>& fields_;
    };

    template <class T>
    Entry<T> Register(std::string typeName) {
        Type& type = types_[typeName];
        type.create = [] { return std::make_unique<T>(); };
        names_[std::type_index(typeid(T))] = typeName;
        return Entry<T>(type.fields);
    }

    bool Has(std::string_view typeName) const { return types_.find(typeName) != types_.end(); }
    // nullptr when the type is unknown.
    std::unique_ptr<Component> Create(std::string_view typeName) const;
    // Sets every member of `fields` but "type" and "enabled"; logs unknown or mistyped fields,
    // naming `source` (the template or scene they came from) when given.
    void SetFields(Component& component, std::string_view typeName, const nlohmann::json& fields,
                   std::string_view source = {}) const;
    // The registered name of a component's dynamic type, or "" when unregistered.
    const std::string& NameOf(const Component& component) const;

  private:
    struct Type {
        std::function<std::unique_ptr<Component>()> create;
        std::map<std::string, Setter, std::less<>> fields;
    };
    std::map<std::string, Type, std::less<>> types_;
    std::unordered_map<std::type_index, std::string> names_;
};

}  // namespace engine
