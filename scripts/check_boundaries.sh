#!/usr/bin/env bash
# Fails (exit 1, listing file:line and the include) when
# - code outside src/platform/ includes a header of a library that only the platform layer may
#   use: SDL, Asio, curl, OpenSSL, FFmpeg, SimpleIni;
# - a file in src/<layer>/ includes ("sub/file.h") from a higher layer than its own, or a header
#   below host includes the Game context (game.h, globals.h);
# - a file below host touches a controller field whose record is declared above its layer
#   (the section "Controller fields by layer" below says how and what it cannot see).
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

# Controller fields by layer. Every member of struct Game (src/game.h) whose type is a struct
# of ours is a controller; its fields come from that struct and its bases, each declared in
# some header (the record). A file below host may touch a controller field only when the
# field's record is declared at or below the file's own layer: src/game.h is no way around the
# include rule above. Accesses seen, in every source file of src/ below host:
#   g.UIController.Field, x->UIController.Field    (any expression, then .Member.Field)
#   ui.Field, ui->Field   after `obj_UIController& ui`, `const RoundStores* r`, a parameter of
#                         a controller or record type, or `auto& ui = g.UIController;`
# Limits (robust, not clever): a line is read alone, so an access split across lines, a
# binding through a macro or a typedef, `auto` bound to anything but `x.Member`/`x->Member`,
# and passing a controller whole to a function are not seen; an alias name binds from its line
# to the end of its file, so reusing that name for another object later can misreport; a
# struct's members are read from its top-level declarations (nested types, function bodies
# and initializers skipped), which raw string literals or macros can confuse; a record's
# layer is the folder of the first header defining a struct of that name.

