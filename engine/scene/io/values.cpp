// Field values: one walker checks them (Apply = false) and, once the whole file has
// passed, writes them into the built components (Apply = true). Sharing the walker
// keeps the two passes from ever disagreeing about what a value means.

#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/scene/event.h"
#include "engine/scene/io/json_text.h"
#include "engine/scene/io/loader.h"

namespace eng::sceneio {

// "Type.field[2].price" for error texts, built only when one is needed.
struct Label {
    // The labels form a chain through the stack frames of the walkers: each level keeps a pointer
    // to the label it was called with. A child must therefore not outlive its caller's label,
    // which holds as long as labels are only passed down by reference.
    const Label* parent = nullptr;
    std::string_view name;
    long index = -1;
    // Recurses to the root first, so the text is put together from the outside in. A root named
    // "Shop", then key "items", then index 2, then key "price" gives "Shop.items[2].price". An
    // index of 0 or more wins over the name, which list items leave empty.
    std::string str() const {
        std::string s = parent ? parent->str() : std::string();
        if (index >= 0) {
            s += '[';
            s += std::to_string(index);
            s += ']';
        } else {
            if (!s.empty()) s += '.';
            s += name;
        }
        return s;
    }
};

// The node and the context can belong to different places: an override lands in a copied object
// but was written elsewhere. Faults are reported against the node, while mapDecl resolves
// references from the context, so swapping the two would point references at the wrong copy.
struct Where {
    int node;    // the object whose component holds the value
    int context; // the expansion the value was written in
    int depth;
};

// A reference as written: "#id/Child/Grandchild" or {"ref": "id/Child", "component": "Type"}.
// Its parts are views into the parsed file, which outlives every check and build; the
// text as written is put together only for a fault.
struct Loader::RefText {
    // Set for a JSON null; id, path and component are then left empty. Callers test this before
    // locate, which needs a non-empty id.
    bool null = false;
    bool slash = false; // "#id/" keeps its slash in the text
    std::string_view id;
    std::string_view path;
    // Only the object form can fill this. locate does not look at it, so each caller has to apply
    // or refuse it itself.
    std::optional<std::string_view> component;
    // The text starts with "#" in either form, so {"ref": "door"} shows up in a fault as '#door'.
    std::string text() const {
        std::string s = "#";
        s += id;
        if (slash) {
            s += '/';
            s += path;
        }
        return s;
    }
};

namespace {

// An unchecked cast: T has to be the exact type the field's kind stands for, and p must not be
// null, which is why its uses in the walkers sit under Apply.
template <class T> T& as(void* p) {
    return *static_cast<T*>(p);
}

// Takes a hex text or an array of 3 or 4 numbers from 0 to 1. Alpha starts at 1, so [0.5, 0, 0]
// becomes Color{0.5, 0, 0, 1}. Anything else gives nullopt and the caller words the fault.
std::optional<Color> readColor(const Json& v) {
    if (v.is_string()) return parseHexColor(v.get_ref<const std::string&>());
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return std::nullopt;
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < v.size(); ++i) {
        auto f = readFloat(v[i]);
        if (!f || *f < 0 || *f > 1) return std::nullopt;
        c[i] = *f;
    }
    return Color{c[0], c[1], c[2], c[3]};
}

std::string enumChoices(const EnumInfo& e) {
    std::string s;
    for (auto& [name, value] : e.values)
        s += (s.empty() ? "" : ", ") + name;
    return s;
}

} // namespace

// Walks one block of written fields for one component. A component can have several such blocks,
// and each brings its own context, so the context is taken from the source and not from the node.
// Fields the block does not mention are left as they are, which lets a later block override an
// earlier one field by field.
template <bool Apply> void Loader::setFields(int node, ExpComp& comp, const FieldSource& source) {
    Label typeLabel{nullptr, comp.type->name};
    for (auto it = source.fields->begin(); it != source.fields->end(); ++it) {
        const std::string& key = it.key();
        if (isCommentKey(key)) continue;
        const FieldInfo* field = comp.type->field(key);
        // fail leaves by throwing a Fault and does not return; the lines after each test here and
        // below rely on that when they dereference what was just tested.
        if (!field) fail(node, comp.type->name + "." + key + ": unknown field");
        Label label{&typeLabel, key};
        // The check pass has no component to write to, since built is only filled in by build().
        // It hands down a null destination instead.
        void* dst = Apply ? field->access(static_cast<void*>(comp.built)) : nullptr;
        walk<Apply>(it.value(), *field->type, dst, label, Where{node, source.context, 0});
    }
}

