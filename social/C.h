#pragma once
// Font identifiers of the social screens.

#include <cstdint>

struct social_C {
  static constexpr int32_t ABOUT_FONT_H = 3;
  static constexpr int32_t ABOUT_FONT_P = 4;
  static constexpr int32_t PROFILE_FONT = 3;
  static constexpr int32_t GALLERY_FONT = 4;
};
