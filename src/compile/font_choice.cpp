/*
 * Picks the font family for a compile by asking fontconfig what is installed. The asked name is
 * tested first, then the preset's font and the fixed fallbacks in order, and only when none is
 * there does fontconfig's own match for "serif" decide. A family that replaces the asked one comes
 * with a note naming both.
 */
#include "compile/font_choice.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "compile/compile_settings.h"

namespace oak::compile {

namespace {

constexpr std::array kFallbacks{"Liberation Serif", "DejaVu Serif", "Noto Serif"};

const FcChar8* asFc(const std::string& text) {
  return reinterpret_cast<const FcChar8*>(text.c_str());
}

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// What fontconfig draws "serif" with when none of the chain is installed.
std::string systemSerif() {
  Pattern pattern(FcNameParse(asFc("serif")), &FcPatternDestroy);
  if (!pattern) return "serif";
  // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
  // first and then the defaults.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
  FcChar8* family = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch) {
    return "serif";
  }
  // `family` points into `match`, so it is copied into the returned string before `match` is
  // destroyed.
  return reinterpret_cast<const char*>(family);
}

}  // namespace

bool isFontInstalled(std::string_view family) {
  if (family.empty()) return false;
  Pattern pattern(FcPatternCreate(), &FcPatternDestroy);
  FcPatternAddString(pattern.get(), FC_FAMILY, asFc(std::string(family)));
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FAMILY, nullptr), &FcObjectSetDestroy);
  // Listing returns just the fonts that have this family, while FcFontMatch would offer the
  // nearest substitute and make a missing font look installed.
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
      FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
  return fonts && fonts->nfont > 0;
}

FontChoice chooseFont(std::string_view wanted, std::string_view preset) {
  const std::string asked = wanted.empty() ? presetFont(preset) : std::string(wanted);
  if (isFontInstalled(asked)) return {asked, ""};
  std::vector<std::string> chain{presetFont(preset)};
  chain.insert(chain.end(), kFallbacks.begin(), kFallbacks.end());
  auto found = std::ranges::find_if(chain, isFontInstalled);
  const std::string family = found != chain.end() ? *found : systemSerif();
  return {family, "The font “" + asked + "” is not installed, so “" + family + "” was used"};
}

}  // namespace oak::compile
