#pragma once
// The texts that the program and the content tools must agree on: asset names, the atlas page
// suffix and the letter sets of the bitmap fonts. Plain literals, so the tools include this
// header without linking the framework.

#include <string_view>

namespace kivo_literals {

// Asset files read at start-up.
inline constexpr std::u16string_view ATLAS_TABLE = u"atlases";
inline constexpr std::u16string_view FONT_TABLE = u"fonts";
inline constexpr std::u16string_view SPRITE_TABLE = u"sprites";
inline constexpr std::u16string_view MUSIC_LIST = u"list.music";
inline constexpr std::u16string_view EFFECT_LIST = u"list.effects";
inline constexpr std::u16string_view PICTURE_LIST = u"list.pictures";

// Atlases the program finds by name; a page's image is the atlas name, the page number in
// decimal and this suffix.
inline constexpr std::u16string_view MAIN_ATLAS = u"main";
inline constexpr std::u16string_view SPRITE_ATLAS = u"sprites";
inline constexpr std::u16string_view FONT_ATLAS = u"font";
inline constexpr std::u16string_view PAGE_SUFFIX = u".png";

// Bitmap font letter sets. ALT_LETTERS[i] is the other form of LETTERS[i]; the accented sets
// are aligned the same way, ACCENTED_BASES[i] is the base letter of ACCENTED_LETTERS[i] and
// ACCENT_MARKS[i] the number of its accent (0 grave, 1 acute, 2 circumflex, 3 diaeresis,
// 4 cedilla, 5 tilde).
inline constexpr std::u16string_view LETTERS = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::u16string_view ALT_LETTERS = u"abcdefghijklmnopqrstuvwxyz";
inline constexpr std::u16string_view EXTRA_CHARS = u"0123456789.,:;!?'\"-+*/()%&#@";
inline constexpr std::u16string_view ACCENTED_LETTERS = u"\u00C0\u00C1\u00C2\u00C4\u00C7\u00C8\u00C9\u00CA\u00CB\u00CC\u00CD\u00CE\u00CF\u00D1\u00D2\u00D3\u00D4\u00D6\u00D9\u00DA\u00DB\u00DC";
inline constexpr std::u16string_view ALT_ACCENTED_LETTERS = u"\u00E0\u00E1\u00E2\u00E4\u00E7\u00E8\u00E9\u00EA\u00EB\u00EC\u00ED\u00EE\u00EF\u00F1\u00F2\u00F3\u00F4\u00F6\u00F9\u00FA\u00FB\u00FC";
inline constexpr std::u16string_view ACCENTED_BASES = u"AAAACEEEEIIIINOOOOUUUU";
inline constexpr std::u16string_view ALT_ACCENTED_BASES = u"aaaaceeeeiiiinoooouuuu";
inline constexpr std::u16string_view ACCENT_MARKS = u"0123401230123501230123";
inline constexpr int ACCENT_COUNT = 6;

// Characters at or above U+0200 that word wrap keeps inside words (quotes, ellipsis, currency).
inline constexpr std::u16string_view WORD_CHARS = u"\u2018\u2019\u201A\u201C\u201D\u201E\u2026\u20AC\u2122";

static_assert(LETTERS.size() == ALT_LETTERS.size());
static_assert(ACCENTED_LETTERS.size() == ALT_ACCENTED_LETTERS.size());
static_assert(ACCENTED_LETTERS.size() == ACCENTED_BASES.size());
static_assert(ACCENTED_LETTERS.size() == ALT_ACCENTED_BASES.size());
static_assert(ACCENTED_LETTERS.size() == ACCENT_MARKS.size());

}  // namespace kivo_literals