// Dispatches on the kind of the field, and calls itself for list elements and struct fields. With
// Apply = false dst is null all the way down, so any new write must stay inside an if constexpr
// (Apply), while the tests must stay outside it to run in both passes.
template <bool Apply>
void Loader::walk(const Json& v, const FieldType& t, void* dst, const Label& label, const Where& w) {
    // Bounds the recursion. A top-level field has depth 0 and each list or struct level adds 1; a
    // value exactly at kMaxValueDepth is still accepted.
    if (w.depth > kMaxValueDepth) fail(w.node, label.str() + ": value nested too deeply");
    auto expected = [&](const std::string& what) {
        fail(w.node, label.str() + ": expected " + what + ", got " + describeJson(v));
    };
    switch (t.kind) {
    case FieldKind::Bool:
        if (!v.is_boolean()) expected("bool");
        if constexpr (Apply) as<bool>(dst) = v.get<bool>();
        break;
    case FieldKind::Int: {
        auto i = readInt(v);
        if (!i) expected("int");
        if constexpr (Apply) as<int>(dst) = *i;
        break;
    }
    case FieldKind::Float: {
        auto f = readFloat(v);
        if (!f) expected("float");
        if constexpr (Apply) as<float>(dst) = *f;
        break;
    }
    case FieldKind::String:
        if (!v.is_string()) expected("text");
        if constexpr (Apply) as<std::string>(dst) = v.get<std::string>();
        break;
    case FieldKind::Vec2: {
        Vec2 out;
        if (!readVector<2>(v, out)) expected("Vec2 [x, y]");
        if constexpr (Apply) as<Vec2>(dst) = out;
        break;
    }
    case FieldKind::Vec3: {
        Vec3 out;
        if (!readVector<3>(v, out)) expected("Vec3 [x, y, z]");
        if constexpr (Apply) as<Vec3>(dst) = out;
        break;
    }
    case FieldKind::Rotation: {
        Vec3 euler;
        if (!readVector<3>(v, euler)) expected("rotation [x, y, z] in degrees");
        // The file holds Euler angles in degrees but the component stores a quaternion, so the
        // conversion happens on the way in and the destination is a Quat.
        if constexpr (Apply) as<Quat>(dst) = fromEuler(euler);
        break;
    }
    case FieldKind::Color: {
        auto c = readColor(v);
        if (!c) expected("colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1");
        if constexpr (Apply) as<Color>(dst) = *c;
        break;
    }
    case FieldKind::Enum: {
        // The C++ enum type is not known here, so the value is found by name as an int and stored
        // through the field type's own setter instead of a cast.
        const EnumInfo* e = t.enumInfo();
        if (!e) fail(w.node, label.str() + ": the field's enum type is not registered");
        std::optional<int> value;
        // A value that is not text leaves the optional empty, so a bare number is refused with the
        // same list of choices as an unknown name.
        if (v.is_string()) value = e->valueOf(v.get_ref<const std::string&>());
        if (!value) expected(e->name + " (one of " + enumChoices(*e) + ")");
        if constexpr (Apply) t.setEnum(dst, *value);
        break;
    }
    case FieldKind::LayerMask: {
        LayerMask mask;
        // "Everything" has this meaning only as a bare text. Inside a list it is looked up like
        // any other layer name.
        if (v.is_string() && v.get_ref<const std::string&>() == "Everything") {
            mask = LayerMask::all();
        } else {
            if (!v.is_array()) expected("layer mask (a list of layer names, or \"Everything\")");
            for (const Json& name : v) {
                if (!name.is_string()) expected("layer mask (a list of layer names, or \"Everything\")");
                auto layer = settings_.layers.find(name.get_ref<const std::string&>());
                if (!layer) fail(w.node, label.str() + ": unknown layer '" + name.get<std::string>() + "'");
                mask = mask | LayerMask::of(*layer);
            }
        }
        if constexpr (Apply) as<LayerMask>(dst) = mask;
        break;
    }
    case FieldKind::ObjectRef: {
        RefText written = parseRef(v, label, w, &t);
        Ref<Object> ref;
        if (!written.null) {
            Target target = locate(written, label, w);
            // Refuses both ways of naming a component: an id that belongs to one, and a
            // "component" key beside an object's id. locate ignores the key, so without the second
            // test it would be dropped silently.
            if (target.comp >= 0 || written.component)
                fail(w.node, label.str() + ": reference '" + written.text() +
                                 "' names a component; this field takes an object");
            // Needs the target object to exist already, which build() ensures by creating all
            // objects before it sets any field. A null reference skips this and writes an empty
            // Ref.
            if constexpr (Apply) ref = Ref<Object>(nodes_[static_cast<std::size_t>(target.node)].built);
        }
        if constexpr (Apply) as<Ref<Object>>(dst) = ref;
        break;
    }
    case FieldKind::ComponentRef: {
        RefText written = parseRef(v, label, w, &t);
        Component* target = nullptr;
        if (!written.null) {
            // componentFor does the checking for both passes. In the check pass nothing uses the
            // pointer read below, as the objects are not built yet.
            Target found = componentFor(written, t, label, w);
            target = nodes_[static_cast<std::size_t>(found.node)]
                         .comps[static_cast<std::size_t>(found.comp)]
                         .built;
        }
        if constexpr (Apply) {
            // Only a field whose type the registry does not know can refuse here.
            if (!t.setComponent(dst, target))
                fail(w.node,
                     label.str() + ": reference '" + written.text() + "' does not fit a " + t.describe());
        }
        break;
    }
    case FieldKind::List: {
        if (!v.is_array()) expected(t.describe());
        if constexpr (Apply) {
            // Shrinking to 0 first matters for lists of structs, because a struct keeps the fields
            // the text leaves out. If the template has [{"name": "a", "price": 5}] and the
            // override [{"name": "b"}], a reused element would keep the price 5; a new one starts
            // from its default.
            t.listResize(dst, 0); // a list in an override replaces the template's whole list
            t.listResize(dst, v.size());
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            Label item{&label, {}, static_cast<long>(i)};
            walk<Apply>(v[i], *t.element, Apply ? t.listAt(dst, i) : nullptr, item,
                        Where{w.node, w.context, w.depth + 1});
        }
        break;
    }
    case FieldKind::Struct: {
        const StructInfo* s = t.structInfo();
        if (!s) fail(w.node, label.str() + ": the field's struct type is not registered");
        if (!v.is_object()) expected(s->name + " (an object of fields)");
        // Fields left out keep their value: a struct in an override changes only what it names.
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (isCommentKey(it.key())) continue;
            const FieldInfo* f = s->field(it.key());
            if (!f) fail(w.node, label.str() + "." + it.key() + ": unknown field");
            Label sub{&label, it.key()};
            // access turns the address of the enclosing struct into that of the field, so nested
            // structs need no offsets of their own here. In the check pass there is no address to
            // turn and null is passed on.
            walk<Apply>(it.value(), *f->type, Apply ? f->access(dst) : nullptr, sub,
                        Where{w.node, w.context, w.depth + 1});
        }
        break;
    }
    case FieldKind::Event:
        walkEvent<Apply>(v, dst, label, w);
        break;
    case FieldKind::Asset: {
        // Null is a valid value and means no asset. It has to be handled before the text test
        // below, which would refuse it.
        if (v.is_null()) {
            if constexpr (Apply) t.clearAsset(dst);
            break;
        }
        if (!v.is_string() || v.get_ref<const std::string&>().empty())
            expected(t.describe() + " (a file path inside the content folder, or null)");
        const std::string& written = v.get_ref<const std::string&>();
        const std::filesystem::path relative(written);
        bool inside = relative.is_relative() && !relative.has_root_name();
        // One ".." part anywhere refuses the path: "a/../b" is refused although it would end up in
        // the folder again. The test reads the written text and does not consult the disk.
        for (const auto& part : relative)
            inside = inside && part != "..";
        if (!inside)
            fail(w.node, label.str() + ": '" + written + "' is not a path inside the content folder");
        // The two passes differ below: checkAsset needs only the path, while loadAsset also needs
        // the engine, reached through building_, which is set when build() starts. Both report a
        // problem as a text and success as an empty optional.
        const std::filesystem::path file = settings_.contentFolder / relative;
        // A file that goes between the check and the build still fails the load as a whole:
        // a build that throws is discarded.
        auto error = Apply ? t.loadAsset(building_->engine(), file, dst) : t.checkAsset(file);
        if (error) fail(w.node, label.str() + ": " + *error);
        break;
    }
    }
}

