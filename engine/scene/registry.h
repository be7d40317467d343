#pragma once
// One registry of component types: their names, fields (which scene files set) and
// operations (which scene events, animation events and delayed calls invoke by name).
//
//   registry().add<Car>("Car").field("health", &Car::health).op("Explode", &Car::explode);

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/inline_fn.h"
#include "engine/core/layer.h"
#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace eng {

class Engine;
class SceneEvent;

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Color,
    Rotation,
    Enum,
    LayerMask,
    ObjectRef,
    ComponentRef,
    List,
    Struct,
    Event,
    Asset
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    std::optional<int> valueOf(std::string_view name) const;
    const std::string* nameOf(int value) const;
};

struct StructInfo;
struct TypeInfo;

// What a field holds, with the type-erased access a scene loader needs.
struct FieldType {
    FieldKind kind = FieldKind::Int;
    std::type_index cppType = typeid(void);
    // Asset: copies a value as it stands, where a copy is the same as loading the file again;
    // null where it is not.
    void (*copy)(void* field, const void* from) = nullptr;
    // Enum: the value as an int.
    int (*getEnum)(const void* field) = nullptr;
    void (*setEnum)(void* field, int value) = nullptr;
    // ComponentRef: whether a component fits, and storing it (false when it does not); reading it.
    bool (*setComponent)(void* field, Component* target) = nullptr;
    Component* (*getComponent)(const void* field) = nullptr;
    std::type_index refType = typeid(void);
    // List.
    const FieldType* element = nullptr;
    std::size_t (*listSize)(const void* list) = nullptr;
    void (*listResize)(void* list, std::size_t size) = nullptr;
    void* (*listAt)(void* list, std::size_t index) = nullptr;
    // Asset: a file of the content folder (an audio clip...). The loader checks the file
    // without an engine, before anything is built, and loads it into the engine while
    // building; both give the reason when the file can't be used.
    const char* assetKind = nullptr; // "audio clip"
    std::optional<std::string> (*checkAsset)(const std::filesystem::path& file) = nullptr;
    std::optional<std::string> (*loadAsset)(Engine& engine, const std::filesystem::path& file,
                                            void* field) = nullptr;
    void (*clearAsset)(void* field) = nullptr;

    const EnumInfo* enumInfo() const;     // Enum
    const StructInfo* structInfo() const; // Struct
    const TypeInfo* refTypeInfo() const;  // ComponentRef (may be null for unregistered bases)
    // "float", "list of Vec3", "reference to Car": for error messages.
    std::string describe() const;
};

struct FieldInfo {
    std::string name;
    const FieldType* type;
    InlineFn<void*(void* owner)> access; // owner: the Component* or struct address
};

// Same order as the alternatives of OpArg, so that Float is 3 and float is alternative 3; add to
// both together.
enum class ArgKind { None, Bool, Int, Float, String };
using OpArg = std::variant<std::monostate, bool, int, float, std::string>;
ArgKind argKindOf(const OpArg& arg);
const char* toString(ArgKind kind);

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    InlineFn<void(Component&, const OpArg&)> call;
};

struct StructInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    const FieldInfo* field(std::string_view name) const;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    InlineFn<Component&(Object&)> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    // Searches the base types too.
    const FieldInfo* field(std::string_view name) const;
    const OpInfo* op(std::string_view name) const;
    void forEachField(const std::function<void(const FieldInfo&)>& fn) const;
    bool isA(const TypeInfo& other) const;
};

namespace detail {
template <class M, class = void> struct FieldTraits;
const FieldType* internFieldType(std::unique_ptr<FieldType> type);
// Out of line, so that the hundreds of registrations each cost a call, not a string built in place.
void addField(std::vector<FieldInfo>& fields, std::string_view name, const FieldType* type,
              InlineFn<void*(void*)> access);
void addOp(std::vector<OpInfo>& ops, std::string_view name, ArgKind arg,
           InlineFn<void(Component&, const OpArg&)> call);
} // namespace detail

template <class M> const FieldType* fieldTypeOf() {
    static const FieldType* type = detail::internFieldType(detail::FieldTraits<M>::make());
    return type;
}

