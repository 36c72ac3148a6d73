#!/usr/bin/env bash
# Makes web/awake.mp4, the page's stand-in for Wake Lock: a black 16 x 16 H.264 video (baseline,
# the profile every phone decodes) of two frames 5 s apart, no sound, no metadata, no SEI, its
# index first. A playing video keeps a phone's screen on (its CPU: BENCHMARKS.md).
# Needs Debian's ffmpeg (libx264; install-deps.sh media); commit the file (814 bytes).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$here/../scripts/install-deps.sh" media
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=black:s=16x16:r=1/5:d=10" \
  -c:v libx264 -profile:v baseline -preset veryslow -tune stillimage -pix_fmt yuv420p \
  -x264-params "keyint=2:bframes=0:ref=1:cabac=0" -bsf:v filter_units=remove_types=6 \
  -map_metadata -1 -metadata:s:v handler_name= -metadata:s:v encoder= \
  -fflags +bitexact -flags:v +bitexact -use_editlist 0 -movflags +faststart -an \
  "$here/awake.mp4"
echo "awake.mp4: $(stat -c%s "$here/awake.mp4") bytes"
