#!/usr/bin/env bash
# Fails (exit 1, listing each file clang-format would change) when a C++ source under src/,
# tests/, bench/, fuzz/ or tools/ differs from the .clang-format style at the root.
# The text table (*.inc) is data spliced into an initializer and keeps its one-entry-a-line shape.
# Usage: scripts/check_format.sh [repository root]; CLANG_FORMAT picks the binary.
set -euo pipefail
root=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"}
cd "$root"
tool=${CLANG_FORMAT:-clang-format}

if ! command -v "$tool" >/dev/null 2>&1; then
  echo "check_format: $tool not found (scripts/setup.sh installs it)" >&2
  exit 1
fi
# Other major versions lay some constructs out differently; CI runs Debian 12's 14.
version=$("$tool" --version | sed -nE 's/.*version ([0-9]+)\..*/\1/p')
[ "$version" = 14 ] || echo "check_format: $tool is version ${version:-unknown}, CI uses 14" >&2

dirs=()
for d in src tests bench fuzz tools; do
  [ -d "$d" ] && dirs+=("$d")
done
[ ${#dirs[@]} -gt 0 ] || exit 0

# One run over every file; its diagnostics begin "file:line:col: error:".
out=$(find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.hh' -o -name '*.c' \
  -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' -o -name '*.inl' \) -print0 |
  sort -z | xargs -0 -r "$tool" --dry-run --Werror 2>&1) && exit 0
files=$(printf '%s\n' "$out" | sed -nE 's/^([^:]+):[0-9]+:[0-9]+: error:.*/  \1/p' | uniq)
if [ -n "$files" ]; then
  echo "Not formatted (run: clang-format -i FILE):" >&2
  printf '%s\n' "$files" >&2
else
  printf '%s\n' "$out" >&2  # the tool itself failed
fi
exit 1