// Turns each written call into one component, one operation and one argument of the right kind.
// All calls are resolved against w.context like plain references, so a call written in a template
// reaches the objects of the copy it belongs to.
template <bool Apply> void Loader::walkEvent(const Json& v, void* dst, const Label& label, const Where& w) {
    if (!v.is_array())
        fail(w.node, label.str() + ": expected scene event (a list of calls), got " + describeJson(v));
    // Drops the calls the component already has, so an event in an override replaces the
    // template's calls and an empty list removes them.
    if constexpr (Apply) as<SceneEvent>(dst).calls.clear();
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Json& call = v[i];
        Label item{&label, {}, static_cast<long>(i)};
        auto failCall = [&](const std::string& msg) { fail(w.node, item.str() + ": " + msg); };
        if (!call.is_object())
            failCall("expected a call {\"target\", \"operation\", \"argument\"}, got " + describeJson(call));
        const Json* target = nullptr;
        const Json* operation = nullptr;
        const Json* argument = nullptr;
        for (auto it = call.begin(); it != call.end(); ++it) {
            if (is(it.key(), "target")) {
                target = &it.value();
            } else if (is(it.key(), "operation")) {
                operation = &it.value();
            } else if (is(it.key(), "argument")) {
                argument = &it.value();
            } else if (!isCommentKey(it.key())) {
                failCall("unknown key '" + it.key() + "'");
            }
        }
        if (!operation || !operation->is_string()) failCall("a call needs an \"operation\" name");
        if (!target) failCall("a call needs a \"target\"");
        const std::string& op = operation->get_ref<const std::string&>();
        Label targetLabel{&item, "target"};
        // Without a field type parseRef words its fault in general terms, since a target may be an
        // object or a component.
        RefText written = parseRef(*target, targetLabel, w, nullptr);
        if (written.null) failCall("a call needs a \"target\"");
        Target found = locate(written, targetLabel, w);
        const ExpNode& node = nodes_[static_cast<std::size_t>(found.node)];

        // SetActive acts on the object itself, so it applies only when the target names no
        // component. It is tested before the search below; a component with an operation of that
        // name is reached by targeting the component.
        if (found.comp < 0 && !written.component && op == "SetActive") {
            if (!argument || !argument->is_boolean())
                failCall("SetActive needs a bool \"argument\", got " +
                         (argument ? describeJson(*argument) : "none"));
            if constexpr (Apply) as<SceneEvent>(dst).addSetActive(*node.built, argument->get<bool>());
            continue;
        }
        if (found.comp < 0) {
            // An object target: the one component that has the operation (or the named type).
            const TypeInfo* named = nullptr;
            if (written.component) {
                named = registry().find(*written.component);
                if (!named) failCall("unknown component type '" + std::string(*written.component) + "'");
            }
            int count = 0;
            for (std::size_t k = 0; k < node.comps.size(); ++k) {
                const TypeInfo* type = node.comps[k].type;
                // With a named type this counts the components of that type or one derived from
                // it, whether or not they have the operation. Without one it counts those that do
                // have it. Two doors with "Open" on one object give a count of 2 and are refused
                // instead of picking one.
                if (named ? type->isA(*named) : type->op(op) != nullptr) {
                    found.comp = static_cast<int>(k);
                    ++count;
                }
            }
            if (count == 0)
                failCall("'" + written.text() + "' (" + nodePath(found.node) + ") has no " +
                         (named ? named->name : "component with the operation '" + op + "'"));
            if (count > 1)
                failCall(
                    "'" + written.text() + "' (" + nodePath(found.node) + ") has " + std::to_string(count) +
                    " " +
                    (named ? named->name + " components" : "components with the operation '" + op + "'") +
                    "; give the one meant an id and target it");
        }
        const ExpComp& comp = node.comps[static_cast<std::size_t>(found.comp)];
        const OpInfo* info = comp.type->op(op);
        // Can fail only for a component found by its id or by a named type; one found by its
        // operation is known to have it.
        if (!info) failCall(comp.type->name + " has no operation '" + op + "'");
        OpArg arg;
        // Covers a missing argument as well as one of the wrong kind. It throws through failCall,
        // so the cases below can go on to read the value.
        auto wrongArg = [&] {
            failCall("operation '" + op + "' of " + comp.type->name + " takes " + toString(info->arg) +
                     ", got " + (argument ? describeJson(*argument) : "none"));
        };
        switch (info->arg) {
        case ArgKind::None:
            // An operation without an argument refuses the key altogether, even when its value is
            // null, because the pointer tells only whether the key was written.
            if (argument) wrongArg();
            break;
        case ArgKind::Bool:
            if (!argument || !argument->is_boolean()) wrongArg();
            arg = argument->get<bool>();
            break;
        case ArgKind::Int: {
            auto n = argument ? readInt(*argument) : std::nullopt;
            if (!n) wrongArg();
            arg = *n;
            break;
        }
        case ArgKind::Float: {
            auto f = argument ? readFloat(*argument) : std::nullopt;
            if (!f) wrongArg();
            arg = *f;
            break;
        }
        case ArgKind::String:
            if (!argument || !argument->is_string()) wrongArg();
            arg = argument->get<std::string>();
            break;
        }
        if constexpr (Apply) as<SceneEvent>(dst).add(*comp.built, op, std::move(arg));
    }
}

