// Reading declarations and unfolding templates.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/scene/io/json_text.h"
#include "engine/scene/io/loader.h"

namespace eng::sceneio {

namespace {

// Counts of objects stop at one past the limit. A template with two instances of another doubles
// the count at each level, so plain sums could wrap round and look small again; a capped one still
// compares as greater than kMaxObjects.
std::uint64_t addCapped(std::uint64_t a, std::uint64_t b) {
    return std::min(a + b, kMaxObjects + 1);
}

// "#car" and "car" both name the id "car" where only an id can stand.
std::string stripHash(const std::string& s) {
    return !s.empty() && s[0] == '#' ? s.substr(1) : s;
}

} // namespace

Loader::Loader(std::string_view fileName, const SceneSettings& settings)
    : file_(fileName), settings_(settings) {
    // The scene is held as one more TemplateDecl, so measuring and expanding work on both alike.
    // This flag marks it where they differ.
    scene_.isScene = true;
}

std::string Loader::at(const std::string& path) const {
    return path.empty() ? file_ + ": " : file_ + ": " + path + ": ";
}

namespace {
// A finite double far beyond any float or int, so every number reader rejects it.
constexpr const char* kStandIn = "1.2345678901234567e300";

// The text with every number literal too big for a double replaced by the stand-in; the
// first such literal and its line and column are kept for the error.
std::string replaceOverflows(std::string_view text, std::string& first, std::string& where) {
    std::string out;
    out.reserve(text.size());
    // Digits inside quotes are text and must stay as written, so the scan follows strings and
    // their escapes.
    bool inString = false;
    int line = 1, column = 1;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                inString = false;
            ++i;
            ++column;
            continue;
        }
        if (c == '"') inString = true;
        if (c >= '0' && c <= '9') {
            std::size_t end = i;
            while (end < text.size() && std::strchr("0123456789.eE+-", text[end]))
                ++end;
            const std::string literal(text.substr(i, end - i));
            errno = 0;
            const double value = std::strtod(literal.c_str(), nullptr);
            // strtod may also report ERANGE for numbers too small, such as 1e-999, where the
            // result is zero or tiny. Those are kept as written; the size test lets ERANGE count
            // for large results alone.
            if (!std::isfinite(value) || (errno == ERANGE && std::abs(value) > 1)) {
                if (first.empty()) {
                    first = literal;
                    where = "line " + std::to_string(line) + ", column " + std::to_string(column);
                }
                out += kStandIn;
            } else {
                out += literal;
            }
            column += static_cast<int>(end - i);
            i = end;
            continue;
        }
        out += c;
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        ++i;
    }
    return out;
}
} // namespace

std::string Loader::explain(const Fault& fault) const {
    std::string text = fault.what();
    if (standIn_.empty()) return text;
    const std::size_t at = text.find(standIn_);
    if (at == std::string::npos) return text;
    return text.replace(at, standIn_.size(), overflown_ + " (too big for any number)");
}

// Faults if parse had to replace a number, even one that no reader turned down, such as a number
// under a comment key. Does nothing for a file that needed no replacing.
void Loader::refuseStandIns() const {
    if (!standIn_.empty())
        throw Fault(file_ + ": " + overflownAt_ + ": the number " + overflown_ + " is too big for any value");
}

