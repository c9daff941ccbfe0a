#!/usr/bin/env bash
# The outside judges of the files the compile writes, too heavy for
# `make test`: a sample book is compiled to every format in both presets,
# then epubcheck reads the EPUBs, LibreOffice turns the DOCX and ODT files
# into PDF, and pdftotext must find the sample's words, in order, in our PDF
# and in LibreOffice's.
# Usage: scripts/check-formats.sh <build folder holding tests/compile_sample>
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/tests/compile_sample"

scripts/install-deps.sh --judges >/dev/null
[ -x "$tool" ] || { echo "check-formats: $tool is not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same book as the writers' own tests: parts, a chapter without a title,
# italics, bold, a scene break, a quote, Greek, Chinese and Hebrew text, and
# characters XML forbids in the title and the text.
make_sample() {
  local book=$1
  mkdir -p "$book/manuscript"
  printf '{\n  "name": "Salt \\u0001& <Stone>",\n  "author": "Ada Byron",\n  "manuscriptFormat": "md"\n}\n' \
    >"$book/project.json"
  printf '{\n  "version": 1,\n  "sceneBreak": "* * *",\n  "language": "en-US"\n}\n' >"$book/compile.json"
  cat >"$book/manuscript/order.json" <<'EOF'
{
  "chapters": ["chapter-01.md", "chapter-02.md", "chapter-03.md"],
  "scenes": null,
  "parts": [
    {"id": "p1", "label": "Part One", "before": "chapter-01.md"},
    {"id": "p2", "label": "Part Two", "before": "chapter-03.md"}
  ]
}
EOF
  cat >"$book/manuscript/chapter-01.md" <<'EOF'
# Arrival

She came in *quietly* and **late**.
The door shut.
* * *
Morning.
> A line quoted,
> and its second.
## Later
Evening.
EOF
  printf 'Καλημέρα κόσμε.\n你好，世界。\nשלום עולם.\nbad\002 byte\n' >"$book/manuscript/chapter-02.md"
  printf '# Ending \003<&>\n\nThe end.\n' >"$book/manuscript/chapter-03.md"
}

# A book with no chapter at all must still give files the judges take.
make_empty() {
  mkdir -p "$1/manuscript"
  printf '{\n  "name": "Nothing Yet",\n  "author": "",\n  "manuscriptFormat": "md"\n}\n' >"$1/project.json"
}

# The sample's words in reading order, as every format must show them.
WORDS=(One Arrival came quietly late door Morning quoted second Later Evening
  Καλημέρα κόσμε 你好 世界 שלום bad byte Two Ending end)

failures=0
judge() {  # judge <what> <command...>: runs a judge, shows what it said
  local what=$1
  shift
  echo "== $what"
  if "$@" >"$work/said" 2>&1; then
    sed 's/^/   /' "$work/said"
  else
    sed 's/^/   /' "$work/said"
    echo "   FAILED: $what"
    failures=$((failures + 1))
  fi
}

# The words of the PDF in order; a word hyphenated at a line's end is joined.
words_in_order() {
  local pdf=$1 text rest word
  text=$(pdftotext -enc UTF-8 "$pdf" - | sed -e ':a' -e 'N' -e '$!ba' -e 's/-\n//g' -e 's/\xc2\xad\n//g')
  rest=$text
  for word in "${WORDS[@]}"; do
    if [[ $rest != *"$word"* ]]; then
      echo "\"$word\" is missing or out of order in $(basename "$pdf")"
      return 1
    fi
    rest=${rest#*"$word"}
  done
  echo "$(basename "$pdf"): all ${#WORDS[@]} words in order"
}

# The sample's PDFs must hold its words; the empty book's must be readable.
read_words() {
  local what=$1 pdf=$2
  case $(basename "$pdf") in
    empty-*) judge "pdftotext $what" pdftotext "$pdf" /dev/null ;;
    *) judge "pdftotext $what" words_in_order "$pdf" ;;
  esac
}

# LibreOffice's PDF of a DOCX or ODT file; any error it prints fails.
convert_with_libreoffice() {
  local file=$1 out
  out=$(timeout 300 soffice -env:UserInstallation="file://$work/office-profile" --headless \
    --convert-to pdf --outdir "$work/office" "$file" 2>&1) || { echo "$out"; return 1; }
  echo "$out"
  if grep -qi 'error' <<<"$out"; then return 1; fi
  [ -s "$work/office/$(basename "${file%.*}").pdf" ] || { echo "no PDF was written"; return 1; }
}

make_sample "$work/book"
make_empty "$work/empty"
mkdir -p "$work/out" "$work/office"
for preset in manuscript book; do
  for format in epub docx odt pdf; do
    judge "compile $preset $format" "$tool" "$work/book" "$format" "$preset" \
      "$work/out/$preset-$format.$format"
    judge "compile the empty book, $preset $format" "$tool" "$work/empty" "$format" "$preset" \
      "$work/out/empty-$preset-$format.$format"
  done
done

for epub in "$work"/out/*.epub; do
  [ -f "$epub" ] || continue
  # The jar itself: its /usr/bin wrapper needs binfmt_misc, which containers lack.
  judge "epubcheck $(basename "$epub")" java -jar /usr/share/java/epubcheck.jar "$epub"
done
for file in "$work"/out/*.docx "$work"/out/*.odt; do
  [ -f "$file" ] || continue
  judge "LibreOffice $(basename "$file") to PDF" convert_with_libreoffice "$file"
  pdf="$work/office/$(basename "${file%.*}").pdf"
  [ -f "$pdf" ] || continue
  read_words "LibreOffice's $(basename "$pdf")" "$pdf"
done
for pdf in "$work"/out/*.pdf; do
  [ -f "$pdf" ] || continue
  read_words "$(basename "$pdf")" "$pdf"
done

if [ "$failures" -gt 0 ]; then
  echo "check-formats: $failures judge(s) failed"
  exit 1
fi
echo "check-formats: every judge passed"
