#!/usr/bin/env bash
# Fails (exit 1, listing file:line and the include) when
# - code outside src/platform/ includes a header of a library that only the platform layer may
#   use: SDL, Asio, curl, OpenSSL, FFmpeg, SimpleIni;
# - a file in src/<layer>/ includes ("sub/file.h") from a higher layer than its own, or a header
#   below host includes the Game context (game.h, globals.h).
# Usage: scripts/check_boundaries.sh [repository root]
set -euo pipefail
root=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"}
cd "$root"
status=0

# <SDL.h>, <SDL2/SDL.h>, "SDL_image.h", <asio.hpp>, <asio/...>, <curl/curl.h>,
# <openssl/...>, <libavformat/...>, <libswscale/...>, <SimpleIni.h>
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*/)?(SDL[^>"]*|asio(\.hpp|/[^>"]*)|curl/[^>"]*|openssl/[^>"]*|libav[a-z]*/[^>"]*|libsw[a-z]*/[^>"]*|SimpleIni\.h)[>"]'
sources=(--include='*.h' --include='*.hpp' --include='*.hh' --include='*.c' --include='*.cc'
  --include='*.cpp' --include='*.cxx' --include='*.inl' --include='*.inc')

dirs=()
for d in src tests tools bench fuzz; do
  [ -d "$d" ] && dirs+=("$d")
done
[ ${#dirs[@]} -gt 0 ] || exit 0

hits=$(grep -rnE "${sources[@]}" "$pattern" "${dirs[@]}" | grep -v '^src/platform/' || true)
if [ -n "$hits" ]; then
  echo "Only src/platform/ may include these library headers:" >&2
  # file:line only, then the offending include for context.
  printf '%s\n' "$hits" | sed -E 's/^([^:]+:[0-9]+):[[:space:]]*/\1: /' >&2
  status=1
fi

# The layers, bottom up (ARCHITECTURE.md): a file includes only from its own rank or below.
# Files directly in src/ (main.cpp and the Game context) are the top.
declare -A rank=(
  [platform]=0 [core]=0
  [text]=1
  [sim]=2
  [net]=3
  [npc]=4 [replay]=4 [storage]=4 [client]=4
  [accounts]=5
  [host]=6 [directory]=6
  [ui]=7 [screens]=7 [devtools]=7
  [app]=8 [main]=8
)
hostRank=${rank[host]}

violations=()
unknown=()
if [ -d src ]; then
  for dir in src/*/; do
    d=$(basename "$dir")
    [ -n "${rank[$d]+x}" ] || unknown+=("src/$d/ has no place in the layering table")
  done
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    [[ $text =~ \"([^\"]*)\" ]] || continue
    inc=${BASH_REMATCH[1]}
    layer=${file#src/}  # src/<layer>/...; a file directly in src/ is main
    if [[ $layer == */* ]]; then layer=${layer%%/*}; else layer=main; fi
    [ -n "${rank[$layer]+x}" ] || continue  # reported above
    own=${rank[$layer]}
    why=""
    if [[ $inc == game.h || $inc == globals.h ]]; then
      case $file in
        *.h | *.hpp | *.hh | *.inl)
          ((own >= hostRank)) || why="a header below host forward-declares struct Game instead of including it"
          ;;
      esac
    elif [[ $inc == *..* ]]; then
      why="include by the path from src/"
    elif [[ $inc == */* ]]; then
      sub=${inc%%/*}
      if [ -n "${rank[$sub]+x}" ]; then
        ((rank[$sub] <= own)) || why="$layer may not include $sub"
      elif [ -d "src/$sub" ]; then
        why="src/$sub/ has no place in the layering table"
      fi
    fi
    [ -n "$why" ] || continue
    violations+=("$file:$line: #include \"$inc\" ($why)")
  done < <(grep -rnE "${sources[@]}" '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src || true)
fi
if [ ${#unknown[@]} -gt 0 ] || [ ${#violations[@]} -gt 0 ]; then
  echo "Layering: a file includes only from its own layer or below:" >&2
  printf '%s\n' "${unknown[@]}" "${violations[@]}" | sed '/^$/d' >&2
  status=1
fi
exit $status
