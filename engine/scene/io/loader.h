#pragma once
// Inside the scene loader. A file goes through four steps:
//   parse   the JSON into declarations (objects, components, templates, overrides),
//           checking keys, names, tags, layers and component types;
//   expand  every template and instance into one flat list of objects, so that each
//           object of the finished scene (and of every template) has one entry;
//   check   every field value against the registry, references included;
//   build   the objects and components, then set the fields.
// Only `build` touches the scene, and only after the other three found nothing wrong.

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/io/scene_file.h"
#include "engine/scene/registry.h"

namespace eng::sceneio {

using Json = nlohmann::json;

// The first fault found, with its full text; the loader stops there.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Limits that keep a hostile file from exhausting memory or the stack.
inline constexpr std::uint64_t kMaxObjects = 200000;
inline constexpr int kMaxDepth = 256;          // levels of the object hierarchy
inline constexpr int kMaxTemplateNesting = 64; // templates instancing templates
inline constexpr int kMaxValueDepth = 64;      // lists and structs inside field values

struct TemplateDecl;
struct DeclNode;

struct CompDecl {
    const TypeInfo* type = nullptr;
    std::string id;
    bool enabled = true;
    const Json* fields = nullptr; // {field: value}, checked later
    const DeclNode* node = nullptr;
};

// What an object declaration or an override may set on an object.
struct NodeProps {
    std::optional<std::string> name, tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position, rotation, scale;
};

struct OverrideDecl {
    std::string path;
    NodeProps props;
    const Json* fields = nullptr; // {"Type" or "#componentId": {field: value}}
};

struct DeclNode {
    std::string id;
    std::string path; // "Town/Truck/Body", for error texts
    NodeProps props;
    std::vector<CompDecl> components;
    std::vector<DeclNode*> children;
    const DeclNode* parent = nullptr;
    TemplateDecl* owner = nullptr; // the template (or the scene) it is declared in
    int local = 0;                 // its index among the owner's declarations
    // Instances:
    std::string instanceOf;
    TemplateDecl* tmpl = nullptr;
    const Json* rootFields = nullptr;
    std::vector<OverrideDecl> overrides;
};

struct TemplateDecl {
    std::vector<DeclNode*> roots; // one for a template, any number for the scene
    std::vector<DeclNode*> nodes; // in declaration order; DeclNode::local indexes this
    bool isScene = false;
    int visit = 0; // template check: 0 not seen, 1 in progress, 2 done
    std::uint64_t size = 0;
    int height = 0;
    int prototype = -1; // the expansion that builds the template object itself
    int copyable = -1;  // its objects' values can be copied from the built template: -1 not asked yet
    int copyPlan = -1;  // the loader's plan for those copies, once one is made
};

// One unfolding of a template (or of the scene): which object each declaration became.
struct Expansion {
    const TemplateDecl* tmpl = nullptr;
    int parent = -1; // the expansion it was unfolded in
    int copies = 0;  // where, in the loader's list, the object each declaration became begins
    // Inside an unfolding whose values are copied from the built template, so the values
    // written in the template's own text are not written again.
    bool copied = false;
};

struct FieldSource {
    const Json* fields; // {field: value}
    int context;        // the expansion the values were written in; references resolve there
    int next = -1;      // the component's next source in the loader's list
};

struct ExpComp {
    const TypeInfo* type = nullptr;
    const CompDecl* origin = nullptr;
    bool enabled = true;
    // Applied in order (template values, then overrides): a chain through the loader's list.
    int firstSource = -1, lastSource = -1;
    Component* built = nullptr;
};

struct ExpNode {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0}, rotation{0}, scale{1};
    int parent = -1;
    int firstChild = -1, lastChild = -1, nextSibling = -1;
    std::vector<ExpComp> comps;
    bool isTemplate = false;
    // The root of an unfolding built as a copy of a template's finished objects: the
    // template's root node, and how many nodes (in order) the two share in shape.
    int copyFrom = -1;
    int copyCount = 0;
    TemplateDecl* copyOfTemplate = nullptr;
    Object* built = nullptr;
};

// A resolved reference: an object, or one of its components.
struct Target {
    int node = -1;
    int comp = -1;
};

struct Label;
struct Where;

