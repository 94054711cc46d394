#!/usr/bin/env bash
# Fails (exit 1, listing file:line) when code outside src/platform/ includes a header of a
# library that only the platform layer may use: SDL, Asio, curl, OpenSSL, FFmpeg, SimpleIni.
# Usage: scripts/check_boundaries.sh [repository root]
set -euo pipefail
root=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"}
cd "$root"

# <SDL.h>, <SDL2/SDL.h>, "SDL_image.h", <asio.hpp>, <asio/...>, <curl/curl.h>,
# <openssl/...>, <libavformat/...>, <libswscale/...>, <SimpleIni.h>
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*/)?(SDL[^>"]*|asio(\.hpp|/[^>"]*)|curl/[^>"]*|openssl/[^>"]*|libav[a-z]*/[^>"]*|libsw[a-z]*/[^>"]*|SimpleIni\.h)[>"]'

dirs=()
for d in src tests tools bench fuzz; do
  [ -d "$d" ] && dirs+=("$d")
done
[ ${#dirs[@]} -gt 0 ] || exit 0

hits=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.hh' --include='*.c' \
  --include='*.cc' --include='*.cpp' --include='*.cxx' --include='*.inl' \
  "$pattern" "${dirs[@]}" | grep -v '^src/platform/' || true)

if [ -n "$hits" ]; then
  echo "Only src/platform/ may include these library headers:" >&2
  # file:line only, then the offending include for context.
  printf '%s\n' "$hits" | sed -E 's/^([^:]+:[0-9]+):[[:space:]]*/\1: /' >&2
  exit 1
fi
exit 0