// Reads the text into doc_, turns it into declarations, links instances to their templates and
// then measures the result; nothing is unfolded yet. The declarations keep pointers into doc_ for
// their field values, so doc_ must stay as it is for as long as they are used.
void Loader::parse(std::string_view text) {
    try {
        doc_ = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        throw Fault(file_ + ": not valid JSON: " + parseErrorText(e));
    } catch (const Json::out_of_range& e) {
        // nlohmann stops at a number too big for a double, with no word of where it is.
        const std::string patched = replaceOverflows(text, overflown_, overflownAt_);
        if (overflown_.empty()) throw Fault(file_ + ": " + e.what());
        // The spelling describeJson gives the number, with "e+300", differs from kStandIn, and it
        // is the one explain has to find in a fault.
        standIn_ = describeJson(Json::parse(kStandIn));
        try {
            doc_ = Json::parse(patched);
        } catch (const Json::exception& again) {
            // The first parse stopped at the big number, so a syntax error further on shows up
            // only here.
            throw Fault(file_ + ": not valid JSON: " + again.what());
        }
    }
    if (!doc_.is_object())
        throw Fault(file_ + ": expected an object with \"templates\" and \"objects\", got " +
                    describeJson(doc_));
    const Json* templates = nullptr;
    const Json* objects = nullptr;
    for (auto it = doc_.begin(); it != doc_.end(); ++it) {
        if (is(it.key(), "templates")) {
            templates = &it.value();
        } else if (is(it.key(), "objects")) {
            objects = &it.value();
        } else if (!isCommentKey(it.key())) {
            throw Fault(file_ + ": unknown key '" + it.key() + "'");
        }
    }
    if (templates && !templates->is_array())
        throw Fault(file_ + ": templates: expected a list, got " + describeJson(*templates));
    if (objects && !objects->is_array())
        throw Fault(file_ + ": objects: expected a list, got " + describeJson(*objects));

    // Template names first, so that paths through instances read like the finished scene.
    if (templates)
        for (const Json& t : *templates)
            if (t.is_object() && t.contains("id") && t["id"].is_string() && t.contains("name") &&
                t["name"].is_string())
                templateNames_.emplace(t["id"].get<std::string>(), t["name"].get<std::string>());

    if (templates) {
        for (std::size_t i = 0; i < templates->size(); ++i) {
            TemplateDecl& t = templates_.emplace_back();
            DeclNode& root = parseNode((*templates)[i], nullptr, t, "", "templates", i, 0);
            if (root.id.empty()) throw Fault(at(root.path) + "a template needs an id");
            t.roots.push_back(&root);
        }
    }
    if (objects) {
        for (std::size_t i = 0; i < objects->size(); ++i)
            scene_.roots.push_back(&parseNode((*objects)[i], nullptr, scene_, "", "objects", i, 0));
    }
    // Done once both lists are read, so an instance may name a template that stands later in the
    // file.
    linkInstances();

    std::vector<const TemplateDecl*> stack;
    std::uint64_t total = 0;
    for (TemplateDecl& t : templates_) {
        measure(t, stack);
        // Templates count as well as the scene, because expand unfolds each of them once on its
        // own: a template of 5 objects used twice in an otherwise empty scene makes 5 + 10 = 15.
        total = addCapped(total, t.size);
    }
    measure(scene_, stack);
    total = addCapped(total, scene_.size);
    if (total > kMaxObjects)
        throw Fault(file_ + ": the scene and its templates would hold more than " +
                    std::to_string(kMaxObjects) + " objects");
}