template <class S> class StructBuilder {
public:
    explicit StructBuilder(StructInfo& info) : info_(info) {}
    template <class M> StructBuilder& field(std::string_view name, M S::*member) {
        detail::addField(info_.fields, name, fieldTypeOf<M>(),
                         [member](void* self) -> void* { return &(static_cast<S*>(self)->*member); });
        return *this;
    }

private:
    StructInfo& info_;
};

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M, class C> TypeBuilder& field(std::string_view name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        detail::addField(info_.fields, name, fieldTypeOf<M>(), [member](void* self) -> void* {
            return &(static_cast<T*>(static_cast<Component*>(self))->*member);
        });
        return *this;
    }

    template <class R, class C> TypeBuilder& op(std::string_view name, R (C::*fn)()) {
        return addOp(name, ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); });
    }
    template <class R, class C> TypeBuilder& op(std::string_view name, R (C::*fn)(bool)) {
        return addOp(name, ArgKind::Bool,
                     [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<bool>(a)); });
    }
    template <class R, class C> TypeBuilder& op(std::string_view name, R (C::*fn)(int)) {
        return addOp(name, ArgKind::Int,
                     [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<int>(a)); });
    }
    template <class R, class C> TypeBuilder& op(std::string_view name, R (C::*fn)(float)) {
        return addOp(name, ArgKind::Float,
                     [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<float>(a)); });
    }
    template <class R, class C> TypeBuilder& op(std::string_view name, R (C::*fn)(const std::string&)) {
        return addOp(name, ArgKind::String, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(a));
        });
    }
    TypeBuilder& op(std::string_view name, ArgKind arg, void (*fn)(T&, const OpArg&)) {
        return addOp(name, arg, [fn](Component& c, const OpArg& a) { fn(static_cast<T&>(c), a); });
    }

    const TypeInfo& info() const { return info_; }

private:
    TypeBuilder& addOp(std::string_view name, ArgKind arg, InlineFn<void(Component&, const OpArg&)> call) {
        detail::addOp(info_.ops, name, arg, call);
        return *this;
    }
    TypeInfo& info_;
};

class TypeRegistry {
public:
    // Registers T (or returns the builder of its existing entry). `Base` is a registered
    // component type whose fields and operations T inherits.
    template <class T, class Base = void> TypeBuilder<T> add(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        auto key = std::type_index(typeid(T));
        if (auto it = byType_.find(key); it != byType_.end()) return TypeBuilder<T>(*it->second);
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->type = key;
        if constexpr (!std::is_void_v<Base>) info->base = find(std::type_index(typeid(Base)));
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info->create = [](Object& o) -> Component& { return o.addComponent<T>(); };
        TypeInfo& ref = *info;
        types_.push_back(std::move(info));
        byType_[key] = &ref;
        byName_[name] = &ref;
        return TypeBuilder<T>(ref);
    }

    template <class E> void addEnum(std::string name, std::vector<std::pair<std::string, E>> values) {
        auto info = std::make_unique<EnumInfo>();
        info->name = std::move(name);
        for (auto& [n, v] : values)
            info->values.emplace_back(n, static_cast<int>(v));
        enums_[std::type_index(typeid(E))] = std::move(info);
    }

