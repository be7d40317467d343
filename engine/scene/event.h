#pragma once
// A scene event: an ordered list of calls set in the scene, each a target and the name
// of one of its registered operations (with at most one plain argument). The object
// operation "SetActive" is always available.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/registry.h"

namespace eng {

struct SceneEventCall {
    Ref<Component> target; // a component's operation...
    Ref<Object> object;    // ...or "SetActive" of an object
    std::string operation;
    OpArg argument;
};

class SceneEvent {
public:
    std::vector<SceneEventCall> calls;

    SceneEvent() = default;
    // A copy (the event of a cloned component, say) has the scene-set calls only: code
    // listeners belong to whoever added them to this event, and would otherwise run for
    // the clone too.
    SceneEvent(const SceneEvent& other) : calls(other.calls) {}
    SceneEvent& operator=(const SceneEvent& other) {
        calls = other.calls;
        return *this;
    }
    SceneEvent(SceneEvent&&) = default;
    SceneEvent& operator=(SceneEvent&&) = default;

    void add(Component& target, std::string operation, OpArg argument = {});
    void addSetActive(Object& object, bool active);
    // Code listeners run after the scene-set calls.
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    // Calls whose target is gone are skipped.
    void invoke() const;
    bool empty() const { return calls.empty() && listeners_.empty(); }

private:
    std::vector<std::function<void()>> listeners_;
};

namespace detail {
template <> struct FieldTraits<SceneEvent> {
    static std::unique_ptr<FieldType> make() { return SimpleTraits<FieldKind::Event>::makeFor<SceneEvent>(); }
};
} // namespace detail

} // namespace eng
