/*
 * Looks up component types, enums and structs by name or C++ type, and runs a component's
 * operation by name. Field types carry only a type index and ask the one shared registry for the
 * description when it is needed. Lookups that find nothing return null or an empty optional, while
 * invokeOperation logs its failures.
 */
#include "engine/scene/registry.h"

#include "engine/core/log.h"

namespace eng {

TypeRegistry& registry() {
    // Built on the first call, so code that runs during static initialisation can already use it.
    static TypeRegistry r;
    return r;
}

namespace detail {
const FieldType* internFieldType(std::unique_ptr<FieldType> type) {
    // Owns each field type until the program ends. The vector holds pointers, so those handed out
    // survive its growth. Equal types are not merged: compare contents, not addresses.
    static std::vector<std::unique_ptr<FieldType>> all;
    all.push_back(std::move(type));
    return all.back().get();
}
void addField(std::vector<FieldInfo>& fields, std::string_view name, const FieldType* type,
              InlineFn<void*(void*)> access) {
    fields.push_back({std::string(name), type, access});
}

void addOp(std::vector<OpInfo>& ops, std::string_view name, ArgKind arg,
           InlineFn<void(Component&, const OpArg&)> call) {
    ops.push_back({std::string(name), arg, call});
}
} // namespace detail

std::optional<int> EnumInfo::valueOf(std::string_view n) const {
    for (auto& [name, v] : values)
        if (name == n) return v;
    return std::nullopt;
}

// When two names share a value, the one listed first is returned.
const std::string* EnumInfo::nameOf(int value) const {
    for (auto& [name, v] : values)
        if (v == value) return &name;
    return nullptr;
}

const EnumInfo* FieldType::enumInfo() const {
    return registry().findEnum(cppType);
}
const StructInfo* FieldType::structInfo() const {
    return registry().findStruct(cppType);
}
const TypeInfo* FieldType::refTypeInfo() const {
    return registry().find(refType);
}

std::string FieldType::describe() const {
    switch (kind) {
    case FieldKind::Bool:
        return "bool";
    case FieldKind::Int:
        return "int";
    case FieldKind::Float:
        return "float";
    case FieldKind::String:
        return "text";
    case FieldKind::Vec2:
        return "Vec2";
    case FieldKind::Vec3:
        return "Vec3";
    case FieldKind::Color:
        return "colour";
    case FieldKind::Rotation:
        return "rotation";
    case FieldKind::LayerMask:
        return "layer mask";
    case FieldKind::ObjectRef:
        return "reference to an object";
    case FieldKind::Event:
        return "scene event";
    case FieldKind::Asset:
        return assetKind ? assetKind : "asset";
    case FieldKind::Enum: {
        const EnumInfo* e = enumInfo();
        return "enum " + (e ? e->name : std::string("?"));
    }
    case FieldKind::ComponentRef: {
        const TypeInfo* t = refTypeInfo();
        return "reference to " + (t ? t->name : std::string("a component"));
    }
    case FieldKind::List:
        // Recurses through the element type, so nested lists read "list of list of int".
        return "list of " + element->describe();
    case FieldKind::Struct: {
        const StructInfo* s = structInfo();
        return s ? s->name : std::string("struct");
    }
    }
    return "?";
}

ArgKind argKindOf(const OpArg& arg) {
    // Relies on ArgKind listing its values in the same order as the alternatives of OpArg; change
    // both together.
    return static_cast<ArgKind>(arg.index());
}

const char* toString(ArgKind kind) {
    switch (kind) {
    case ArgKind::None:
        return "no argument";
    case ArgKind::Bool:
        return "bool";
    case ArgKind::Int:
        return "int";
    case ArgKind::Float:
        return "float";
    case ArgKind::String:
        return "text";
    }
    return "?";
}

const FieldInfo* StructInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    // Searches from the derived type up, so a field declared again there hides the base's field of
    // that name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& o : t->ops)
            if (o.name == n) return &o;
    return nullptr;
}

void TypeInfo::forEachField(const std::function<void(const FieldInfo&)>& fn) const {
    // Base fields come first, the reverse of the search order in field(); a name declared at both
    // levels is visited twice.
    if (base) base->forEachField(fn);
    for (auto& f : fields)
        fn(f);
}

bool TypeInfo::isA(const TypeInfo& other) const {
    // Compares addresses, so a description matches only itself, not an equal copy. A type counts
    // as its own kind.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::typeOf(const Component& component) const {
    // typeid on the reference gives the object's runtime class. The match is exact: an
    // unregistered subclass of a registered type yields null, not its base.
    return find(std::type_index(typeid(component)));
}

const EnumInfo* TypeRegistry::findEnum(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : it->second.get();
}

const StructInfo* TypeRegistry::findStruct(std::type_index type) const {
    auto it = structs_.find(type);
    return it == structs_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::types() const {
    std::vector<const TypeInfo*> out;
    for (auto& t : types_)
        out.push_back(t.get());
    return out;
}

bool invokeOperation(Component& target, std::string_view operation, const OpArg& argument) {
    const TypeInfo* type = registry().typeOf(target);
    const OpInfo* op = type ? type->op(operation) : nullptr;
    if (!op) {
        log::error("no operation '" + std::string(operation) + "' on " +
                   (type ? type->name : "an unregistered type") + " of '" + target.object().name() + "'");
        return false;
    }
    // Kinds must match exactly, with no conversion: an int given to an operation that takes a
    // float is refused.
    if (op->arg != argKindOf(argument)) {
        log::error("operation '" + std::string(operation) + "' of " + type->name + " takes " +
                   toString(op->arg) + ", was given " + toString(argKindOf(argument)));
        return false;
    }
    try {
        op->call(target, argument);
    } catch (const std::exception& e) {
        log::error("operation '" + std::string(operation) + "' of " + type->name + " failed: " + e.what());
    }
    // True means the operation was found and called, even if it threw a standard exception, which
    // is logged and goes no further. False means it was never called.
    return true;
}

} // namespace eng
