#pragma once
// Vector art: an SVG document rendered with librsvg into a bitmap of the asked size.

#include <map>
#include <string>

#include "tools/art/Bitmap.h"

namespace art {

// `{{name}}` in the text replaced by vars' value; a name without a value is an error, so a
// template and its uses cannot drift apart silently.
std::string fillTemplate(const std::string& text, const std::map<std::string, std::string>& vars);

// The document scaled to fill width x height; straight (not premultiplied) RGBA. Throws ArtError
// for a document librsvg cannot read.
Bitmap renderSvg(const std::string& svg, int width, int height);

}  // namespace art
