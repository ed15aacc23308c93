#!/usr/bin/env bash
# Gives the Wine prefix in $WINEPREFIX the Marlett font, which Wine draws the caption buttons
# (minimise, maximise, close) and the scroll bar arrows with.
#
#   WINEPREFIX=... bash scripts/wine-fonts.sh
#
# Debian 12's Wine 8 loads none of its own fonts (fonts-wine, /usr/share/wine/fonts) into a
# prefix, whatever the locale (WINEDEBUG=+font lists no face from there), so the buttons show
# the symbol codes "0 1 r" in the dialog font instead. A font in the prefix's Windows fonts
# folder is found by every Wine process started after it is there. Run it once the prefix
# exists (after wineboot); running it again changes nothing.
set -euo pipefail

prefix=${WINEPREFIX:?wine-fonts.sh: set WINEPREFIX}
source_font=/usr/share/wine/fonts/marlett.ttf
fonts_dir="$prefix/drive_c/windows/Fonts"

if [ ! -f "$source_font" ]; then
  echo "wine-fonts: $source_font is missing: install the Debian package fonts-wine" >&2
  exit 1
fi
if [ ! -d "$fonts_dir" ]; then
  echo "wine-fonts: $fonts_dir does not exist: create the prefix first (wineboot)" >&2
  exit 1
fi
cmp -s "$source_font" "$fonts_dir/marlett.ttf" || cp "$source_font" "$fonts_dir/marlett.ttf"
