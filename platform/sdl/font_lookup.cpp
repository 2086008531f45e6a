// The font lookup: fontconfig's best match for Japanese text.
#include "platform/sdl/font_lookup.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

namespace fontlookup {

namespace {

// Compares every family name the matched font lists, ignoring case; the loop ends at the first
// index fontconfig has no name for.
bool HasFamily(FcPattern* font, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (strcasecmp(reinterpret_cast<const char*>(name), family) == 0) return true;
  }
  return false;
}

}  // namespace

bool FindJapaneseFont(const char* family, Font& font) {
  if (!family || !FcInit()) return false;
  // The ":lang=ja" pattern wants Japanese coverage; the family is added only as a preference, so a
  // match comes back even when it is not installed.
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  FcChar8* name = nullptr;
  int face = 0;
  // Without a file name nothing is written to `font` and the lookup fails.
  const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  if (found) {
    // The strings are copied here because they point into `match`, which is destroyed below.
    font.file = reinterpret_cast<const char*>(path);
    font.index = FcPatternGetInteger(match, FC_INDEX, 0, &face) == FcResultMatch ? face : 0;
    font.family = FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch
                      ? reinterpret_cast<const char*>(name)
                      : "?";
    // False when fontconfig substituted another family.
    font.asked = HasFamily(match, family);
  }
  FcPatternDestroy(match);
  return found;
}

}  // namespace fontlookup
