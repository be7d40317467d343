#pragma once
// What a component offers so that colour and fill-amount tweens, and the colour curves of
// animator clips, can drive it. UI labels, images and sprites implement these next to
// eng::Component; the tween engine keeps the component's handle, so a tween on a destroyed
// one ends quietly.

#include "engine/core/color.h"

namespace eng {

class ColorTweenable {
public:
    virtual Color tweenColor() const = 0;
    virtual void setTweenColor(Color color) = 0;

protected:
    ~ColorTweenable() = default;
};

class FillTweenable {
public:
    virtual float tweenFill() const = 0;
    virtual void setTweenFill(float amount) = 0;

protected:
    ~FillTweenable() = default;
};

} // namespace eng
