/*
 * Loads the default font at the first request and pairs it with a measurer that the UI can lay
 * text out with.
 */
#include "engine/render/scene/font_service.h"

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"

namespace eng {

FontService::FontService(Engine&) {}

Font* FontService::font() {
    if (!tried_) {
        tried_ = true;
        std::string error;
        font_ = Font::loadDefault(&error);
        // The measurer keeps a reference to the font inside font_, so font_ must not be reset
        // while it exists.
        if (font_)
            measurer_.emplace(*font_);
        else
            log::error("text will not show: " + error);
    }
    return font_ ? &*font_ : nullptr;
}

const TextMeasurer& FontService::measurer() {
    font();
    if (measurer_) return *measurer_;
    return fallback_;
}

void useGameFontForUi(Engine& engine) {
    engine.service<UiSystem>().setTextMeasurer(&engine.service<FontService>().measurer());
}

} // namespace eng