// Splits the written form without looking anything up. "#door/Hinge/Pin" gives id "door" and path
// "Hinge/Pin"; "#door/" gives an empty path with slash set. The type is used only to word a fault
// and may be null.
Loader::RefText Loader::parseRef(const Json& v, const Label& label, const Where& w,
                                 const FieldType* type) const {
    RefText written;
    std::string_view ref;
    if (v.is_null()) {
        written.null = true;
        return written;
    }
    if (v.is_string() && !v.get_ref<const std::string&>().empty() &&
        v.get_ref<const std::string&>()[0] == '#') {
        ref = std::string_view(v.get_ref<const std::string&>()).substr(1);
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (is(it.key(), "ref") && it.value().is_string()) {
                ref = it.value().get_ref<const std::string&>();
                // The "#" is optional in the object form, so "door" and "#door" mean the same
                // there. As a bare text it is required.
                if (!ref.empty() && ref[0] == '#') ref.remove_prefix(1);
            } else if (is(it.key(), "component") && it.value().is_string()) {
                written.component = std::string_view(it.value().get_ref<const std::string&>());
            } else if (!isCommentKey(it.key())) {
                // A "ref" or "component" whose value is not text also ends up here, as the tests
                // above want both the key and a text.
                fail(w.node, label.str() + ": a reference takes \"ref\" and \"component\" (texts), not '" +
                                 it.key() + "'");
            }
        }
        if (ref.empty()) fail(w.node, label.str() + ": a reference needs a \"ref\" id");
    } else {
        const std::string expected = type ? type->describe() : "reference to an object or a component";
        fail(w.node, label.str() + ": expected " + expected + " (\"#id\", {\"ref\": \"id\"} or null), got " +
                         describeJson(v));
    }
    auto slash = ref.find('/');
    // With no slash, find returns npos and substr takes the whole rest as the id.
    written.id = ref.substr(0, slash);
    if (slash != std::string_view::npos) {
        written.slash = true;
        written.path = ref.substr(slash + 1);
    }
    // Catches "#" on its own and forms such as "#/Hinge", where a path has no object to start
    // from.
    if (written.id.empty()) fail(w.node, label.str() + ": reference '" + written.text() + "' names no id");
    return written;
}

