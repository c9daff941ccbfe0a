#!/usr/bin/env bash
# Compiling a 1,000,000-word, 200-chapter book into each format, side by side
# with other programs doing the same in one run:
#   DOCX, ODT, EPUB against pandoc on the same Markdown;
#   PDF against LibreOffice turning our DOCX into PDF.
# Also the backend's peak resident memory growth while compiling, against
# the book's size on disk. Not part of `make test`.
#
#   bench/compile.sh [BUILD_DIR]     (default: build)
#
# pandoc is installed here, for the benchmark only.
set -euo pipefail

build=${1:-build}
cmake --build "$build" -j2 --target bench_compile_book >/dev/null
program=$build/bench/bench_compile_book
command -v pandoc >/dev/null || apt-get install -y pandoc >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" generate "$work"
book_kib=$(du -sk "$work/book/manuscript" | cut -f1)

now_ms() { date +%s%3N; }
# Milliseconds a command takes; its output goes to a log.
time_of() {
  local start
  start=$(now_ms)
  "$@" >>"$work/log" 2>&1 || { echo "failed: $*" >&2; tail -5 "$work/log" >&2; return 1; }
  echo $(($(now_ms) - start))
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

printf '%-6s %10s %10s %7s %7s %14s\n' format ours_ms other_ms ratio target peak_growth
for format in docx odt epub pdf; do
  if ! read -r ours growth < <("$program" compile "$work/book" "$format" "$work/ours.$format" 2>>"$work/log"); then
    printf '%-6s %10s\n' "$format" "not built: $(tail -1 "$work/log")"
    continue
  fi
  if [ "$format" = pdf ]; then
    [ -f "$work/ours.docx" ] || { printf '%-6s %10s\n' pdf "$ours (no DOCX to convert)"; continue; }
    other=$(time_of libreoffice --headless --convert-to pdf --outdir "$work/lo" "$work/ours.docx")
    target=0.50
  else
    other=$(time_of pandoc "$work/book.md" -f markdown -o "$work/pandoc.$format")
    target=0.25
  fi
  printf '%-6s %10s %10s %7s %7s %8s KiB (%sx the book)\n' "$format" "$ours" "$other" \
    "$(ratio "$ours" "$other")" "$target" "$growth" "$(ratio "$growth" "$book_kib")"
done
echo "book on disk: $book_kib KiB; memory target: at most 3x"
