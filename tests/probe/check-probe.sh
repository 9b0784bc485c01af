#!/usr/bin/env bash
# Runs tivoza-probe --engine on a small generated directory and compares its
# lines with the expected ones, escaping included.
#   check-probe.sh PATH-TO-TIVOZA-PROBE
set -euo pipefail
probe=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/tivoza-probe-check.XXXXXX")
csv="$dir.csv"  # beside the directory, so that no later search finds it
jsonl="$dir.jsonl"
trap 'rm -rf "$dir" "$csv" "$jsonl"' EXIT

printf 'say XY twice: XY' >"$dir/a.txt"
printf 'XY\\\000\001\377XY\n' >"$dir/b.bin"
printf 'nothing here' >"$dir/e.txt"
printf 'XY' >"$dir/sp ace\\x.txt"
mkdir "$dir/c"
printf 'XY' >"$dir/c/inside"
mkfifo "$dir/d"
ln -s a.txt "$dir/link"

fail() {
    echo "FAIL: $1" >&2
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") >&2 || true
    exit 1
}

expected="$dir/a.txt	5	say [XY] twice: XY
$dir/a.txt	15	XY twice: [XY]
$dir/b.bin	1	[XY]\\\\\\x00\\x01\\xffXY\\x0a
$dir/b.bin	7	XY\\\\\\x00\\x01\\xff[XY]\\x0a
$dir/link	5	say [XY] twice: XY
$dir/link	15	XY twice: [XY]
$dir/sp ace\\\\x.txt	1	[XY]"
actual=$("$probe" --engine XY "$dir")
[[ "$actual" == "$expected" ]] || fail "match lines" "$expected" "$actual"

# --subdirs: the same, then the subdirectory's files; the FIFO is never opened.
actual=$("$probe" --engine --subdirs XY "$dir")
expected="$expected
$dir/c/inside	1	[XY]"
[[ "$actual" == "$expected" ]] || fail "match lines with subdirectories" "$expected" "$actual"

# The directory may end in a separator; no second one is added.
actual=$("$probe" --engine --radius 2 XY "$dir/" | head -n 2)
expected="$dir/a.txt	5	y [XY] t
$dir/a.txt	15	: [XY]"
[[ "$actual" == "$expected" ]] || fail "radius and trailing separator" "$expected" "$actual"

actual=$("$probe" --engine --quiet XY "$dir")
size=$(( 16 + 9 + 12 + 16 + 2 ))  # a.txt b.bin e.txt link sp ace
[[ "$actual" =~ ^matches\ 7\ files\ 5\ bytes\ $size\ seconds\ [0-9]+\.[0-9]+$ ]] ||
    fail "quiet summary" "matches 7 files 5 bytes $size seconds S" "$actual"

if "$probe" --engine --radius 99 XY "$dir" >/dev/null 2>&1; then
    fail "radius out of range accepted" "exit 2" "exit 0"
fi
# Without --engine the real window searches, and the table shows the same
# matches in blocks: path and size on a file's first row, an empty row after;
# then the two panels of the status bar (the second with the search's time).
# Bytes beyond ASCII are escaped there too: "\xc2\xb7" is the "·" between the
# counts and the time.
#   window_rows FOUND PROBE-ARGUMENTS...: the probe's lines but the summary,
#   which must read "FOUND · T s".
window_rows() {
    local found=$1 output
    shift
    output=$(QT_QPA_PLATFORM=offscreen "$probe" "$@" 2>/dev/null)
    [[ $(tail -n 1 <<<"$output") =~ ^summary$'\t'"$found"' \xc2\xb7 '[0-9]+,[0-9]{1,2}' s'$ ]] ||
        fail "summary line" "summary	$found \\xc2\\xb7 T s" "$(tail -n 1 <<<"$output")"
    head -n -1 <<<"$output"
}
actual=$(window_rows "7 coincidencias en 4 archivos" XY "$dir")
expected="$dir/a.txt	5	say [XY] twice: XY	16
	15	XY twice: [XY]	
			
$dir/b.bin	1	[XY]\\\\\\x00\\x01\\xffXY\\x0a	9
	7	XY\\\\\\x00\\x01\\xff[XY]\\x0a	
			
$dir/link	5	say [XY] twice: XY	16
	15	XY twice: [XY]	
			
$dir/sp ace\\\\x.txt	1	[XY]	2
			
status	Archivos encontrados: 4"
[[ "$actual" == "$expected" ]] || fail "window rows" "$expected" "$actual"

