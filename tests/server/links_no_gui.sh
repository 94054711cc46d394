#!/usr/bin/env bash
# Fails when the server-only test program carries any drawing code: a GUI library among its
# shared libraries, or a symbol of the screens, the widgets, the application or SDL.
set -u
bin=$1
[ -x "$bin" ] || { echo "no program at $bin"; exit 1; }
libs=$(ldd "$bin" 2>&1) || { echo "ldd failed: $libs"; exit 1; }
if grep -Ei 'libSDL|libav(codec|format)|libX11|libGL' <<<"$libs"; then
  echo "a GUI library is linked"; exit 1
fi
syms=$(nm -C --defined-only "$bin") || { echo "nm failed"; exit 1; }
# Operations only the screens, widgets and application define.
bad=$(grep -E ' (scr_UIGuiDraw|scr_MapDraw|scr_UpdateLayout|scr_ApplicationCreate|wireGame|SDL_[A-Za-z]+)\(' <<<"$syms")
if [ -n "$bad" ]; then
  echo "drawing or application code is linked:"; echo "$bad" | head; exit 1
fi
# The check must see the program's own symbols, or it would pass on anything.
grep -q ' serverControllerStep(' <<<"$syms" || { echo "no host symbols found: check broken"; exit 1; }
echo "no GUI library or drawing code in $bin"
