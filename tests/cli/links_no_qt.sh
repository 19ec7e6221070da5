#!/bin/sh
# Fails when the executable $1 loads any Qt library (or ldd cannot read it).
set -eu
libs="$(ldd "$1")"
if printf '%s\n' "$libs" | grep -i 'libqt'; then
  echo "$1 loads Qt" >&2
  exit 1
fi
