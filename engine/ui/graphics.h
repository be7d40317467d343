#pragma once
// What UI objects show: text labels, images (coloured shapes or sprites, possibly partly
// filled) and sprites. Colours and fill amounts can be tweened (engine/tween).
// A sprite outside any canvas is a flat quad in the world, `worldSize` metres in its
// object's local x-y plane, centred on the object: ground markings, icons on buildings.

#include <string>

#include "engine/scene/component.h"
#include "engine/tween/tweenable.h"
#include "engine/ui/text_measurer.h"
#include "engine/ui/ui_draw_list.h"

namespace eng {

class UiLabel final : public Cloneable<UiLabel, Component>, public ColorTweenable {
public:
    std::string text;
    float fontSize = 36; // em height in canvas units
    Color color{1, 1, 1, 1};
    UiTextAlign align = UiTextAlign::Center;
    UiTextVAlign vAlign = UiTextVAlign::Middle;
    bool wrap = false;
    // The rectangle takes the text's size, around its pivot; with wrap only its height.
    bool sizeToFit = false;
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 0;
    // A text too large for its rectangle is drawn smaller until it fits (see text_fit.h).
    bool shrinkToFit = true;

    void setText(const std::string& value) { text = value; }
    // The size the last layout drew the text at, in canvas units after the local scales
    // (fontSize times those scales unless it had to shrink); 0 before any layout.
    float drawnFontSize() const { return drawnSize_; }
    // The size the text takes in canvas units; with wrap, broken to fit `width`.
    Vec2 preferredSize(const TextMeasurer& measurer, float width = 0) const;

    Color tweenColor() const override { return color; }
    void setTweenColor(Color c) override { color = c; }

private:
    friend class UiSystem;
    float drawnSize_ = 0;
    // The last fit, kept so a label that did not change is not measured again each frame.
    std::string fitText_;
    float fitFor_ = -1;
    Vec2 fitBox_{-1, -1};
    float fitSize_ = 0;
};

class UiImage final : public Cloneable<UiImage, Component>, public ColorTweenable, public FillTweenable {
public:
    Color color{1, 1, 1, 1};
    std::string sprite; // empty: the shape in plain colour
    UiShape shape = UiShape::Rect;
    float cornerRadius = 0; // Rounded, in canvas units
    UiFillMethod fillMethod = UiFillMethod::None;
    float fillAmount = 1; // read clamped to [0, 1]
    UiFillOrigin fillOrigin = UiFillOrigin::Left;
    bool fillClockwise = true;
    // Takes the pointers that land on it, so nothing under it (the joystick) gets them.
    bool blocksPointers = false;

    void setFillAmount(float amount);
    void setColor(Color c) { color = c; }
    // fillAmount within [0, 1]; NaN reads as 0.
    float clampedFill() const;

    Color tweenColor() const override { return color; }
    void setTweenColor(Color c) override { color = c; }
    float tweenFill() const override { return clampedFill(); }
    void setTweenFill(float amount) override { setFillAmount(amount); }
};

class UiSprite final : public Cloneable<UiSprite, Component>, public ColorTweenable {
public:
    std::string sprite;
    Color color{1, 1, 1, 1};
    Vec2 worldSize{1, 1};    // outside a canvas
    bool faceCamera = false; // outside a canvas: turned to face the camera

    void setColor(Color c) { color = c; }
    void onEnable() override;
    void onDisable() override;

    Color tweenColor() const override { return color; }
    void setTweenColor(Color c) override { color = c; }
};

} // namespace eng
