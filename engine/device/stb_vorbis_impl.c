// The browser build has no prebuilt stb library, so it compiles stb_vorbis from Debian's
// header here; the desktop build links Debian's libstb instead.
#include <stb/stb_vorbis.h>
