#pragma once
// Components whose colour a clip may animate (images, sprites, mesh tints) implement this
// next to their component base: `class Image : public Cloneable<Image, Component>, public AnimColorTarget`.

#include "engine/core/color.h"

namespace eng {

class AnimColorTarget {
public:
    virtual ~AnimColorTarget() = default;
    virtual Color animColor() const = 0;
    virtual void setAnimColor(Color color) = 0;
};

} // namespace eng
