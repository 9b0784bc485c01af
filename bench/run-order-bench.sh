#!/usr/bin/env bash
# Sorting and filtering the results (bench/order_bench.cpp): the sort of ten
# million rows by each column, up and down (target: at most 2 s, with no gap
# of the event loop above 50 ms), and a filter typed a letter at a time over
# one million rows (target: each keystroke shown within 100 ms).
#
#   bench/run-order-bench.sh [--sort-rows N] [--filter-rows N]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

sort_rows=10000000
filter_rows=1000000
parse_options "usage: $0 [--sort-rows N] [--filter-rows N]" \
    --sort-rows sort_rows --filter-rows filter_rows -- "$@"

bench=build/bench/order_bench
build_if_missing "$bench"
QT_QPA_PLATFORM=offscreen "$bench" "$sort_rows" "$filter_rows"
