#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, fetches the fonts, configures and builds.
# Idempotent: with nothing missing it only configures with the options given and builds.
# Usage: scripts/setup.sh [build-dir] [cmake options...]
#        scripts/setup.sh --packages   (the Debian packages only: CI's checks run before a build)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build"}
shift || true

packages=(build-essential cmake ninja-build pkg-config clang libgtest-dev libgmock-dev
  libbenchmark-dev libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libasio-dev
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libsimpleini-dev libavformat-dev
  libavcodec-dev libswscale-dev libswresample-dev fonts-noto-core libcpp-httplib-dev
  libsqlite3-dev libclang-rt-14-dev clang-format xvfb npm)

missing=()
for p in "${packages[@]}"; do
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
[ "$build" != --packages ] || exit 0

# Fonts are fetched, never committed.
fonts="$root/assets"
mkdir -p "$fonts"
if [ ! -f "$fonts/Rajdhani-Medium.ttf" ] || [ ! -f "$fonts/Rajdhani-SemiBold.ttf" ]; then
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent @expo-google-fonts/rajdhani >/dev/null && tar xzf ./*.tgz)
  cp "$tmp/package/500Medium/Rajdhani_500Medium.ttf" "$fonts/Rajdhani-Medium.ttf"
  cp "$tmp/package/600SemiBold/Rajdhani_600SemiBold.ttf" "$fonts/Rajdhani-SemiBold.ttf"
  rm -rf "$tmp"
fi
if [ ! -f "$fonts/NotoSans-Regular.ttf" ]; then
  noto=$(find /usr/share/fonts -name 'NotoSans-Regular.ttf' | head -n 1)
  [ -n "$noto" ] && cp "$noto" "$fonts/NotoSans-Regular.ttf"
fi

# Options given are applied on every call, to a build folder that already exists as well.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ $# -gt 0 ]; then
  cmake -S "$root" -B "$build" "$@"
fi
cmake --build "$build" -j "$(nproc)"