// Reads one object and then its children, depth first, into decls_. Keys are checked here, but
// component field values are only pointed at. An instance is kept as a template id plus changes;
// linkInstances and expandNode do the rest.
DeclNode& Loader::parseNode(const Json& j, DeclNode* parent, TemplateDecl& owner,
                            const std::string& parentPath, const char* list, std::size_t index, int depth) {
    // "children[2]", said only in a fault.
    auto slot = [&] { return std::string(list) + "[" + std::to_string(index) + "]"; };
    if (depth >= kMaxDepth)
        throw Fault(at(parentPath) + "objects nested more than " + std::to_string(kMaxDepth) +
                    " levels deep");
    if (!j.is_object()) throw Fault(at(parentPath) + slot() + ": expected an object, got " + describeJson(j));
    // Parents, owners and the id table hold pointers to this node while more are added, so decls_
    // must not move its elements.
    DeclNode& d = decls_.emplace_back();
    d.parent = parent;
    d.owner = &owner;
    // The node's number within its owner, in reading order. With an unfolding's number it gives
    // the place in copies_ where expandNode records the object made from this declaration.
    d.local = static_cast<int>(owner.nodes.size());
    owner.nodes.push_back(&d);

    auto member = [&](const char* key) -> const Json* {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    };
    const Json* instance = member("instance");
    const Json* name = member("name");
    if (instance) {
        if (!instance->is_string() || instance->get_ref<const std::string&>().empty())
            throw Fault(at(parentPath) + slot() + ": instance: expected a template id, got " +
                        describeJson(*instance));
        d.instanceOf = stripHash(instance->get<std::string>());
    }
    std::string shown;
    if (name) {
        if (!name->is_string())
            throw Fault(at(parentPath) + slot() + ": name: expected text, got " + describeJson(*name));
        shown = name->get<std::string>();
    } else if (instance) {
        auto it = templateNames_.find(d.instanceOf);
        shown = it != templateNames_.end() ? it->second : "[" + d.instanceOf + "]";
    } else {
        throw Fault(at(parentPath) + slot() + ": an object needs a \"name\"");
    }
    d.path = parentPath.empty() ? (owner.isScene ? shown : "template " + shown) : parentPath + "/" + shown;

    const Json* components = nullptr;
    const Json* children = nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        if (is(key, "instance") || isCommentKey(key)) continue;
        if (parseProp(key, v, d.props, d.path)) continue;
        if (is(key, "id")) {
            registerId(v, &d, nullptr, d.path, d.id);
        } else if (is(key, "components")) {
            if (!v.is_array())
                throw Fault(at(d.path) + "components: expected a list, got " + describeJson(v));
            components = &v;
        } else if (is(key, "children")) {
            if (!v.is_array()) throw Fault(at(d.path) + "children: expected a list, got " + describeJson(v));
            children = &v;
        } else if (is(key, "fields") && instance) {
            if (!v.is_object())
                throw Fault(at(d.path) + "fields: expected an object of components, got " + describeJson(v));
            d.rootFields = &v;
        } else if (is(key, "overrides") && instance) {
            if (!v.is_object())
                throw Fault(at(d.path) + "overrides: expected an object of paths, got " + describeJson(v));
            for (auto o = v.begin(); o != v.end(); ++o) {
                if (isCommentKey(o.key())) continue;
                // Said only in a fault, so put together only for one.
                auto where = [&] { return d.path + ": overrides '" + o.key() + "'"; };
                if (!o.value().is_object())
                    throw Fault(at(where()) + "expected an object, got " + describeJson(o.value()));
                OverrideDecl& od = d.overrides.emplace_back();
                od.path = o.key();
                for (auto k = o.value().begin(); k != o.value().end(); ++k) {
                    if (isCommentKey(k.key())) continue;
                    if (parseProp(k.key(), k.value(), od.props, d.path, &od.path)) {
                        // One renaming override stops copying from built templates for the whole
                        // file; see expandNode.
                        if (od.props.name) renames_ = true;
                        continue;
                    }
                    if (is(k.key(), "fields")) {
                        if (!k.value().is_object())
                            throw Fault(at(where()) + "fields: expected an object of components, got " +
                                        describeJson(k.value()));
                        od.fields = &k.value();
                    } else {
                        throw Fault(at(where()) + "unknown key '" + k.key() + "'");
                    }
                }
            }
        } else if (is(key, "fields") || is(key, "overrides")) {
            throw Fault(at(d.path) + "'" + key +
                        "' belongs to instances of templates (\"instance\": \"id\")");
        } else {
            throw Fault(at(d.path) + "unknown key '" + key + "'");
        }
    }
    if (components) {
        d.components.reserve(components->size());
        for (std::size_t i = 0; i < components->size(); ++i)
            parseComponent((*components)[i], d, i);
        // Ids only once the list stops growing: the id table points into it.
        for (std::size_t i = 0; i < components->size(); ++i) {
            const Json& c = (*components)[i];
            if (c.contains("id")) registerId(c["id"], &d, &d.components[i], d.path, d.components[i].id);
        }
    }
    if (children) {
        for (std::size_t i = 0; i < children->size(); ++i)
            d.children.push_back(&parseNode((*children)[i], &d, owner, d.path, "children", i, depth + 1));
    }
    return d;
}

