#!/usr/bin/env bash
# Draws Kavelin's pictures with ImageMagick into OUTDIR as .ico files: the
# program icon (a shield), the three tray icons (protection on, off, and the
# blink step), the start and stop pictures of the main window and the
# pop-up's two diamonds. Every picture is drawn large on a 64-pixel grid and
# scaled down, so the small sizes stay smooth.
set -euo pipefail
out="${1:?usage: draw_pictures.sh OUTDIR}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The shield outline on a 64 x 64 grid.
shield="path 'M 32,3 L 57,11 L 57,29 C 57,45 46,55 32,61 C 18,55 7,45 7,29 L 7,11 Z'"
# Its left half, a shade lighter, gives it some depth.
shield_left="path 'M 32,3 L 7,11 L 7,29 C 7,45 18,55 32,61 Z'"
check="polyline 19,32 28,42 46,21"
cross="path 'M 22,20 L 42,44 M 42,20 L 22,44'"

# draw_shield NAME FILL LIGHT EDGE MARK
draw_shield() {
  local name="$1" fill="$2" light="$3" edge="$4" mark="$5"
  convert -size 64x64 xc:none \
    -fill "$fill" -stroke "$edge" -strokewidth 3 -draw "$shield" \
    -fill "$light" -stroke none -draw "$shield_left" \
    -fill none -stroke "$edge" -strokewidth 3 -draw "$shield" \
    -fill none -stroke white -strokewidth 7 -draw "stroke-linecap round stroke-linejoin round $mark" \
    "$work/$name-64.png"
}

# draw_disc NAME FILL EDGE SYMBOL
draw_disc() {
  local name="$1" fill="$2" edge="$3" symbol="$4"
  convert -size 64x64 xc:none \
    -fill "$fill" -stroke "$edge" -strokewidth 4 -draw "circle 32,32 32,4" \
    -fill white -stroke none -draw "$symbol" \
    "$work/$name-64.png"
}

# draw_diamond NAME FILL EDGE: the pop-up's mark, a diamond with a white letter i.
draw_diamond() {
  local name="$1" fill="$2" edge="$3"
  convert -size 64x64 xc:none \
    -fill "$fill" -stroke "$edge" -strokewidth 3 -draw "polygon 32,2 62,32 32,62 2,32" \
    -fill white -stroke none -draw "circle 32,18 32,13" -draw "roundrectangle 27,26 37,49 3,3" \
    "$work/$name-64.png"
}

# to_icon NAME SIZE...: the picture at each size in one .ico file.
to_icon() {
  local name="$1"
  shift
  local sizes=()
  for s in "$@"; do
    convert "$work/$name-64.png" -filter Lanczos -resize "${s}x${s}" "$work/$name-$s.png"
    sizes+=("$work/$name-$s.png")
  done
  convert "${sizes[@]}" "$out/$name.ico"
}

draw_shield shield '#1d5fb8' '#3b82d9' '#0b2d66' "$check"
draw_shield tray_on '#1f8a3a' '#34b556' '#0d4a1c' "$check"
draw_shield tray_off '#8a8a8a' '#a8a8a8' '#4a4a4a' "$cross"
draw_shield tray_blink '#f2b705' '#ffd24d' '#8a6400' "$check"
draw_disc start '#1f8a3a' '#0d4a1c' "polygon 24,16 24,48 49,32"
draw_disc stop '#c0392b' '#6e1a12' "rectangle 20,20 44,44"
draw_diamond info_allow '#2f6fd6' '#143d85'
draw_diamond info_block '#d23b2b' '#7a150c'

to_icon shield 16 32 48
to_icon tray_on 16 32
to_icon tray_off 16 32
to_icon tray_blink 16 32
to_icon start 16 32
to_icon stop 16 32
to_icon info_allow 16 32
to_icon info_block 16 32