// Maps a declaration in the file to a node. The walk goes from the innermost expansion outwards,
// so the nearest unfolding of the owning template wins. Each expansion has a run of entries in
// copies_, one per declaration: with x.copies = 40 and d.local = 3 the node is copies_[43].
int Loader::mapDecl(const DeclNode& d, int context) const {
    // Written inside a template, a reference to that template's own objects means the copy
    // in this unfolding of it; anything else means the original, as when cloning.
    for (int e = context; e >= 0; e = expansions_[static_cast<std::size_t>(e)].parent) {
        const Expansion& x = expansions_[static_cast<std::size_t>(e)];
        if (x.tmpl == d.owner) return copies_[static_cast<std::size_t>(x.copies + d.local)];
    }
    return copyOf(d.owner->prototype, d.local);
}

// Goes from id to declaration, from there to the node for this context, and then down the path if
// there is one. A comp of -1 in the result means the reference names an object; callers branch on
// that.
Target Loader::locate(const RefText& written, const Label& label, const Where& w) const {
    auto it = ids_.find(written.id);
    if (it == ids_.end()) fail(w.node, label.str() + ": reference '" + written.text() + "' names nothing");
    const IdEntry& entry = it->second;
    int node = mapDecl(*entry.node, w.context);
    if (entry.comp) {
        if (!written.path.empty())
            fail(w.node, label.str() + ": reference '" + written.text() + "': '" + std::string(written.id) +
                             "' is a component, which has no children");
        const ExpNode& n = nodes_[static_cast<std::size_t>(node)];
        // Matches by the declaration a component came from, not by its type, so the right one is
        // found even when the object has several of the same type.
        for (std::size_t k = 0; k < n.comps.size(); ++k)
            if (n.comps[k].origin == entry.comp) return {node, static_cast<int>(k)};
        fail(w.node, label.str() + ": reference '" + written.text() + "' names nothing"); // not reached
    }
    // An empty path, as in "#door/", stands for the object itself.
    if (!written.path.empty()) {
        int found = findPath(node, written.path);
        if (found < 0)
            fail(w.node, label.str() + ": reference '" + written.text() + "': " + nodePath(node) +
                             " has no object '" + std::string(written.path) + "'");
        node = found;
    }
    return {node, -1};
}

