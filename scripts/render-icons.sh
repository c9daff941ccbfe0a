#!/usr/bin/env bash
# Renders the application icon's PNG sizes for the hicolor theme from its SVG.
# Usage: render-icons.sh ICON.svg OUTPUT_DIR SIZE...
# Writes OUTPUT_DIR/hicolor/SIZExSIZE/apps/<icon name>.png for each size.
set -euo pipefail
svg=$1
out=$2
shift 2
name=$(basename "$svg" .svg)
for size in "$@"; do
  dir=$out/hicolor/${size}x${size}/apps
  mkdir -p "$dir"
  rsvg-convert --width "$size" --height "$size" --output "$dir/$name.png.tmp" "$svg"
  mv "$dir/$name.png.tmp" "$dir/$name.png"
done
