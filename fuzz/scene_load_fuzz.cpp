// Feeds arbitrary bytes to the scene loader: it must answer with a scene or an error
// text, never crash, leak or trip a sanitizer. The registered types cover every field
// kind, so the fuzzer can reach every value reader and every reference rule.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/event.h"
#include "engine/scene/io/scene_file.h"
#include "tests/engine/scene/io/fixture_types.h"

using namespace eng;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fixture::registerTypes();
    log::setStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SceneSettings settings = fixture::settings();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Engine engine;
    engine.registerScene(1, "fuzz", [&](Scene& s) { return loadScene(s, text, settings, "fuzz.json"); });
    if (!engine.loadSceneNow(1)) {
        // A scene that loaded must also run and clone.
        engine.frame();
        for (Transform* t : std::vector<Transform*>(engine.scene().roots()))
            if (t->object().isTemplate()) engine.scene().instantiate(t->object());
        for (fixture::Gadget* g : engine.scene().findAll<fixture::Gadget>())
            g->onFire.invoke();
        engine.frame();
    }
    return 0;
}
