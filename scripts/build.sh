#!/usr/bin/env bash
# Configures and builds one configuration: build.sh [Debug|Release] [extra cmake args...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
config="${1:-Debug}"
shift || true
dir="$root/build/${config,,}"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$config" "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
