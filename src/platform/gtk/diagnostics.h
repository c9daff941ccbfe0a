#pragma once
// Measurements and checks for the benchmarks and the desktop checks, each
// off unless its environment variable is set:
//   OAKSCRIBE_STARTUP_TIMING=1  prints when the window is mapped and when
//                               the page first paints its content;
//   OAKSCRIBE_PAGE_PROBE=FILE   injects the script in FILE into the page and
//                               prints every message it posts to the
//                               "oakscribeDiagnostics" handler (the probes
//                               live beside the checks that use them);
//   OAKSCRIBE_SPELLING_REPORT=1 prints the spelling dictionaries in use and
//                               the items of every context menu shown.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace oak::gtk {

// Before the window shows.
void watchWindow(GtkWindow* window);
// Before the page loads.
void watchPage(WebKitWebView* view);
// Once spell checking is set up.
void reportSpelling(WebKitWebContext* context);

}  // namespace oak::gtk