// Reads one of the properties shared by objects and overrides and returns true; false leaves the
// key to the caller. A property not given stays unset, which applyProps relies on to keep the
// earlier value. overridePath changes nothing but the wording of faults.
bool Loader::parseProp(const std::string& key, const Json& v, NodeProps& props, const std::string& path,
                       const std::string* overridePath) {
    auto where = [&] { return overridePath ? at(path + ": overrides '" + *overridePath + "'") : at(path); };
    auto expect = [&](const char* what) {
        throw Fault(where() + key + ": expected " + what + ", got " + describeJson(v));
    };
    if (is(key, "name")) {
        if (!v.is_string()) expect("text");
        props.name = v.get<std::string>();
    } else if (is(key, "tag")) {
        if (!v.is_string()) expect("a tag name");
        const std::string& tag = v.get_ref<const std::string&>();
        if (!settings_.hasTag(tag)) throw Fault(where() + "unknown tag '" + tag + "'");
        props.tag = tag;
    } else if (is(key, "layer")) {
        if (!v.is_string()) expect("a layer name");
        const std::string& layer = v.get_ref<const std::string&>();
        auto index = settings_.layers.find(layer);
        if (!index) throw Fault(where() + "unknown layer '" + layer + "'");
        props.layer = *index;
    } else if (is(key, "active")) {
        if (!v.is_boolean()) expect("bool");
        props.active = v.get<bool>();
    } else if (is(key, "position") || is(key, "rotation") || is(key, "scale")) {
        Vec3 vec;
        if (!readVector<3>(v, vec)) expect(is(key, "rotation") ? "[x, y, z] in degrees" : "[x, y, z]");
        (is(key, "position") ? props.position : is(key, "rotation") ? props.rotation : props.scale) = vec;
    } else {
        return false;
    }
    return true;
}

// Appends one component to the node. The type is settled first, because later faults name it. An
// id is passed over here: parseNode registers it when node.components has its full length.
void Loader::parseComponent(const Json& j, DeclNode& node, std::size_t index) {
    auto slot = [&] { return "components[" + std::to_string(index) + "]"; };
    if (!j.is_object()) throw Fault(at(node.path) + slot() + ": expected an object, got " + describeJson(j));
    if (!j.contains("type") || !j["type"].is_string())
        throw Fault(at(node.path) + slot() + ": a component needs a \"type\"");
    const std::string& typeName = j["type"].get_ref<const std::string&>();
    CompDecl& c = node.components.emplace_back();
    c.node = &node;
    c.type = registry().find(typeName);
    if (!c.type) throw Fault(at(node.path) + "unknown component type '" + typeName + "'");
    if (!c.type->create)
        throw Fault(at(node.path) + "component type '" + typeName + "' cannot be made from a file");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (is(key, "type") || is(key, "id") || isCommentKey(key)) continue;
        if (is(key, "enabled")) {
            if (!it.value().is_boolean())
                throw Fault(at(node.path) + typeName + ".enabled: expected bool, got " +
                            describeJson(it.value()));
            c.enabled = it.value().get<bool>();
        } else if (is(key, "fields")) {
            if (!it.value().is_object())
                throw Fault(at(node.path) + typeName + ": fields: expected an object, got " +
                            describeJson(it.value()));
            c.fields = &it.value();
        } else {
            throw Fault(at(node.path) + typeName + ": unknown key '" + key + "'");
        }
    }
}

// Objects, templates and components of the file share one table, so an id may be used once across
// them. out is set after the checks have passed.
void Loader::registerId(const Json& v, const DeclNode* node, const CompDecl* comp, const std::string& path,
                        std::string& out) {
    if (!v.is_string()) throw Fault(at(path) + "id: expected text, got " + describeJson(v));
    const std::string& id = v.get_ref<const std::string&>();
    // A leading '#' would be lost to stripHash: an instance of "#car" looks for "car" and would
    // not find an id spelled "#car".
    if (id.empty() || id[0] == '#' || id.find('/') != std::string::npos)
        throw Fault(at(path) + "id '" + id + "': ids are not empty and hold neither '/' nor a leading '#'");
    auto [it, added] = ids_.try_emplace(id, IdEntry{node, comp, path});
    if (!added) throw Fault(at(path) + "duplicate id '" + id + "' (also used by " + it->second.where + ")");
    out = id;
}

