#include "tools/art/SvgRender.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <memory>

namespace art {

std::string fillTemplate(const std::string& text, const std::map<std::string, std::string>& vars) {
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t open = text.find("{{", pos);
    if (open == std::string::npos) break;
    size_t close = text.find("}}", open + 2);
    if (close == std::string::npos) throw ArtError("'{{' without '}}' in the template");
    std::string name = text.substr(open + 2, close - open - 2);
    auto found = vars.find(name);
    if (found == vars.end()) throw ArtError("the template's '" + name + "' has no value");
    out += text.substr(pos, open - pos);
    out += found->second;
    pos = close + 2;
  }
  return out + text.substr(pos);
}

Bitmap renderSvg(const std::string& svg, int width, int height) {
  if (width < 1 || height < 1 || width > 4096 || height > 4096) {
    throw ArtError("image size " + std::to_string(width) + "x" + std::to_string(height) + " outside 1..4096");
  }
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, void (*)(gpointer)> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error), g_object_unref);
  if (!handle) {
    std::string why = error ? error->message : "unreadable";
    if (error) g_error_free(error);
    throw ArtError("SVG: " + why);
  }
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
  std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()), cairo_destroy);
  RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
    std::string why = error ? error->message : "cannot be drawn";
    if (error) g_error_free(error);
    throw ArtError("SVG: " + why);
  }
  cairo_surface_flush(surface.get());
  // Cairo keeps premultiplied 0xAARRGGBB words; the packer premultiplies straight colours itself.
  Bitmap out(width, height, 4);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      uint32_t p = row[x];
      unsigned a = p >> 24;
      uint8_t* o = out.at(x, y);
      for (int k = 0; k < 3; ++k) {
        unsigned c = (p >> (16 - 8 * k)) & 0xFF;
        o[k] = static_cast<uint8_t>(a ? (c * 255 + a / 2) / a : 0);
      }
      o[3] = static_cast<uint8_t>(a);
    }
  }
  return out;
}

}  // namespace art
