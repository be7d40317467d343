/*
 * Enters the UI's enums and component types in the shared registry under text names, so that scene
 * data can refer to a type, field, operation or enum value by its string. The enums go in first,
 * then the components, each as one chain of calls that starts from its own add. The strings are
 * the spelling scene data has to match, so renaming one breaks data that uses the old spelling,
 * while renaming a C++ member does not.
 */
#include "engine/ui/ui_types.h"

#include "engine/scene/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/joystick.h"

namespace eng {

// The flag is raised before the work starts, so a later call returns at once and no name is
// registered twice.
void registerUiTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Taken by reference, so the additions land in the shared registry and not in a copy.
    auto& r = registry();
    // Names and values are paired by hand here and in the enums below, so a new enumerator has no
    // text name until its pair is added.
    r.addEnum<UiCanvasMode>(
        "UiCanvasMode",
        {{"Screen", UiCanvasMode::Screen}, {"World", UiCanvasMode::World}, {"Pinned", UiCanvasMode::Pinned}});
    r.addEnum<UiScaleMode>("UiScaleMode", {{"MatchWidth", UiScaleMode::MatchWidth},
                                           {"MatchHeight", UiScaleMode::MatchHeight},
                                           {"Fit", UiScaleMode::Fit}});
    r.addEnum<UiShape>("UiShape",
                       {{"Rect", UiShape::Rect}, {"Rounded", UiShape::Rounded}, {"Circle", UiShape::Circle}});
    r.addEnum<UiFillMethod>("UiFillMethod", {{"None", UiFillMethod::None},
                                             {"Horizontal", UiFillMethod::Horizontal},
                                             {"Vertical", UiFillMethod::Vertical},
                                             {"Radial", UiFillMethod::Radial}});
    // One flat list serves both straight fill directions; nothing here ties Left and Right to
    // Horizontal, or Bottom and Top to Vertical.
    r.addEnum<UiFillOrigin>("UiFillOrigin", {{"Left", UiFillOrigin::Left},
                                             {"Right", UiFillOrigin::Right},
                                             {"Bottom", UiFillOrigin::Bottom},
                                             {"Top", UiFillOrigin::Top}});
    r.addEnum<UiTextAlign>(
        "UiTextAlign",
        {{"Left", UiTextAlign::Left}, {"Center", UiTextAlign::Center}, {"Right", UiTextAlign::Right}});
    r.addEnum<UiTextVAlign>(
        "UiTextVAlign",
        {{"Top", UiTextVAlign::Top}, {"Middle", UiTextVAlign::Middle}, {"Bottom", UiTextVAlign::Bottom}});

    // The keys a button's shortcut can name.
    r.addEnum<Key>("Key", {{"None", Key::Unknown},
                           {"Escape", Key::Escape},
                           {"Enter", Key::Enter},
                           {"Space", Key::Space},
                           {"Tab", Key::Tab},
                           {"Backspace", Key::Backspace}});

    // The member pointer carries the field's type, so a field is described here by its name and
    // address alone.
    r.add<UiCanvas>("UiCanvas")
        .field("mode", &UiCanvas::mode)
        .field("referenceResolution", &UiCanvas::referenceResolution)
        .field("scaleMode", &UiCanvas::scaleMode)
        .field("sortOrder", &UiCanvas::sortOrder)
        .field("size", &UiCanvas::size)
        .field("faceCamera", &UiCanvas::faceCamera);
    r.add<UiRect>("UiRect")
        .field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("pivot", &UiRect::pivot)
        .field("size", &UiRect::size)
        .field("offset", &UiRect::offset);
    // Has no fields to set; the entry makes the type known by name.
    r.add<UiSafeArea>("UiSafeArea");
    // The text can be reached in two ways: as the field "text", and through the operation
    // "SetText", which calls setText with its argument.
    r.add<UiLabel>("UiLabel")
        .field("text", &UiLabel::text)
        .field("fontSize", &UiLabel::fontSize)
        .field("color", &UiLabel::color)
        .field("align", &UiLabel::align)
        .field("vAlign", &UiLabel::vAlign)
        .field("wrap", &UiLabel::wrap)
        .field("sizeToFit", &UiLabel::sizeToFit)
        .field("outlineColor", &UiLabel::outlineColor)
        .field("outlineWidth", &UiLabel::outlineWidth)
        .field("shrinkToFit", &UiLabel::shrinkToFit)
        .op("SetText", &UiLabel::setText);
    // Of the fill settings, just the amount also has an operation; the method, origin and
    // direction are registered as fields alone.
    r.add<UiImage>("UiImage")
        .field("color", &UiImage::color)
        .field("sprite", &UiImage::sprite)
        .field("shape", &UiImage::shape)
        .field("cornerRadius", &UiImage::cornerRadius)
        .field("fillMethod", &UiImage::fillMethod)
        .field("fillAmount", &UiImage::fillAmount)
        .field("fillOrigin", &UiImage::fillOrigin)
        .field("fillClockwise", &UiImage::fillClockwise)
        .field("blocksPointers", &UiImage::blocksPointers)
        .op("SetFillAmount", &UiImage::setFillAmount);
    // Repeats field names used by other types, such as "color" and "faceCamera"; each belongs to
    // the type whose chain it is in.
    r.add<UiSprite>("UiSprite")
        .field("sprite", &UiSprite::sprite)
        .field("color", &UiSprite::color)
        .field("worldSize", &UiSprite::worldSize)
        .field("faceCamera", &UiSprite::faceCamera);
    // The three notifications are registered as fields beside the plain settings, so they are
    // described in the same way as data.
    r.add<UiButton>("UiButton")
        .field("interactable", &UiButton::interactable)
        .field("shortcut", &UiButton::shortcut)
        .field("onPress", &UiButton::onPress)
        .field("onRelease", &UiButton::onRelease)
        .field("onClick", &UiButton::onClick)
        .op("SetInteractable", &UiButton::setInteractable);
    r.add<UiJoystick>("UiJoystick")
        .field("radius", &UiJoystick::radius)
        .field("deadZone", &UiJoystick::deadZone)
        .field("floating", &UiJoystick::floating)
        .field("hideWhenIdle", &UiJoystick::hideWhenIdle)
        .field("base", &UiJoystick::base)
        .field("knob", &UiJoystick::knob);
}

} // namespace eng