void Loader::linkInstances() {
    for (DeclNode& d : decls_) {
        if (d.instanceOf.empty()) continue;
        auto it = ids_.find(d.instanceOf);
        if (it == ids_.end())
            throw Fault(at(d.path) + "instance of '" + d.instanceOf + "': no template has this id");
        const DeclNode* target = it->second.node;
        // A template is named by the id of its root. Ids of components, of objects deeper inside a
        // template and of scene objects are in the same table and must be turned down.
        if (it->second.comp || target->parent || target->owner->isScene)
            throw Fault(at(d.path) + "instance of '" + d.instanceOf + "': " + it->second.where +
                        " is not a template");
        d.tmpl = target->owner;
    }
}

// Works out size, the number of objects one unfolding makes, and height, its levels. visit is 1
// while a template is on the stack and 2 once its numbers are final, so a template used in many
// places is measured once.
void Loader::measure(TemplateDecl& t, std::vector<const TemplateDecl*>& stack) {
    if (t.visit == 2) return;
    if (stack.size() >= static_cast<std::size_t>(kMaxTemplateNesting))
        throw Fault(at(t.roots[0]->path) + "templates nested more than " +
                    std::to_string(kMaxTemplateNesting) + " levels deep");
    t.visit = 1;
    stack.push_back(&t);
    std::uint64_t size = 0;
    int height = 0;
    for (const DeclNode* root : t.roots) {
        auto [s, h] = measureNode(*root, stack);
        size = addCapped(size, s);
        height = std::max(height, h);
    }
    stack.pop_back();
    t.size = size;
    t.height = height;
    t.visit = 2;
    // parseNode limits depth as written in one tree; instances add the height of their template,
    // so the unfolded height needs its own check.
    if (height > kMaxDepth)
        throw Fault(at(t.isScene ? std::string() : t.roots[0]->path) + "objects nested more than " +
                    std::to_string(kMaxDepth) + " levels deep (through templates)");
}

std::pair<std::uint64_t, int> Loader::measureNode(const DeclNode& d,
                                                  std::vector<const TemplateDecl*>& stack) {
    std::uint64_t size = 1;
    int height = 1;
    // An instance is the template's root rather than a parent of it, so the template's numbers
    // replace the starting 1. A template of 5 objects and 3 levels, with 2 plain children added by
    // the instance, gives 5 + 1 + 1 = 7 objects and still max(3, 2) = 3 levels.
    if (d.tmpl) {
        // A template still on the stack is reached again through itself. With a holding b and b
        // holding a, the stack from a on gives "a -> b -> a". This must come before measure, which
        // would otherwise go round until the nesting limit and report that instead.
        if (d.tmpl->visit == 1) {
            std::string chain;
            auto from = std::find(stack.begin(), stack.end(), d.tmpl);
            for (auto it = from; it != stack.end(); ++it)
                chain += (*it)->roots[0]->id + " -> ";
            chain += d.tmpl->roots[0]->id;
            throw Fault(at(d.path) + "template '" + d.tmpl->roots[0]->id + "' includes itself (" + chain +
                        ")");
        }
        measure(*d.tmpl, stack);
        size = d.tmpl->size;
        height = d.tmpl->height;
    }
    for (const DeclNode* c : d.children) {
        auto [s, h] = measureNode(*c, stack);
        size = addCapped(size, s);
        height = std::max(height, h + 1);
    }
    return {size, height};
}

// ---- expansion -------------------------------------------------------------