# --export writes the rows through the window's export and prints nothing new:
# a header, then every match with its own file's path, line, column and size.
actual=$(window_rows "7 coincidencias en 4 archivos" --export "$csv" XY "$dir")
[[ "$actual" == "$expected" ]] || fail "window rows with --export" "$expected" "$actual"
actual=$(sed -n '1p;3p' "$csv")
expected=$'\xef\xbb\xbfRuta,Posici\xc3\xb3n,L\xc3\xadnea,Columna,Cita,Tama\xc3\xb1o\r\n'"$dir/a.txt,15,1,15,XY twice: [XY],16"$'\r'
[[ "$actual" == "$expected" ]] || fail "exported header and row" "$expected" "$actual"
[[ $(wc -l <"$csv") -eq 8 ]] || fail "exported lines" "8" "$(wc -l <"$csv")"
# A name ending in .jsonl gets JSON Lines: one object a match, no header.
QT_QPA_PLATFORM=offscreen "$probe" --export "$jsonl" XY "$dir" >/dev/null 2>&1
actual=$(sed -n '2p' "$jsonl")
expected='{"path":{"text":"'"$dir"'/a.txt"},"position":15,"line":1,"column":15,"size":16,"encoding":"UTF-8","quote":{"text":"XY twice: XY"},"match_start":10,"match_length":2}'
[[ "$actual" == "$expected" ]] || fail "exported JSON Lines row" "$expected" "$actual"
[[ $(wc -l <"$jsonl") -eq 7 ]] || fail "exported JSON Lines" "7" "$(wc -l <"$jsonl")"

actual=$(QT_QPA_PLATFORM=offscreen "$probe" --quiet --file b.bin XY "$dir" 2>/dev/null)
[[ "$actual" =~ ^rows\ 3\ files\ 1\ seconds\ [0-9.]+\ maxgap-ms\ [0-9.]+$ ]] ||
    fail "window summary of one selected file" "rows 3 files 1 seconds S maxgap-ms G" "$actual"
# The search options in both modes: "AÑO" finds "año" written in Windows-1252,
# and the quote carries the file's own bytes; --subdirs reaches c/inside.
opts="$dir/opts"
mkdir "$opts"
printf 'el a\361o' >"$opts/cp1252.txt"
expected="$opts/cp1252.txt	4	el [a\\xf1o]"
actual=$("$probe" --engine --ignore-case --all-encodings 'AÑO' "$opts")
[[ "$actual" == "$expected" ]] || fail "engine options" "$expected" "$actual"
actual=$(window_rows "1 coincidencia en 1 archivo" --ignore-case --all-encodings 'AÑO' "$opts")
expected="$opts/cp1252.txt	4	el [a\\xf1o]	6
			
status	Archivos encontrados: 1"
[[ "$actual" == "$expected" ]] || fail "window options" "$expected" "$actual"
printf 'below' >"$dir/c/deeper.txt"
actual=$(QT_QPA_PLATFORM=offscreen "$probe" --quiet below "$dir" 2>/dev/null)
[[ "$actual" =~ ^rows\ 1\ files\ 0\  ]] || fail "window without --subdirs" "rows 1 files 0 ..." "$actual"
actual=$(QT_QPA_PLATFORM=offscreen "$probe" --subdirs --quiet below "$dir" 2>/dev/null)
[[ "$actual" =~ ^rows\ 2\ files\ 1\  ]] || fail "window --subdirs" "rows 2 files 1 ..." "$actual"
# Which files by size, date and name: sizes with binary suffixes, days as
# YYYY-MM-DD (--newer: on or after, --older: before), and --skip-hidden.
lim="$dir/limits"
mkdir "$lim"
printf 'XY' >"$lim/small.txt"
{ printf 'XY'; head -c 2048 /dev/zero | tr '\0' ' '; } >"$lim/big.txt"
printf 'XY' >"$lim/old.txt"
touch -d 2001-06-15 "$lim/old.txt"
printf 'XY' >"$lim/.hidden.txt"
limited() { "$probe" --engine "$@" XY "$lim" | cut -f1 | sed "s|^$lim/||" | tr '\n' ' '; }
for check in "--min-size 1K|big.txt " "--max-size 1k|.hidden.txt old.txt small.txt " \
    "--newer 2010-01-01|.hidden.txt big.txt small.txt " "--older 2010-01-01|old.txt " \
    "--skip-hidden --max-size 2|old.txt small.txt "; do
    # shellcheck disable=SC2086
    actual=$(limited ${check%%|*})
    [[ "$actual" == "${check#*|}" ]] || fail "engine ${check%%|*}" "${check#*|}" "$actual"
done
if "$probe" --engine --min-size 1X XY "$lim" >/dev/null 2>&1; then
    fail "engine --min-size 1X" "usage error" "accepted"
