#pragma once
// A scene loader can fill a registered type only if every struct and enum its fields reach
// is registered too. Walks the fields and reports what a loader could not describe.

#include <set>
#include <string>
#include <vector>

#include "engine/scene/registry.h"

namespace test {

inline void walkFieldType(const eng::FieldType& type, const std::string& at,
                          std::vector<std::string>& missing, std::set<const eng::StructInfo*>& seen) {
    using eng::FieldKind;
    if (type.kind == FieldKind::List) return walkFieldType(*type.element, at + "[]", missing, seen);
    if (type.kind == FieldKind::Enum && !type.enumInfo()) missing.push_back(at + ": unregistered enum");
    if (type.kind == FieldKind::Struct) {
        const eng::StructInfo* s = type.structInfo();
        if (!s) return missing.push_back(at + ": unregistered struct");
        if (!seen.insert(s).second) return;
        for (auto& f : s->fields)
            walkFieldType(*f.type, at + "." + f.name, missing, seen);
    }
}

// Every unregistered struct or enum reachable from the type's fields; empty when complete.
inline std::vector<std::string> unregisteredParts(const std::string& typeName) {
    std::vector<std::string> missing;
    const eng::TypeInfo* t = eng::registry().find(typeName);
    if (!t) return {typeName + ": not registered"};
    std::set<const eng::StructInfo*> seen;
    t->forEachField(
        [&](const eng::FieldInfo& f) { walkFieldType(*f.type, typeName + "." + f.name, missing, seen); });
    return missing;
}

} // namespace test