int Loader::newExpansion(const TemplateDecl& t, int parent) {
    const bool copied = parent >= 0 && expansions_[static_cast<std::size_t>(parent)].copied;
    // Each unfolding owns a run of places in copies_, one for each node the template declares, -1
    // until filled. If the first has 3 nodes, the next run starts at 3. copied passes down from
    // the parent, so unfoldings nested in a copy count as copied too.
    expansions_.push_back({&t, parent, static_cast<int>(copies_.size()), copied});
    copies_.resize(copies_.size() + t.nodes.size(), -1);
    return static_cast<int>(expansions_.size() - 1);
}

// Appends field values to a component's chain, linked by index through sources_. The chain keeps
// the order of adding: the component's own fields, then those from the instance around it, then
// from instances further out. context is the unfolding whose text wrote the values.
void Loader::addSource(ExpComp& comp, const Json* fields, int context) {
    const int i = static_cast<int>(sources_.size());
    sources_.push_back({fields, context});
    if (comp.lastSource >= 0)
        sources_[static_cast<std::size_t>(comp.lastSource)].next = i;
    else
        comp.firstSource = i;
    comp.lastSource = i;
}

bool Loader::copyable(TemplateDecl& t) {
    if (t.copyable >= 0) return t.copyable == 1;
    t.copyable = 0;
    const int root = copyOf(t.prototype, t.roots[0]->local);
    if (root < 0 || t.size > kMaxObjects) return false;
    // expandNode appends a template's objects one after another, so the prototype fills exactly
    // t.size entries from its root on. Fields of base types count too, and one field that cannot
    // be copied rules out the whole template.
    for (std::uint64_t k = 0; k < t.size; ++k)
        for (const ExpComp& c : nodes_[static_cast<std::size_t>(root) + k].comps)
            for (const TypeInfo* type = c.type; type; type = type->base)
                for (const FieldInfo& f : type->fields)
                    if (!canCopy(*f.type, 0)) return false;
    t.copyable = 1;
    return true;
}

// Tells whether a value of this type has what copying needs, looking into lists and structs. Kinds
// not listed pass, so a new kind that needs functions of its own must be added here. The depth
// limit ends the search for a struct that holds a list of itself.
bool Loader::canCopy(const FieldType& t, int depth) {
    if (depth > kMaxValueDepth) return false;
    switch (t.kind) {
    case FieldKind::Asset:
        return t.copy != nullptr;
    case FieldKind::ComponentRef:
        return t.getComponent && t.setComponent;
    case FieldKind::List:
        return t.element && canCopy(*t.element, depth + 1);
    case FieldKind::Struct: {
        const StructInfo* s = t.structInfo();
        if (!s) return false;
        for (const FieldInfo& f : s->fields)
            if (!canCopy(*f.type, depth + 1)) return false;
        return true;
    }
    case FieldKind::Enum:
        return t.getEnum && t.setEnum;
    default:
        return true;
    }
}

// Unfolds each template once as a prototype, then the scene. The order matters: an instance in the
// scene can be copied only if its template's prototype is already in nodes_. parse must have run,
// as it supplies the sizes and links.
void Loader::expand() {
    std::uint64_t total = scene_.size;
    for (const TemplateDecl& t : templates_)
        total += t.size;
    nodes_.reserve(static_cast<std::size_t>(total));
    // A copy's root stands for the instance too, so a node fills at most two places.
    copies_.reserve(static_cast<std::size_t>(total) * 2);
    sources_.reserve(static_cast<std::size_t>(total));
    copyPlans_.reserve(templates_.size()); // never moved: their slots point into their tables
    for (TemplateDecl& t : templates_) {
        t.prototype = newExpansion(t, -1);
        expandNode(*t.roots[0], -1, t.prototype, true);
    }
    scene_.prototype = newExpansion(scene_, -1);
    for (const DeclNode* root : scene_.roots)
        expandNode(*root, -1, scene_.prototype, false);
}

