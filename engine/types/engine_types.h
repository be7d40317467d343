#pragma once
// Every engine component, struct and enum that scene files may name, registered in one call.
// The app calls it once at start-up, before the game registers its own types; each module's
// own register function (physics, nav, camera, anim, fx, ui, render, audio) stays for the
// tests of that module. Calling it again does nothing.

namespace eng {

void registerEngineTypes();

} // namespace eng