# Comments, string and character literals and preprocessor lines removed, line by line.
awkClean='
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
        # a quote after a digit or letter is a digit separator (or a literal prefix)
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
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
function lastIdent(s,   r) {
    r = ""
    while (match(s, /[A-Za-z_][A-Za-z0-9_]*/)) { r = substr(s, RSTART, RLENGTH); s = substr(s, RSTART + RLENGTH) }
    return r
}
function noTemplates(s) { while (gsub(/<[^<>]*>/, "", s)) {} return s }
function noGroups(s) { while (gsub(/\([^()]*\)|\{[^{}]*\}/, "", s)) {} return s }
function layerOf(f,   l) {
    l = f; sub(/^src\//, "", l)
    if (l !~ /\//) return "main"
    sub(/\/.*/, "", l); return l
}
'

# Reads headers; prints "M member type" for each controller of struct Game and
# "V type field record header fieldtype" for each field of each type reachable from them.
# shellcheck disable=SC2016  # an awk program, not shell
awkRecords='
FNR == 1 { depth = 0; kind[0] = "top"; stmt = ""; inBlock = 0 }
function recordHead(s,   t, name, rest, parts, np, j, b) {
    if (s ~ /(^|[^A-Za-z0-9_])enum([^A-Za-z0-9_]|$)/) return 0
    if (!match(s, /(^|[^A-Za-z0-9_])(struct|class)[ \t]+/)) return 0
    t = substr(s, RSTART + RLENGTH)
    if (!match(t, /^[A-Za-z_][A-Za-z0-9_]*/)) return 0
    name = substr(t, 1, RLENGTH)
    rest = trim(substr(t, RLENGTH + 1))
    sub(/^final([^A-Za-z0-9_]|$)/, "", rest); rest = trim(rest)
    if (rest != "" && rest !~ /^:[^:]/) return 0
    headName = name
    if (!(name in file)) file[name] = FILENAME
    if (rest != "") {
        np = split(noTemplates(substr(rest, 2)), parts, ",")
        for (j = 1; j <= np; j++) {
            b = lastIdent(parts[j])
            if (b != "") { nb[name]++; base[name, nb[name]] = b }
        }
    }
    return 1
}
function isFunction(s,   e) {
    s = noTemplates(s); e = index(s, "=")
    if (e) s = substr(s, 1, e - 1)
    return index(s, "(") > 0
}
function addField(rec, name, type) { nf[rec]++; fname[rec, nf[rec]] = name; ftype[rec, nf[rec]] = type }
function member(rec, s,   pre, e, p, np, parts, j, piece, name, type) {
    while (sub(/^(public|private|protected)[ \t]*:[ \t]*/, "", s)) {}
    if (s == "") return
    if (s ~ /^(using|typedef|friend|static_assert|template|enum|struct|class|union)([^A-Za-z0-9_]|$)/) return
    if (s ~ /(^|[^A-Za-z0-9_])operator([^A-Za-z0-9_]|$)/) return
    s = noTemplates(s)
    gsub(/\[[^]]*\]/, "", s)
    e = index(s, "=")
    pre = e ? substr(s, 1, e - 1) : s
    p = index(pre, "(")
    if (p) {
        name = lastIdent(substr(pre, 1, p - 1))
        if (name != "") addField(rec, name, "()")
        return
    }
    np = split(noGroups(s), parts, ",")
    type = "?"
    for (j = 1; j <= np; j++) {
        piece = parts[j]; sub(/=.*/, "", piece); piece = trim(piece)
        name = lastIdent(piece)
        if (name == "") continue
        if (j == 1) type = lastIdent(substr(piece, 1, length(piece) - length(name)))
        addField(rec, name, type == "" ? "?" : type)
    }
}
{
    line = clean($0) " "
    n = length(line)
    for (i = 1; i <= n; i++) {
        c = substr(line, i, 1)
        k = kind[depth]
        open = (k == "rec" || k == "top")
        if (c == "{") {
            s = trim(stmt)
            if (k == "rec") {
                if (s ~ /^(template[ \t]*<.*>[ \t]*)?(struct|class|union|enum)([^A-Za-z0-9_]|$)/) nk = "skip"
                else if (isFunction(s)) { member(rname[depth], s); nk = "skip" }
                else nk = "init"
            } else if (k == "top") {
                if (recordHead(s)) nk = "rec"
                else if (s ~ /(^|[^A-Za-z0-9_])(namespace|extern)([^A-Za-z0-9_]|$)/) nk = "top"
                else nk = "skip"
            } else nk = "skip"
            depth++; kind[depth] = nk
            if (nk == "rec") rname[depth] = headName
            if (open && nk != "init") stmt = ""
        } else if (c == "}") {
            if (depth > 0) depth--
            if (kind[depth] == "rec" || kind[depth] == "top") stmt = (k == "init") ? stmt "{}" : ""
        } else if (c == ";") {
            if (k == "rec") member(rname[depth], trim(stmt))
            if (open) stmt = ""
        } else if (open) stmt = stmt c
    }
}
function visit(t, r,   j) {
    if ((t, r) in seenRec) return
    seenRec[t, r] = 1
    for (j = 1; j <= nf[r]; j++)
        if (!((t, fname[r, j]) in seen)) {
            seen[t, fname[r, j]] = 1
            print "V", t, fname[r, j], r, file[r], ftype[r, j]
        }
    for (j = 1; j <= nb[r]; j++)
        if (base[r, j] in file) { visit(t, base[r, j]); todo[base[r, j]] = 1 }
}
END {
    for (j = 1; j <= nf["Game"]; j++)
        if (ftype["Game", j] in file && ftype["Game", j] != "Game") {
            print "M", fname["Game", j], ftype["Game", j]
            todo[ftype["Game", j]] = 1
        }
    # every record reachable from a controller is a type an alias may have
    do {
        more = 0
        for (t in todo) if (!(t in done)) { done[t] = 1; visit(t, t); more = 1 }
    } while (more)
}
'

# Reads the table, then the files below host; prints "hit|file:line: text|record|field|type".
# shellcheck disable=SC2016  # an awk program, not shell
awkAccesses='
NR == FNR {
    if ($1 == "M") mtype[$2] = $3
    else if ($1 == "V") { rec[$2, $3] = $4; hdr[$2, $3] = $5; fty[$2, $3] = $6; isType[$2] = 1 }
    next
}
FNR == 1 {
    split("", alias); inBlock = 0
    own = layerOf(FILENAME); ownRank = rank[own]
}
{
    line = clean($0)
    t = line
    while (match(t, /[A-Za-z_][A-Za-z0-9_]*[ \t]*(const[ \t]*)?[&*]+[ \t]*[A-Za-z_][A-Za-z0-9_]*/)) {
        m = substr(t, RSTART, RLENGTH); rest = substr(t, RSTART + RLENGTH)
        match(m, /^[A-Za-z_][A-Za-z0-9_]*/); ty = substr(m, 1, RLENGTH); nm = lastIdent(m)
        if (ty in isType) alias[nm] = ty
        else if (ty == "auto" && match(rest, /^[ \t]*=[ \t]*&?[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*(\.|->)[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*[;,)]/)) {
            mm = lastIdent(substr(rest, 1, RLENGTH))
            if (mm in mtype) alias[nm] = mtype[mm]
        }
        t = rest
    }
    pos = 1
    while (match(substr(line, pos), /[A-Za-z_][A-Za-z0-9_]*[ \t]*(\.|->)[ \t]*[A-Za-z_][A-Za-z0-9_]*/)) {
        at = pos + RSTART - 1; m = substr(line, at, RLENGTH)
        match(m, /^[A-Za-z_][A-Za-z0-9_]*/); a = substr(m, 1, RLENGTH); f = lastIdent(m)
        before = substr(line, 1, at - 1)
        ty = ""
        sep = (m ~ /->/) ? "->" : "."
        if (before ~ /(\.|->)[ \t]*$/) { if (a in mtype) { ty = mtype[a]; what = a sep f } }
        else if (before !~ /::[ \t]*$/ && (a in alias)) { ty = alias[a]; what = a sep f " (" ty ")" }
        if (ty != "" && ((ty, f) in rec)) {
            r = rec[ty, f]; l = layerOf(hdr[ty, f])
            if (rank[l] > ownRank)
                printf "hit|%s:%d: %s: %s, declared in %s (%s), is above %s|%s|%s|%s\n", \
                    FILENAME, FNR, what, r, substr(hdr[ty, f], 5), l, own, r, f, fty[ty, f]
        }
        pos = at + length(m) - length(f)
    }
}
'

fieldHits=()
if [ -f src/game.h ]; then
  ranks=$(for k in "${!rank[@]}"; do printf '%s=%s ' "$k" "${rank[$k]}"; done)
  mapfile -t headers < <(find src -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.hh' \) |
    LC_ALL=C sort)
  table=$(awk "$awkClean$awkRecords" "${headers[@]}")
  low=()
  for layer in "${!rank[@]}"; do
    if ((rank[$layer] < hostRank)) && [ -d "src/$layer" ]; then low+=("src/$layer"); fi
  done
  lowFiles=()
  if [ ${#low[@]} -gt 0 ]; then
    mapfile -t lowFiles < <(find "${low[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.hh' \
      -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' -o -name '*.inl' \
      -o -name '*.inc' \) | LC_ALL=C sort)
  fi
  if [ ${#lowFiles[@]} -gt 0 ]; then
    while IFS="|" read -r _ text _; do
      fieldHits+=("$text")
    done < <(awk -v ranks="$ranks" 'BEGIN { n = split(ranks, kv, " ")
        for (i = 1; i <= n; i++) { split(kv[i], p, "="); rank[p[1]] = p[2] } }'"$awkClean$awkAccesses" \
      <(printf '%s\n' "$table") "${lowFiles[@]}")
  fi
fi
total=${#fieldHits[@]}
if [ ${#fieldHits[@]} -gt 0 ]; then
  echo "Controller fields: a file below host touches only fields whose record is declared at" \
    "or below its layer (${#fieldHits[@]} of $total):" >&2
  printf '%s\n' "${fieldHits[@]}" >&2
  status=1
fi
exit $status