// Overwrites what is given and leaves the rest, so calls from the inside out let the outermost
// instance win. A position replaces all three numbers.
void Loader::applyProps(ExpNode& n, const NodeProps& p) {
    if (p.name) n.name = *p.name;
    if (p.tag) n.tag = *p.tag;
    if (p.layer) n.layer = *p.layer;
    if (p.active) n.active = *p.active;
    if (p.position) n.position = *p.position;
    if (p.rotation) n.rotation = *p.rotation;
    if (p.scale) n.scale = *p.scale;
}

// Makes the objects of one declaration under parent and returns the index of its top one. A plain
// object gets a new node; an instance unfolds its template's root in a new expansion and goes on
// with that node. Then both add their own properties, components and children. Overrides come
// last, when the objects they point to exist.
int Loader::expandNode(const DeclNode& d, int parent, int context, bool isTemplate) {
    int self;
    if (d.tmpl) {
        // A copy made straight in the scene gets the template's values by copying the built
        // template, which is what the values written in the template's text make of it: its
        // references to its own objects find the same objects in the copy, and any other
        // reference finds the same object from either. Not so inside another template (its
        // text could name that template's objects, which differ per unfolding), nor where
        // an override renames objects (paths go by name).
        const bool copy = !isTemplate && context == scene_.prototype && !renames_ && copyable(*d.tmpl);
        const int expansion = newExpansion(*d.tmpl, context);
        // Set before the template is unfolded, because newExpansion hands the flag to nested
        // unfoldings as they are made.
        if (copy) expansions_[static_cast<std::size_t>(expansion)].copied = true;
        const std::size_t first = nodes_.size();
        self = expandNode(*d.tmpl->roots[0], parent, expansion, isTemplate);
        if (copy) {
            ExpNode& n = nodes_[static_cast<std::size_t>(self)];
            n.copyFrom = copyOf(d.tmpl->prototype, d.tmpl->roots[0]->local);
            // Counted before the instance's own children are added below, so it covers the
            // template's objects alone.
            n.copyCount = static_cast<int>(nodes_.size() - first);
            n.copyOfTemplate = d.tmpl;
        }
    } else {
        self = static_cast<int>(nodes_.size());
        ExpNode& n = nodes_.emplace_back();
        n.parent = parent;
        n.isTemplate = isTemplate;
        if (parent >= 0) {
            ExpNode& p = nodes_[static_cast<std::size_t>(parent)];
            if (p.lastChild >= 0)
                nodes_[static_cast<std::size_t>(p.lastChild)].nextSibling = self;
            else
                p.firstChild = self;
            p.lastChild = self;
        }
    }
    // For an instance this is a second record of one node: the inner call noted it under the
    // template's root, this one notes it under the instance in the surrounding unfolding. Both
    // declarations then lead to the same object.
    copyOf(context, d.local) = self;
    {
        ExpNode& n = nodes_[static_cast<std::size_t>(self)];
        applyProps(n, d.props);
        n.comps.reserve(n.comps.size() + d.components.size());
        for (const CompDecl& c : d.components) {
            ExpComp& ec = n.comps.emplace_back();
            ec.type = c.type;
            // The declaration is the same in each unfolding, which lets addFieldSources find the
            // component meant by "#id" on this object.
            ec.origin = &c;
            ec.enabled = c.enabled;
            if (c.fields) addSource(ec, c.fields, context);
        }
    }
    for (const DeclNode* c : d.children)
        expandNode(*c, self, context, isTemplate);
    if (d.tmpl) {
        // Find every target before renaming any, so paths read as in the template.
        std::vector<int> targets;
        for (const OverrideDecl& o : d.overrides) {
            // The path starts below the instance, and children the instance added itself can be
            // found too. An empty path is the instance's own object.
            int t = findPath(self, o.path);
            if (t < 0)
                throw Fault(at(nodePath(self)) + "overrides '" + o.path +
                            "': no such object in the instance");
            targets.push_back(t);
        }
        if (d.rootFields) addFieldSources(self, *d.rootFields, context, nullptr);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            applyProps(nodes_[static_cast<std::size_t>(targets[i])], d.overrides[i].props);
            if (d.overrides[i].fields)
                addFieldSources(targets[i], *d.overrides[i].fields, context, &d.overrides[i].path);
        }
    }
    return self;
}

