#!/usr/bin/env bash
# Measures the search inside archives and documents (page cache warm,
# medians of one hyperfine run) against the tools people use for each:
#   1. the benchmark corpus as .tar.gz and as .zip: the probe's search against
#      `ugrep -z` (default threads), with the same matches as the probe finds
#      in the corpus itself (target: at most 0.8x ugrep's time);
#   2. 200 .docx and 200 .xlsx: against `unzip -p` of their XML piped to `rg`
#      (target: at most 1.0x);
#   3. 100 PDFs: against `pdftotext` run on them, 2 at a time (target: at
#      most 1.0x; the probe keeps its 2 reader processes);
#   4. the plain corpus with the option on and off (target: A/B <= 1.02).
# The archives and the documents are generated from the corpus here, under
# bench/corpus-inside/ (git-ignored), never committed.
#
#   bench/run-inside-bench.sh [--runs N] [--size MiB] [--only LIST]
#
# LIST: any of archives,documents,pdf,plain (default: all). Needs hyperfine,
# ripgrep, ugrep, poppler-utils (pdftotext), zip and unzip:
# scripts/install-deps.sh --bench.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=5
size_mib=1024
only=archives,documents,pdf,plain
parse_options "usage: $0 [--runs N] [--size MiB] [--only LIST]" \
    --runs runs --size size_mib --only only -- "$@"
require_tools hyperfine rg ugrep pdftotext zip unzip python3

probe=build/bench/tivoza-probe
build_if_missing "$probe"
files=$(( size_mib >= 256 ? 256 : size_mib ))
bash bench/make-corpus.sh --size "$size_mib" --files "$files" --out "corpus-$size_mib"
corpus=bench/corpus-$size_mib
work=bench/corpus-inside/$size_mib
mkdir -p "$work" bench/out
needle=zqxj
wants() { [[ ,$only, == *,$1,* ]]; }
# The probe's count of matches: "matches N files ...".
matches() { "$probe" --engine --quiet "$@" | awk '{print $2}'; }
hyper() {
    local name=$1
    shift
    hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "bench/out/inside-$name.csv" \
        "$@" >"bench/out/inside-$name.txt"
}
ratio() {  # ratio NAME A B: the median of A over the median of B
    awk -F, -v a="$2" -v b="$3" -v label="$4" '
        NR > 1 { m[$1] = $4 }
        END { printf "  %-30s %8.3f s / %8.3f s = %.2f  (%s)\n", a " / " b, m[a], m[b], m[a] / m[b], label }' \
        "bench/out/inside-$1.csv"
}

if wants archives; then
    # Each archive alone in its folder: the masks would apply to its members.
    tgz=$work/archives/tgz
    zipped=$work/archives/zip
    if [[ ! -f $tgz/corpus.tar.gz || ! -f $zipped/corpus.zip ]]; then
        echo "packing the corpus as .tar.gz and .zip..."
        rm -rf "$work/archives"
        mkdir -p "$tgz" "$zipped"
        tar -C "$corpus" -czf "$tgz/corpus.tar.gz" .
        (cd "$corpus" && zip -q -r "$OLDPWD/$zipped/corpus.zip" .)
    fi
    warm_cache "$corpus" "$work/archives"
    echo "matches: extracted tree $(matches "$needle" "$corpus")," \
        ".tar.gz $(matches "$needle" "$tgz"), .zip $(matches "$needle" "$zipped")," \
        "ugrep -z .tar.gz $(ugrep -z -F -o -b "$needle" "$tgz/corpus.tar.gz" | wc -l)," \
        ".zip $(ugrep -z -F -o -b "$needle" "$zipped/corpus.zip" | wc -l)"
    hyper archives \
        -n tivoza-tgz "$probe --engine $needle $tgz" \
        -n ugrep-tgz "ugrep -z -F -b -o $needle $tgz/corpus.tar.gz" \
        -n tivoza-zip "$probe --engine $needle $zipped" \
        -n ugrep-zip "ugrep -z -F -b -o $needle $zipped/corpus.zip"
fi

if wants documents; then
    if [[ ! -d $work/documents/docx ]]; then
        echo "writing 200 .docx, 200 .xlsx and 100 PDFs..."
        rm -rf "$work/documents"
        python3 bench/make-documents.py "$corpus" "$work/documents"
    fi
    warm_cache "$work/documents"
    echo "matches: .docx $(matches "$needle" "$work/documents/docx")," \
        ".xlsx $(matches "$needle" "$work/documents/xlsx")"
    hyper documents \
        -n tivoza-docx "$probe --engine $needle $work/documents/docx" \
        -n unzip-rg-docx "for f in $work/documents/docx/*.docx; do unzip -p \"\$f\" 'word/*.xml'; done | rg -boaF $needle" \
        -n tivoza-xlsx "$probe --engine $needle $work/documents/xlsx" \
        -n unzip-rg-xlsx "for f in $work/documents/xlsx/*.xlsx; do unzip -p \"\$f\" 'xl/*.xml'; done | rg -boaF $needle"
fi

if wants pdf; then
    [[ -d $work/documents/pdf ]] || python3 bench/make-documents.py "$corpus" "$work/documents"
    warm_cache "$work/documents/pdf"
    echo "matches: PDFs $(matches "$needle" "$work/documents/pdf")," \
        "pdftotext $(find "$work/documents/pdf" -name '*.pdf' -print0 |
            xargs -0 -P 2 -I{} pdftotext {} - | rg -c "$needle")"
    hyper pdf \
        -n tivoza-pdf "$probe --engine $needle $work/documents/pdf" \
        -n pdftotext-2 "find $work/documents/pdf -name '*.pdf' -print0 | xargs -0 -P 2 -I{} pdftotext {} - >/dev/null"
fi

if wants plain; then
    warm_cache "$corpus"
    hyper plain \
        -n inside-on "$probe --engine --inside $needle $corpus" \
        -n inside-off "$probe --engine --no-inside $needle $corpus"
fi

echo "medians, $runs runs each (corpus $size_mib MiB):"
if wants archives; then
    ratio archives tivoza-tgz ugrep-tgz "target <= 0.80"
    ratio archives tivoza-zip ugrep-zip "target <= 0.80"
fi
if wants documents; then
    ratio documents tivoza-docx unzip-rg-docx "target <= 1.00"
    ratio documents tivoza-xlsx unzip-rg-xlsx "target <= 1.00"
fi
if wants pdf; then
    ratio pdf tivoza-pdf pdftotext-2 "target <= 1.00"
fi
if wants plain; then
    ratio plain inside-on inside-off "target <= 1.02"
fi
