#!/usr/bin/env bash
# Fresh machine: install what is missing, build, start the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec ./build/app/tivoza "$@"
