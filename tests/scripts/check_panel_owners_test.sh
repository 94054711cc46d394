#!/usr/bin/env bash
# The panel-owner check passes on the real tree, and on a small tree fails for a second file
# that writes an open flag (by assignment, compound assignment, reference or conditional
# lvalue), naming the file and line, while reads, declarations and view copies pass.
# Usage: tests/scripts/check_panel_owners_test.sh <repository root>
set -uo pipefail
root=${1:?repository root}
check="$root/scripts/check_panel_owners.sh"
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

tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/src"/{client,screens,accounts}
  cat >"$work/tree/src/client/reader_panel_state.h" <<'H'
struct ReaderPanelState {
    int ReaderKind = 0;
};
H
  cat >"$work/tree/src/client/reader_panel_state.cpp" <<'C'
void readerClose(ReaderPanelState& r) { r.ReaderKind = 0; }
C
  cat >"$work/tree/src/screens/reader.cpp" <<'C'
// ui.ReaderKind = 3; in a comment is no write
bool shows(const ReaderPanelState& ui) { return ui.ReaderKind == 8 && ui.ReaderKind != 12; }
void view(View& v, const ReaderPanelState& ui) { v.ReaderKind = ui.ReaderKind; }
const char* text = "ui.ReaderKind = 4;";
bool both(const S& s) { return a && s.TextEntryOpen; }
void follow(const ReaderPanelState& ui) { const int& kind = ui.ReaderKind; (void)kind; }
C
}

tree
if ! out=$(bash "$check" "$work/tree" 2>&1); then fail "reads, copies and comments: $out"; fi

while IFS='|' read -r what line; do
  tree
  printf '%s\n' "$line" >>"$work/tree/src/screens/reader.cpp"
  if out=$(bash "$check" "$work/tree" 2>&1); then
    fail "$what passed"
  elif [[ $out != *"src/screens/reader.cpp:7: writes "* ]]; then
    fail "$what: $out"
  fi
done <<'CASES'
assignment|void open(ReaderPanelState& ui) { ui.ReaderKind = 8; }
compound|void open(ReaderPanelState& ui) { ui.ReaderKind |= 8; }
increment|void next(ReaderPanelState& ui) { ++ui.ReaderKind; }
reference|void bind(ReaderPanelState& ui) { int& kind = ui.ReaderKind; kind = 2; }
address|void bind(ReaderPanelState& ui) { set(&ui.ReaderKind); }
exchange|void swap(ReaderPanelState& ui) { std::exchange(ui.ReaderKind, 0); }
conditional|void pick(S& s, bool a) { (a ? s.JoinModeSelectOpen : s.TestToolsOpen) = true; }
other flag|void open(S& s) { s.TextEntryOpen = true; }
CASES

[ $failures -eq 0 ] || exit 1
echo "panel owner check: all cases pass"
