/*
 * Fills a scene event with calls on components or objects and runs them: invoke works through
 * copies of both lists in order, scene-set calls first, then code listeners.
 */
#include "engine/scene/event.h"

#include "engine/core/log.h"

namespace eng {

void SceneEvent::add(Component& target, std::string operation, OpArg argument) {
    calls.push_back({Ref<Component>(target), {}, std::move(operation), std::move(argument)});
}

void SceneEvent::addSetActive(Object& object, bool active) {
    calls.push_back({{}, Ref<Object>(object), "SetActive", active});
}

void SceneEvent::invoke() const {
    // Copy: a call may change this event (a target destroying its owner, say).
    auto snapshot = calls;
    // Copied for the same reason: a listener that adds another would otherwise grow the list under
    // the loop.
    auto listeners = listeners_;
    for (const SceneEventCall& call : snapshot) {
        if (Object* o = call.object.get()) {
            if (const bool* active = std::get_if<bool>(&call.argument)) {
                o->setActive(*active);
            } else {
                log::error("SetActive of '" + o->name() + "' needs a bool argument");
            }
        } else if (Component* c = call.target.get()) {
            invokeOperation(*c, call.operation, call.argument);
        }
    }
    for (auto& l : listeners)
        l();
}

} // namespace eng
