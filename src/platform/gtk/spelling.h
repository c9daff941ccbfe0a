#pragma once
// Spell checking in the page's text fields, with the dictionaries chosen by
// spellingLanguages (platform/languages.h) from those installed.
#include <webkit2/webkit2.h>

namespace oak::gtk {

void enableSpellChecking(WebKitWebContext* context);

}  // namespace oak::gtk
