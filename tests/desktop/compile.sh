#!/usr/bin/env bash
# Project Settings → Compile in the real window: a page probe opens the panel,
# picks PDF and presses "Compile…"; the real save dialog is answered with a
# path; the PDF written there holds both chapters' words, and the panel says
# where it went. Leaves a picture of the window with the result.
# Usage: compile.sh PROGRAM ARTIFACT_DIR
set -euo pipefail
program=$1
artifacts=$2
source "$(dirname "$0")/app_check.sh"
start_x_session || fail "no X session"

book=$HOME/Documents/harbour
make_book "$book" "Harbour Lights"
printf '# Harbour\n\nThe *fog* came in.\n' >"$book/manuscript/chapter-01.md"
printf '# Open Sea\n\nNo land in sight.\n' >"$book/manuscript/chapter-02.md"
target=$HOME/Out/harbour.pdf
mkdir -p "$HOME/Out"

# Drives the page as a person would, through its controls only, and reports
# what the panel says once the compile has ended.
cat >"$work/probe.js" <<'JS'
(() => {
  const report = (what, value) =>
    window.webkit.messageHandlers.oakscribeDiagnostics.postMessage(what + " " + JSON.stringify(value));
  const until = async (find, what) => {
    for (let i = 0; i < 600; i++) {
      const found = find();
      if (found) return found;
      await new Promise((resume) => setTimeout(resume, 100));
    }
    throw new Error("no " + what);
  };
  const button = (scope, name) =>
    [...(scope ?? document).querySelectorAll("button")].find((b) => b.textContent.trim() === name);
  const labelled = (name) =>
    [...document.querySelectorAll("label")].find((l) => l.querySelector(".settings-label")?.textContent === name)
      ?.querySelector("select, input");
  window.addEventListener("load", async () => {
    try {
      (await until(() => button(document.querySelector(".sidebar"), "Project Settings"), "sidebar")).click();
      const section = () =>
        [...document.querySelectorAll(".settings-collapsible-header")].find((b) => b.textContent.endsWith("Compile"));
      (await until(section, "Compile section")).click();
      const format = await until(() => labelled("Format"), "format choice");
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(format, "pdf");
      format.dispatchEvent(new Event("change", { bubbles: true }));
      await until(() => document.querySelector(".compile-panel .save-saved"), "saved settings");
      button(document, "Compile…").click();
      const said = await until(
        () => [...document.querySelectorAll(".compile-panel p")].find((p) => /^Compile(d to| failed)/.test(p.textContent)),
        "result",
      );
      said.scrollIntoView();
      report("compile", said.textContent);
    } catch (failure) {
      report("compile", String(failure));
    }
  });
})();
JS

OAKSCRIBE_PAGE_PROBE=$work/probe.js "$program" "$book" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
wait_for 90 find_window || fail "no window appeared"

dialog=""
dialog_shown() {
  dialog=$(xdotool search --onlyvisible --name '^Compile$' 2>/dev/null | head -n1)
  [ -n "$dialog" ]
}
wait_for 90 dialog_shown || fail "no save dialog"
# The name field holds the default name with its stem selected: all of it is replaced.
xdotool windowfocus --sync "$dialog" key ctrl+l ctrl+a type --delay 20 "$target"
confirm_until_closed Compile || fail "the save dialog did not close"

reported() { grep -q '^oakscribe-compile ' "$work/app.out"; }
wait_for 120 reported || fail "the panel said nothing"
said=$(sed -n 's/^oakscribe-compile //p' "$work/app.out")
[ "$said" = "\"Compiled to $target\"" ] || fail "the panel said $said"
words=$(pdftotext "$target" - | tr -s ' \n' ' ')
for want in "The fog came in." "No land in sight."; do
  [[ "$words" == *"$want"* ]] || fail "the PDF lacks \"$want\": $words"
done

mkdir -p "$artifacts"
shot=$artifacts/desktop-compile.png
sleep 1
import -window "$window" "$shot" || fail "no picture of the window"
xdotool key ctrl+q
wait_for 20 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "Ctrl+Q did not quit"
app_pid=""
echo "desktop compile: ok (screenshot $shot)"