// Walks down by names from a node and returns -1 when a step has no match. For "Body/Wheel" the
// first step spans 0 to 4, the second 5 to 10, the end of the path. Among siblings of one name the
// first is taken.
int Loader::findPath(int from, std::string_view path) const {
    if (path.empty()) return from;
    int cur = from;
    std::size_t start = 0;
    while (true) {
        std::size_t end = std::min(path.find('/', start), path.size());
        std::string_view seg = path.substr(start, end - start);
        int next = -1;
        for (int c = nodes_[static_cast<std::size_t>(cur)].firstChild; c >= 0;
             c = nodes_[static_cast<std::size_t>(c)].nextSibling)
            if (nodes_[static_cast<std::size_t>(c)].name == seg) {
                next = c;
                break;
            }
        if (next < 0) return -1;
        cur = next;
        if (end == path.size()) return cur;
        start = end + 1;
    }
}

// Hangs the fields of an instance or override on components the object already has; it adds none.
// A key is "#id" or a type name, and must come down to a single component, or the load faults.
void Loader::addFieldSources(int node, const Json& fields, int context, const std::string* overridePath) {
    ExpNode& n = nodes_[static_cast<std::size_t>(node)];
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const std::string& key = it.key();
        if (isCommentKey(key)) continue;
        // Said only in a fault, so put together only for one.
        auto where = [&] {
            return (overridePath ? "overrides '" + *overridePath + "': fields" : std::string("fields")) +
                   " '" + key + "'";
        };
        if (!it.value().is_object())
            throw Fault(at(nodePath(node)) + where() + ": expected an object of field values, got " +
                        describeJson(it.value()));
        ExpComp* chosen = nullptr;
        if (key[0] == '#') {
            auto id = ids_.find(key.substr(1));
            if (id == ids_.end() || !id->second.comp)
                throw Fault(at(nodePath(node)) + where() + ": no component has the id '" + key.substr(1) +
                            "'");
            for (ExpComp& c : n.comps)
                if (c.origin == id->second.comp) chosen = &c;
            if (!chosen) throw Fault(at(nodePath(node)) + where() + ": that component is not on this object");
        } else {
            // Mostly the type of one of the object's own components, found without the registry.
            const TypeInfo* type = nullptr;
            for (const ExpComp& c : n.comps)
                if (c.type->name == key) type = c.type;
            if (!type) type = registry().find(key);
            if (!type) throw Fault(at(nodePath(node)) + where() + ": unknown component type '" + key + "'");
            int count = 0;
            // Matched with isA rather than by name, so a key may name a base type. Two components
            // that pass are refused even if one has exactly the named type.
            for (ExpComp& c : n.comps)
                if (c.type->isA(*type)) {
                    chosen = &c;
                    ++count;
                }
            if (count == 0) throw Fault(at(nodePath(node)) + where() + ": this object has no " + key);
            if (count > 1)
                throw Fault(at(nodePath(node)) + where() + ": this object has " + std::to_string(count) +
                            " " + key + " components; give the one meant an id and write \"#id\"");
        }
        addSource(*chosen, &it.value(), context);
    }
}

// Climbs from the node to its root and joins the names the other way round. It uses the names as
// they are now, after overrides, while a declaration's path keeps those of the text. A negative
// node gives an empty path.
std::string Loader::nodePath(int node) const {
    std::vector<const std::string*> names;
    const ExpNode* root = nullptr;
    for (int i = node; i >= 0; i = nodes_[static_cast<std::size_t>(i)].parent) {
        root = &nodes_[static_cast<std::size_t>(i)];
        names.push_back(&root->name);
    }
    std::string out = root && root->isTemplate ? "template " : "";
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin()) out += '/';
        out += **it;
    }
    return out;
}

void Loader::fail(int node, const std::string& message) const {
    throw Fault(at(nodePath(node)) + message);
}

} // namespace eng::sceneio