// Narrows a reference to exactly one component that fits the field. An id of a component is only
// tested for its type; an object is searched, and none or more than one match is a fault, so the
// order of components never decides.
Target Loader::componentFor(const RefText& written, const FieldType& t, const Label& label,
                            const Where& w) const {
    Target found = locate(written, label, w);
    const TypeInfo* want = t.refTypeInfo(); // null for an unregistered base such as Component
    const TypeInfo* named = nullptr;
    if (written.component) {
        named = registry().find(*written.component);
        if (!named)
            fail(w.node, label.str() + ": unknown component type '" + std::string(*written.component) + "'");
        // Tested before the object is searched, so a type that could never fit the field is
        // reported as such and not as missing.
        if (want && !named->isA(*want))
            fail(w.node, label.str() + ": reference '" + written.text() + "': a " + named->name +
                             " does not fit a " + t.describe());
    }
    const ExpNode& node = nodes_[static_cast<std::size_t>(found.node)];
    if (found.comp >= 0) {
        const TypeInfo* type = node.comps[static_cast<std::size_t>(found.comp)].type;
        const TypeInfo* need = named ? named : want;
        if (need && !type->isA(*need))
            fail(w.node, label.str() + ": reference '" + written.text() + "' is a " + type->name +
                             ", expected " + (named ? "a " + named->name : t.describe()));
        return found;
    }
    // A named type replaces the field's own, which is enough because it was shown to derive from
    // it above. With neither, every component counts and the reference works only for an object
    // that has exactly one.
    const TypeInfo* need = named ? named : want;
    int count = 0;
    for (std::size_t k = 0; k < node.comps.size(); ++k)
        if (!need || node.comps[k].type->isA(*need)) {
            if (count == 0) found.comp = static_cast<int>(k);
            ++count;
        }
    std::string what = need ? need->name : std::string("component");
    if (count == 0)
        fail(w.node, label.str() + ": reference '" + written.text() + "': " + nodePath(found.node) +
                         " has no " + what);
    if (count > 1)
        fail(w.node, label.str() + ": reference '" + written.text() + "': " + nodePath(found.node) + " has " +
                         std::to_string(count) + (need ? " " + need->name : std::string()) +
                         " components; give the one meant an id and write \"#id\"");
    return found;
}

// Tries the short pass first and falls back to the full one. With renames_ set the short pass is
// skipped, since a path that holds in the template may then fail in a copy.
void Loader::check() {
    // A copy of a template holds the values the template's own text gives it, and the
    // template itself is checked; the copy's references find the same objects and
    // components in the copy, unless an override renames one (paths go by name). So
    // only what an instance adds needs checking again. A fault found that way is
    // looked for once more in full, so that the one reported is the first in the file.
    if (!renames_) {
        try {
            checkSources(true);
            return;
        } catch (const Fault&) {
        }
    }
    // The full pass covers everything the short one does, so a fault swallowed above is thrown
    // again here, this time to the caller.
    checkSources(false);
}

// Runs setFields without writing, in node order, which decides the fault that is reported first.
void Loader::checkSources(bool skipCopies) {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        for (ExpComp& comp : nodes_[i].comps)
            forEachSource(comp, [&](const FieldSource& source) {
                // Values written inside a template are in the context of one of its
                // unfoldings; any but the template's own (which has no parent) is a copy.
                if (skipCopies && expansions_[static_cast<std::size_t>(source.context)].parent >= 0) return;
                setFields<false>(static_cast<int>(i), comp, source);
            });
}

