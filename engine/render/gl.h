#pragma once
// The one GL header: OpenGL ES 3.0 on desktop and WebGL2 in the browser.

#include <GLES3/gl3.h>
