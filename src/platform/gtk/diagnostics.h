#pragma once
// Measurements and checks for the benchmark and the smoke test, each off
// unless its environment variable is set:
//   OAKSCRIBE_STARTUP_TIMING=1   prints when the window is mapped and when
//                                the page first paints its content;
//   OAKSCRIBE_BRIDGE_SELFCHECK=1 makes the page call operations through the
//                                bridge (one of them creates a project in
//                                the folder chosen in its dialog) and prints
//                                what came back;
//   OAKSCRIBE_SPELLING_REPORT=1  prints the spelling dictionaries in use and
//                                the items of every context menu shown;
//   OAKSCRIBE_TYPING_TIMING=1    prints key-to-frame times of the keys typed
//                                (=bare:N: into a bare text field of N words
//                                that replaces the page).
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
