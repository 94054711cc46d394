#!/usr/bin/env bash
# Fails (exit 1, listing file:line) when a panel's or dialog's open state is written outside
# the one file that owns it: every other file opens and closes it through that file's named
# operations.
# Usage: scripts/check_panel_owners.sh [repository root]
# Writes seen in src/ (comments and literals removed, one line at a time): `x.Flag = ...`,
# compound assignment, ++/--, `std::exchange(x.Flag`, taking its address or a reference
# (`&x.Flag`, `T& r = x.Flag`), and a conditional lvalue (`(c ? x.Flag : ...) =`). Not writes:
# the declaration (`bool Flag = false;` in its record) and copying it into a view record's
# field of the same name (`v.Flag = ui.Flag;`).
set -euo pipefail
root=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"}
cd "$root"

# flag -> the one file that may write it.
declare -A owner=(
  [TextEntryOpen]=src/accounts/text_entry_dialog.cpp
  [AccountLoginOpen]=src/accounts/account_login_dialog.cpp
  [ReaderKind]=src/client/reader_panel_state.cpp
  [CampaignSelectOpen]=src/client/session_menus.cpp
  [HostConnectionSetupOpen]=src/client/session_menus.cpp
  [HostActionSelectOpen]=src/client/session_menus.cpp
  [JoinModeSelectOpen]=src/client/session_menus.cpp
  [DirectoryDestinationOpen]=src/client/session_menus.cpp
  [NetworkDiagnosticsOpen]=src/client/session_menus.cpp
  [TestToolsOpen]=src/client/session_menus.cpp
  [CheatMenuOpen]=src/devtools/cheat_command.cpp
  [TurnLogOpen]=src/client/client_panels.cpp
  [LogDetailOpen]=src/client/client_panels.cpp
  [MoveShipMenuOpen]=src/client/client_panels.cpp
  [PurchaseMenuOpen]=src/client/client_panels.cpp
  [ColorSelectOpen]=src/client/client_panels.cpp
  [TestScenarioMenuOpen]=src/client/client_panels.cpp
  [VictoryReportOpen]=src/client/client_panels.cpp
  [GalaxyOptionsHelpOpen]=src/client/client_panels.cpp
  [VictoryOpen]=src/client/snapshot_apply.cpp
)

[ -d src ] || exit 0
mapfile -t files < <(find src -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inl' \) |
  LC_ALL=C sort)
[ ${#files[@]} -gt 0 ] || exit 0
flags=$(printf '%s\n' "${!owner[@]}" | paste -sd'|')

# file:line:flag for every write of a listed flag.
hits=$(awk -v flags="$flags" '
function clean(s,   out, i, j, n, c, q) {
    if (s ~ /^[ \t]*#/ && !inBlock) return ""
    out = ""; n = length(s); i = 1
    while (i <= n) {
        if (inBlock) {
            j = index(substr(s, i), "*/")
            if (!j) return out
            i += j + 1; inBlock = 0; continue
        }
        c = substr(s, i, 1)
        if (substr(s, i, 2) == "//") break
        if (substr(s, i, 2) == "/*") { inBlock = 1; i += 2; continue }
        if (c == "\"" || (c == "\047" && !(i > 1 && substr(s, i - 1, 1) ~ /[A-Za-z0-9_]/))) {
            for (j = i + 1; j <= n; j++) {
                q = substr(s, j, 1)
                if (q == "\\") j++
                else if (q == c) break
            }
            out = out c c; i = j + 1; continue
        }
        out = out c; i++
    }
    return out
}
FNR == 1 { inBlock = 0 }
{
    s = clean($0)
    n = split(flags, f, "|")
    for (k = 1; k <= n; k++) {
        F = f[k]
        if (index(s, F) == 0) continue
        # the declaration in its record
        if (s ~ ("^[ \t]*(bool|int)[ \t]+" F "[ \t]*(=[^=].*)?;[ \t]*$")) continue
        # a view record copying the field of the same name
        t = s
        gsub("[A-Za-z_][A-Za-z_0-9]*(\\.|->)" F "[ \t]*=[ \t]*[A-Za-z_][A-Za-z_0-9.>()-]*(\\.|->)" F "[ \t]*;", "", t)
        w = "(^|[^A-Za-z_0-9])" F "[ \t]*"
        if (t ~ (w "(=[^=]|[-+*/|&^]=|\\+\\+|--)") || t ~ ("(\\+\\+|--)[ \t]*[A-Za-z_0-9.>()-]*" F "([^A-Za-z_0-9]|$)") ||
            t ~ ("std::exchange[ \t]*\\([^,]*" F "([^A-Za-z_0-9]|$)") ||
            t ~ ("(^|[^&A-Za-z_0-9)\\]])&[ \t]*[A-Za-z_][A-Za-z_0-9]*(\\.|->)" F "([^A-Za-z_0-9]|$)") ||
            t ~ ("[A-Za-z_0-9>][ \t]*&[ \t]*[A-Za-z_][A-Za-z_0-9]*[ \t]*=[ \t]*[A-Za-z_0-9.>()-]*" F "[ \t]*;") &&
                t !~ ("const[^;]*&[ \t]*[A-Za-z_][A-Za-z_0-9]*[ \t]*=") ||
            t ~ ("\\?[^:;]*" F "[ \t]*:[^;]*\\)[ \t]*=[^=]"))
            print FILENAME ":" FNR ":" F
    }
}' "${files[@]}")

bad=()
while IFS=: read -r file line flag; do
  [ -n "$file" ] || continue
  [ "$file" = "${owner[$flag]}" ] && continue
  bad+=("$file:$line: writes $flag (only ${owner[$flag]} may; call its operations)")
done <<<"$hits"
if [ ${#bad[@]} -gt 0 ]; then
  echo "Panel state: each panel's open flag has one writing file:" >&2
  printf '%s\n' "${bad[@]}" >&2
  exit 1
fi
