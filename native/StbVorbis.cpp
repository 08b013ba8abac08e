// The one definition of the stb_vorbis decoder in the program; everything else includes its
// declarations only.
#include <stb_vorbis.h>
