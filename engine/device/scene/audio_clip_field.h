#pragma once
// Lets scene files name audio clips: a field of type AudioClipId is written as the path of
// an Ogg Vorbis or WAV file in the content folder ("sounds/hit.ogg") or null. The loader
// checks that the file reads as one before building, and the build reads it into the engine's mixer
// (once per file: every field that names it shares the clip).
//
// Include this before registering a struct or component with such a field.

#include "engine/device/mixer.h"
#include "engine/scene/registry.h"

namespace eng::detail {

template <> struct FieldTraits<AudioClipId> { static std::unique_ptr<FieldType> make(); };

} // namespace eng::detail