class Loader {
public:
    Loader(std::string_view fileName, const SceneSettings& settings);
    void parse(std::string_view text);
    void expand();
    void check();
    void build(Scene& scene);
    // A number too big for any reader (1e400) is parsed as a stand-in that every number
    // check rejects, so the fault names its object and field; this puts the number as
    // written back into such a fault's text.
    std::string explain(const Fault& fault) const;
    // Throws when a stand-in got past every check (a field that took it as something else).
    void refuseStandIns() const;

private:
    // parse
    DeclNode& parseNode(const Json& j, DeclNode* parent, TemplateDecl& owner, const std::string& parentPath,
                        const char* list, std::size_t index, int depth);
    // overridePath: the override the values are written in, or null for the object's own.
    bool parseProp(const std::string& key, const Json& v, NodeProps& props, const std::string& path,
                   const std::string* overridePath = nullptr);
    void parseComponent(const Json& j, DeclNode& node, std::size_t index);
    void registerId(const Json& v, const DeclNode* node, const CompDecl* comp, const std::string& path,
                    std::string& out);
    void linkInstances();
    void measure(TemplateDecl& t, std::vector<const TemplateDecl*>& stack);
    std::pair<std::uint64_t, int> measureNode(const DeclNode& d, std::vector<const TemplateDecl*>& stack);
    std::string at(const std::string& path) const;

    // expand
    int newExpansion(const TemplateDecl& t, int parent);
    int expandNode(const DeclNode& d, int parent, int context, bool isTemplate);
    void applyProps(ExpNode& n, const NodeProps& props);
    // overridePath: the override the fields were written in, or null for the instance's own.
    void addFieldSources(int node, const Json& fields, int context, const std::string* overridePath);
    int findPath(int from, std::string_view path) const;
    int& copyOf(int expansion, int local) {
        return copies_[static_cast<std::size_t>(expansions_[static_cast<std::size_t>(expansion)].copies +
                                                local)];
    }
    int copyOf(int expansion, int local) const {
        return copies_[static_cast<std::size_t>(expansions_[static_cast<std::size_t>(expansion)].copies +
                                                local)];
    }
    void addSource(ExpComp& comp, const Json* fields, int context);
    template <class F> void forEachSource(const ExpComp& comp, F&& f) const {
        for (int i = comp.firstSource; i >= 0; i = sources_[static_cast<std::size_t>(i)].next)
            f(sources_[static_cast<std::size_t>(i)]);
    }
    bool copyable(TemplateDecl& t);
    // Whether copyValue copies every value of this type.
    static bool canCopy(const FieldType& t, int depth);

    // check and build
    std::string nodePath(int node) const;
    [[noreturn]] void fail(int node, const std::string& message) const;
    void checkSources(bool skipCopies);
    void copyValues(TemplateDecl& t, int from, int to, int count);
    // Handles go through the active remap, as in a copy made at run time.
    static void copyValue(const FieldType& t, void* dst, const void* src);
    template <bool Apply> void setFields(int node, ExpComp& comp, const FieldSource& source);
    template <bool Apply>
    void walk(const Json& v, const FieldType& t, void* dst, const Label& label, const Where& w);
    template <bool Apply> void walkEvent(const Json& v, void* dst, const Label& label, const Where& w);
    struct RefText;
    RefText parseRef(const Json& v, const Label& label, const Where& w, const FieldType* type) const;
    Target locate(const RefText& written, const Label& label, const Where& w) const;
    int mapDecl(const DeclNode& d, int context) const;
    Target componentFor(const RefText& written, const FieldType& t, const Label& label, const Where& w) const;

    std::string file_;
    std::string standIn_;   // how the stand-in reads in a fault's text; empty when none was needed
    std::string overflown_; // the first number too big, as written
    std::string overflownAt_;
    bool renames_ = false; // an override renames an object of an instance
    const SceneSettings& settings_;
    Scene* building_ = nullptr; // while build() runs
    Json doc_;
    std::deque<DeclNode> decls_;
    std::deque<TemplateDecl> templates_;
    TemplateDecl scene_;
    struct IdEntry {
        const DeclNode* node = nullptr;
        const CompDecl* comp = nullptr;
        std::string where;
    };
    // Looked up by views into the file's text, with no copy made.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, IdEntry, TextHash, std::equal_to<>> ids_;
    std::unordered_map<std::string, std::string> templateNames_; // template id -> root name, for paths
    std::vector<Expansion> expansions_;
    std::vector<int> copies_; // see Expansion::copies
    std::vector<ExpNode> nodes_;
    std::vector<FieldSource> sources_; // see ExpComp::firstSource
    // Per template root node: its handles, each mapped to the copy being made.
    struct CopyPlan {
        detail::RemapTable remap;
        std::vector<detail::HandleId*> slots;
        std::vector<char*> sources; // the template's components, in order
        struct Field {
            std::size_t comp;      // index into sources (and the copy's components)
            std::ptrdiff_t offset; // from the component's address
            const FieldType* type;
        };
        std::vector<Field> fields;
    };
    std::vector<CopyPlan> copyPlans_; // see TemplateDecl::copyPlan
    std::vector<char*> copyTargets_;  // the components of the copy being made
};

} // namespace eng::sceneio