namespace {
// Most objects are not turned: their rotation is worked out once, to the same bits.
Quat rotationOf(Vec3 euler) {
    static const Quat unturned = fromEuler(Vec3(0));
    static const Vec3 zero(0);
    // Compares bits, not values: -0.0 equals 0 as a float but has other bits, so it takes the long
    // way and the result stays exactly what fromEuler gives.
    return std::memcmp(&euler, &zero, sizeof euler) == 0 ? unturned : fromEuler(euler);
}
} // namespace

// Works in two rounds: the first creates every object and component and notes their addresses in
// built, the second sets fields. References may point forward in the list, so merging the rounds
// would read addresses that are not set yet.
void Loader::build(Scene& scene) {
    building_ = &scene;
    // Parents come before their children in the list, in child order.
    for (ExpNode& n : nodes_) {
        Transform* parent =
            n.parent >= 0 ? &nodes_[static_cast<std::size_t>(n.parent)].built->transform() : nullptr;
        // Only the root of a template is created as one; its children are ordinary objects
        // attached below it.
        Object& o =
            (!parent && n.isTemplate) ? scene.createTemplate(n.name) : scene.createObject(n.name, parent);
        n.built = &o;
        if (n.tag != "Untagged") o.setTag(n.tag);
        o.setLayer(n.layer);
        o.transform().setLocalPosition(n.position);
        o.transform().setLocalRotation(rotationOf(n.rotation));
        o.transform().setLocalScale(n.scale);
        if (!n.active) o.setActive(false);
        for (ExpComp& comp : n.comps) {
            Component& c = comp.type->create(o);
            if (!comp.enabled) c.setEnabled(false);
            comp.built = &c;
        }
    }
    // Every object and component exists now, so every reference can be set. Templates
    // come first in the list, so a template is finished before anything copies it.
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        // This node is the first of a copied block, and the call fills the whole block at once.
        // With copyFrom = 2, i = 10 and copyCount = 3, nodes 10 to 12 take their values from 2 to
        // 4. It has to come before the sources below, or it would overwrite the instance's own
        // overrides.
        if (nodes_[i].copyFrom >= 0)
            copyValues(*nodes_[i].copyOfTemplate, nodes_[i].copyFrom, static_cast<int>(i),
                       nodes_[i].copyCount);
        for (ExpComp& comp : nodes_[i].comps)
            forEachSource(comp, [&](const FieldSource& source) {
                // Sources from an expansion marked as copied are left out because copyValues has
                // already brought their values; what remains is what must be set from the text.
                if (!expansions_[static_cast<std::size_t>(source.context)].copied)
                    setFields<true>(static_cast<int>(i), comp, source);
            });
    }
}

// Copies the values of count nodes starting at from onto those starting at to. The first call for
// a template records a plan; this and later calls fill in the copy's handles and run through the
// plan's fields. The template's nodes must have their final values by then.
void Loader::copyValues(TemplateDecl& t, int from, int to, int count) {
    // The same handles a copy made at run time gets: the template's own objects and
    // components become the copy's, anything else stays. The template's side (its
    // handles, and where each field lies in its component) is the same for every copy.
    if (t.copyPlan < 0) {
        t.copyPlan = static_cast<int>(copyPlans_.size());
        copyPlans_.emplace_back();
    }
    CopyPlan& plan = copyPlans_[static_cast<std::size_t>(t.copyPlan)];
    // Empty slots mean the plan is new. It stores addresses inside the template's components, so
    // it is valid only for the objects of this build.
    if (plan.slots.empty()) {
        for (int k = 0; k < count; ++k) {
            const ExpNode& src = nodes_[static_cast<std::size_t>(from + k)];
            // Keeps the address of the table entry so that later copies can fill it without a
            // lookup. This needs the entries to stay where they are while more are added.
            plan.slots.push_back(&plan.remap[src.built->handleId().index]);
            for (const ExpComp& c : src.comps) {
                plan.slots.push_back(&plan.remap[c.built->handleId().index]);
                char* b = reinterpret_cast<char*>(static_cast<void*>(c.built));
                const std::size_t comp = plan.sources.size();
                plan.sources.push_back(b);
                // Follows the base types as well, so inherited fields are copied too. Each field
                // is kept as a distance from its component: one at 1024 in a component at 1000
                // gives 24, and in a copy at 5000 it is found at 5024.
                for (const TypeInfo* type = c.type; type; type = type->base)
                    for (const FieldInfo& f : type->fields)
                        plan.fields.push_back({comp, static_cast<char*>(f.access(b)) - b, f.type});
            }
        }
    }
    // The slots are read back in the order they were pushed, each object followed by its
    // components. Changing one loop without the other would tie handles to the wrong targets.
    std::size_t slot = 0;
    copyTargets_.clear();
    for (int k = 0; k < count; ++k) {
        const ExpNode& src = nodes_[static_cast<std::size_t>(from + k)];
        const ExpNode& dst = nodes_[static_cast<std::size_t>(to + k)];
        *plan.slots[slot++] = dst.built->handleId();
        // Goes by the template's component count, so the copy must start with the same components
        // in the same order. Further ones that an instance adds are not touched here.
        for (std::size_t c = 0; c < src.comps.size(); ++c) {
            *plan.slots[slot++] = dst.comps[c].built->handleId();
            copyTargets_.push_back(reinterpret_cast<char*>(static_cast<void*>(dst.comps[c].built)));
        }
    }
    // Puts the previous table back when the function ends, also when a copy throws. Otherwise
    // handles copied later would still be redirected to this copy.
    struct Active {
        const detail::RemapTable* previous = detail::activeRemap;
        ~Active() { detail::activeRemap = previous; }
    } active;
    detail::activeRemap = &plan.remap;
    // f.comp indexes both lists, since copyTargets_ was filled in the same order as plan.sources.
    for (const CopyPlan::Field& f : plan.fields)
        copyValue(*f.type, copyTargets_[f.comp] + f.offset, plan.sources[f.comp] + f.offset);
}