    template <class S> StructBuilder<S> addStruct(std::string name) {
        auto& slot = structs_[std::type_index(typeid(S))];
        if (!slot) {
            slot = std::make_unique<StructInfo>();
            slot->name = std::move(name);
        }
        return StructBuilder<S>(*slot);
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    // The registered entry of this component's own type; null when it has none.
    const TypeInfo* typeOf(const Component& component) const;
    const EnumInfo* findEnum(std::type_index type) const;
    const StructInfo* findStruct(std::type_index type) const;
    std::vector<const TypeInfo*> types() const;

private:
    // Held by unique_ptr so that growing the vector leaves the entries in place; base, byType_,
    // byName_ and the builders keep raw pointers or references to them.
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enums_;
    std::unordered_map<std::type_index, std::unique_ptr<StructInfo>> structs_;
};

// The process-wide registry (types are program facts, like the C++ types themselves).
TypeRegistry& registry();

// Calls a registered operation on a component by name; logs and returns false when the
// operation is unknown or the argument does not fit.
bool invokeOperation(Component& target, std::string_view operation, const OpArg& argument = {});

// ---- field traits ----------------------------------------------------------

namespace detail {

template <class M> void copyField(void* field, const void* from) {
    *static_cast<M*>(field) = *static_cast<const M*>(from);
}

template <FieldKind K> struct SimpleTraits {
    template <class M> static std::unique_ptr<FieldType> makeFor() {
        auto t = std::make_unique<FieldType>();
        t->kind = K;
        t->cppType = typeid(M);
        return t;
    }
};

#define ENG_SIMPLE_FIELD(CppType, Kind)                                                                      \
    template <> struct FieldTraits<CppType> {                                                                \
        static std::unique_ptr<FieldType> make() {                                                           \
            return SimpleTraits<FieldKind::Kind>::makeFor<CppType>();                                        \
        }                                                                                                    \
    };
// These full specialisations win over the partial ones below. Without its line, std::string, being
// a class, would be taken for a struct of fields.
ENG_SIMPLE_FIELD(bool, Bool)
ENG_SIMPLE_FIELD(int, Int)
ENG_SIMPLE_FIELD(float, Float)
ENG_SIMPLE_FIELD(std::string, String)
ENG_SIMPLE_FIELD(Vec2, Vec2)
ENG_SIMPLE_FIELD(Vec3, Vec3)
ENG_SIMPLE_FIELD(Color, Color)
ENG_SIMPLE_FIELD(Quat, Rotation)
ENG_SIMPLE_FIELD(LayerMask, LayerMask)
ENG_SIMPLE_FIELD(Ref<Object>, ObjectRef)
#undef ENG_SIMPLE_FIELD

template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::unique_ptr<FieldType> make() {
        auto t = std::make_unique<FieldType>();
        t->kind = FieldKind::Enum;
        t->cppType = typeid(E);
        t->getEnum = [](const void* f) { return static_cast<int>(*static_cast<const E*>(f)); };
        t->setEnum = [](void* f, int v) { *static_cast<E*>(f) = static_cast<E>(v); };
        return t;
    }
};

template <class T> struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static std::unique_ptr<FieldType> make() {
        auto t = std::make_unique<FieldType>();
        t->kind = FieldKind::ComponentRef;
        t->cppType = typeid(Ref<T>);
        t->refType = typeid(T);
        t->getComponent = [](const void* f) -> Component* { return static_cast<const Ref<T>*>(f)->get(); };
        t->setComponent = [](void* f, Component* c) {
            T* typed = c ? dynamic_cast<T*>(c) : nullptr;
            if (c && !typed) return false;
            *static_cast<Ref<T>*>(f) = Ref<T>(typed);
            return true;
        };
        return t;
    }
};

template <class E> struct FieldTraits<std::vector<E>> {
    static std::unique_ptr<FieldType> make() {
        auto t = std::make_unique<FieldType>();
        t->kind = FieldKind::List;
        t->cppType = typeid(std::vector<E>);
        t->element = fieldTypeOf<E>();
        t->listSize = [](const void* l) { return static_cast<const std::vector<E>*>(l)->size(); };
        t->listResize = [](void* l, std::size_t n) { static_cast<std::vector<E>*>(l)->resize(n); };
        // std::vector<bool> cannot be used here: its operator[] returns a proxy, not an element
        // with an address.
        t->listAt = [](void* l, std::size_t i) -> void* { return &(*static_cast<std::vector<E>*>(l))[i]; };
        return t;
    }
};

template <class X> struct IsRefOrList : std::false_type {};
template <class X> struct IsRefOrList<Ref<X>> : std::true_type {};
template <class X> struct IsRefOrList<std::vector<X>> : std::true_type {};

// Any other class is a registered struct of fields.
template <class S> struct FieldTraits<S, std::enable_if_t<std::is_class_v<S> && !IsRefOrList<S>::value>> {
    static std::unique_ptr<FieldType> make() {
        auto t = std::make_unique<FieldType>();
        t->kind = FieldKind::Struct;
        // The key under which addStruct files the field list. Nothing here checks that S was
        // registered, so a missing entry shows at run time, not in the build.
        t->cppType = typeid(S);
        return t;
    }
};

} // namespace detail
} // namespace eng
