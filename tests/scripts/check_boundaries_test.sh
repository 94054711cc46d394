#!/usr/bin/env bash
# The boundary check passes on the real tree, and on a small tree fails for each kind of
# violation, naming the file, line and include.
# Usage: tests/scripts/check_boundaries_test.sh <repository root>
set -uo pipefail
root=${1:?repository root}
check="$root/scripts/check_boundaries.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! out=$(bash "$check" "$root" 2>&1); then
  fail "the real tree: $out"
fi

# A tree that keeps every rule, including the allowed edge cases: the Game context from any
# .cpp and from a header of host or above, a layer including its own and lower layers, and a
# client file touching a controller field whose record is declared in client/ (directly and
# through references).
cleanTree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/src"/{platform,core,sim,replay,client,host,ui}
  (
    cd "$work/tree/src" || exit 1
    printf '#include <SDL.h>\n' >platform/window.cpp
    printf '#pragma once\n#include <vector>\n' >core/resumable.h
    printf '#pragma once\n#include "core/resumable.h"\nstruct Game;\n' >sim/battle.h
    printf '#include "sim/battle.h"\n#include "game.h"\n#include "platform/clock.h"\n' >sim/battle.cpp
    printf '#pragma once\n#include "sim/battle.h"\n' >replay/viewer.h
    printf '#pragma once\n#include "game.h"\n#include "replay/viewer.h"\n' >host/server.h
    printf '#pragma once\n#include "globals.h"\n#include "host/server.h"\n' >ui/screen.h
    printf '#pragma once\nstruct ReaderPanelState {\n    int ReaderKind = 0;\n};\n' \
      >client/reader_panel_state.h
    printf '#pragma once\n#include "client/reader_panel_state.h"\n%s\n' \
      'struct obj_UIController : ReaderPanelState {' '    int MenuSize = 2, TextSize = 1;' '};' \
      >ui/ui_controller.h
    printf '#include "game.h"\nvoid readerOpen(Game& g, obj_UIController& panel) {\n%s\n' \
      '    g.UIController.ReaderKind = 1;' '    auto& ui = g.UIController;' \
      '    if (ui.ReaderKind) panel.ReaderKind = 2;' '}' >client/reader.cpp
    printf '#pragma once\n#include "globals.h"\n#include "ui/screen.h"\n%s\n' \
      '#include "ui/ui_controller.h"' 'struct Game {' '    obj_UIController UIController;' '};' >game.h
    printf '#include "game.h"\n' >main.cpp
  )
}

cleanTree
if ! out=$(bash "$check" "$work/tree" 2>&1); then
  fail "the clean tree: $out"
fi

# name | file to write | its text | what the output must name
cases=(
  'upward include|src/sim/battle.cpp|#include "sim/battle.h"\n#include "replay/viewer.h"\n|src/sim/battle.cpp:2: #include "replay/viewer.h"'
  'Game context in a low header|src/replay/viewer.h|#pragma once\n#include "game.h"\n|src/replay/viewer.h:2: #include "game.h"'
  'globals in a low header|src/sim/battle.h|#pragma once\n#include "globals.h"\n|src/sim/battle.h:2: #include "globals.h"'
  'path out of the layer|src/sim/battle.cpp|#include "../host/server.h"\n|src/sim/battle.cpp:1: #include "../host/server.h"'
  'folder not in the table|src/widgets/button.h|#pragma once\n|src/widgets/ has no place'
  'library outside platform|src/core/log.cpp|#include <openssl/evp.h>\n|src/core/log.cpp:1: #include <openssl/evp.h>'
  'UI field from sim|src/sim/battle.cpp|#include "game.h"\nint menu(Game& g) { return g.UIController.MenuSize; }\n|src/sim/battle.cpp:2: UIController.MenuSize: obj_UIController, declared in ui/ui_controller.h (ui), is above sim'
  'UI field through an auto alias|src/sim/battle.cpp|#include "game.h"\nvoid f(Game& g) {\n    auto& ui = g.UIController;\n    ui.TextSize = 0;\n}\n|src/sim/battle.cpp:4: ui.TextSize'
  'UI field through a typed parameter|src/replay/viewer.cpp|#include "game.h"\nint f(const obj_UIController* ui) { return ui->MenuSize; }\n|src/replay/viewer.cpp:2: ui->MenuSize'
)
for c in "${cases[@]}"; do
  IFS='|' read -r name file text expected <<<"$c"
  cleanTree
  mkdir -p "$(dirname "$work/tree/$file")"
  printf '%b' "$text" >"$work/tree/$file"
  if out=$(bash "$check" "$work/tree" 2>&1); then
    fail "$name: passed"
  elif [[ $out != *"$expected"* ]]; then
    fail "$name: output does not name '$expected': $out"
  fi
done

[ "$failures" -eq 0 ] && echo "check_boundaries: all cases pass"
exit $((failures > 0))