// Copies one value by kind. Handles change to the copy's while activeRemap is set, so references
// and events must be copied by their own assignment and not as raw bytes.
void Loader::copyValue(const FieldType& t, void* dst, const void* src) {
    // The pointer argument is never read; it only tells the lambda which T to use.
    auto copy = [&]<class T>(T*) { as<T>(dst) = *static_cast<const T*>(src); };
    switch (t.kind) {
    case FieldKind::Bool:
        copy(static_cast<bool*>(nullptr));
        break;
    case FieldKind::Int:
        copy(static_cast<int*>(nullptr));
        break;
    case FieldKind::Float:
        copy(static_cast<float*>(nullptr));
        break;
    case FieldKind::String:
        copy(static_cast<std::string*>(nullptr));
        break;
    case FieldKind::Vec2:
        copy(static_cast<Vec2*>(nullptr));
        break;
    case FieldKind::Vec3:
        copy(static_cast<Vec3*>(nullptr));
        break;
    case FieldKind::Color:
        copy(static_cast<Color*>(nullptr));
        break;
    case FieldKind::Rotation:
        copy(static_cast<Quat*>(nullptr));
        break;
    case FieldKind::LayerMask:
        copy(static_cast<LayerMask*>(nullptr));
        break;
    case FieldKind::ObjectRef:
        copy(static_cast<Ref<Object>*>(nullptr));
        break;
    case FieldKind::Event:
        copy(static_cast<SceneEvent*>(nullptr));
        break;
    case FieldKind::Enum:
        t.setEnum(dst, t.getEnum(src));
        break;
    // The field's exact handle type is not known here, so the pointer is taken out, passed through
    // a general Ref and stored again. The second Ref is not redundant: it is the copy that swaps
    // the handle.
    case FieldKind::ComponentRef: {
        // Copying the handle is what remaps it.
        const Ref<Component> original(t.getComponent(src));
        const Ref<Component> copied = original;
        t.setComponent(dst, copied.get());
        break;
    }
    case FieldKind::List: {
        // listAt takes a non-const pointer, hence the cast; the elements are only read through it.
        void* from = const_cast<void*>(src);
        const std::size_t n = t.listSize(src);
        // Emptied first for the same reason as in walk: the elements are made afresh before they
        // are filled.
        t.listResize(dst, 0);
        t.listResize(dst, n);
        for (std::size_t i = 0; i < n; ++i)
            copyValue(*t.element, t.listAt(dst, i), t.listAt(from, i));
        break;
    }
    case FieldKind::Struct:
        // Goes field by field instead of assigning the struct as a whole, so handles nested in it
        // pass through the cases above.
        for (const FieldInfo& f : t.structInfo()->fields)
            copyValue(*f.type, f.access(dst), f.access(const_cast<void*>(src)));
        break;
    case FieldKind::Asset:
        t.copy(dst, src);
        break;
    }
}

} // namespace eng::sceneio