fi
# The kinds of pattern in both modes: a regular expression with whole words,
# a byte sequence with a wildcard; an invalid one ends the engine with status
# 2 and its message, and shows the window's status line with no rows.
kinds="$dir/kinds"
mkdir "$kinds"
printf 'el a\361o 2024, a\361oso 99\n' >"$kinds/k.txt"
expected="$kinds/k.txt	8	el a\\xf1o [2024], a\\xf1oso 99"
actual=$("$probe" --engine --regex --word '\d+' "$kinds" | head -n 1)
[[ "$actual" == "$expected" ]] || fail "engine regular expression" "$expected" "$actual"
actual=$("$probe" --engine --quiet --regex --word '\d+' "$kinds")
[[ "$actual" =~ ^matches\ 2\ files\ 1\  ]] || fail "engine quiet regular expression" "matches 2 files 1 ..." "$actual"
expected="$kinds/k.txt	4	el [a\\xf1o] 2024, a\\xf1o"
actual=$("$probe" --engine --hex --ignore-case '61 ?? 6F' "$kinds" | head -n 1)
[[ "$actual" == "$expected" ]] || fail "engine byte sequence" "$expected" "$actual"
actual=$(QT_QPA_PLATFORM=offscreen "$probe" --regex --word '\d+' "$kinds" 2>/dev/null | grep "^status")
[[ "$actual" == "status	Archivos encontrados: 1" ]] || fail "window regular expression" "status	Archivos encontrados: 1" "$actual"
actual=$(QT_QPA_PLATFORM=offscreen "$probe" --hex '61 ?? 6F' "$kinds" 2>/dev/null | head -n 1)
[[ "$actual" == "$expected	22" ]] || fail "window byte sequence" "$expected	22" "$actual"
status=0
message=$("$probe" --engine --regex 'a(b' "$kinds" 2>&1 >/dev/null) || status=$?
[[ $status -eq 2 && "$message" == "Expresión regular no válida: al final, falta el ')' que cierra un grupo" ]] ||
    fail "engine invalid pattern" "status 2 and the message" "status $status: $message"
actual=$(QT_QPA_PLATFORM=offscreen "$probe" --hex '6' "$kinds" 2>/dev/null)
expected="status	Bytes no v\\xc3\\xa1lidos: en la posici\\xc3\\xb3n 1, n\\xc3\\xbamero impar de d\\xc3\\xadgitos"
[[ "$actual" == "$expected" ]] || fail "window invalid pattern" "$expected" "$actual"
# A file on a virtual file system, reached through a link: never read, and
# said so in both modes.
mkdir "$dir/unread"
printf 'hola' >"$dir/unread/a.txt"
ln -s /proc/version "$dir/unread/v"
expected="skipped	$dir/unread/v	sistema de archivos virtual: no se lee"
actual=$("$probe" --engine hola "$dir/unread" | grep '^skipped')
[[ "$actual" == "$expected" ]] || fail "engine skipped" "$expected" "$actual"
actual=$(QT_QPA_PLATFORM=offscreen "$probe" hola "$dir/unread" 2>/dev/null | grep -E '^(skipped|summary)')
[[ "$actual" =~ ^summary.*' \xc2\xb7 1 sin leer'$'\n'"$expected"$ ]] ||
    fail "window skipped" "summary ... 1 sin leer, then $expected" "$actual"
# Inside archives, as the window searches at first (and with --inside): each
# member's rows under "archive › member", offsets in the member's bytes;
# --no-inside searches the archive's own, compressed, bytes.
arch="$dir/arch"
mkdir -p "$arch/src/c"
printf 'una aguja' >"$arch/src/c/d.txt"
tar -C "$arch/src" -czf "$arch/a.tar.gz" c
rm -rf "$arch/src"
expected="$arch/a.tar.gz \\xe2\\x80\\xba c/d.txt	5	una [aguja]"
actual=$("$probe" --engine aguja "$arch")
[[ "$actual" == "$expected" ]] || fail "engine inside an archive" "$expected" "$actual"
actual=$("$probe" --engine --inside aguja "$arch")
[[ "$actual" == "$expected" ]] || fail "engine --inside" "$expected" "$actual"
actual=$("$probe" --engine --no-inside aguja "$arch")
[[ -z "$actual" ]] || fail "engine --no-inside" "" "$actual"
actual=$(window_rows "1 coincidencia en 1 archivo" aguja "$arch")
expected="$expected	9
			
status	Archivos encontrados: 1"
[[ "$actual" == "$expected" ]] || fail "window inside an archive" "$expected" "$actual"
actual=$(QT_QPA_PLATFORM=offscreen "$probe" --no-inside --quiet aguja "$arch" 2>/dev/null)
[[ "$actual" =~ ^rows\ 1\ files\ 0\  ]] || fail "window --no-inside" "rows 1 files 0 ..." "$actual"
echo "probe output as expected"
