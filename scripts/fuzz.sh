#!/usr/bin/env bash
# Builds the libFuzzer targets in build/fuzz (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs them: fuzz.sh [target|all] [seconds per target]; a named target is the only one built
#   HALYARD_FUZZ_JOBS  targets run at a time (default 1), each under nice -n 10
#   HALYARD_BUILD_JOBS build jobs (default 4)
# A target starts from its seeds in fuzz/corpus/<target>/ (with the words of
# fuzz/dicts/<target>.dict when there is one) and keeps what it learns in
# build/fuzz/corpus/<target>/; a crash, hang or sanitizer report is written to
# build/fuzz/artifacts/<target>/ and printed in build/fuzz/logs/<target>.log. CI does not run this.
# Leaks inside the system font library (scripts/fuzz-lsan.supp) are not findings.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:-all}"
seconds="${2:-60}"
dir="$root/build/fuzz"

# clang and its sanitizer and libFuzzer runtimes (Debian 12: clang 14, libclang-rt-14-dev).
packages=(clang libclang-rt-dev)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if ((${#missing[@]})); then
  sudo=""
  [[ "$(id -u)" -ne 0 ]] && sudo="sudo"
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DHALYARD_FUZZ=ON -DHALYARD_TESTS=OFF >/dev/null
# One target named: build only that one (each is large; all of them take about 20 GB).
build_target=halyard_fuzzers
[[ "$target" != "all" ]] && build_target="fuzz_$target"
cmake --build "$dir" -j"${HALYARD_BUILD_JOBS:-4}" --target "$build_target"

if [[ "$target" == "all" ]]; then
  targets=()
  for bin in "$dir"/fuzz/fuzz_*; do targets+=("${bin##*/fuzz_}"); done
else
  targets=("$target")
fi

run_one() {
  local name="$1"
  local bin="$dir/fuzz/fuzz_$name"
  [[ -x "$bin" ]] || { echo "no fuzz target $name" >&2; return 2; }
  mkdir -p "$dir/corpus/$name" "$dir/artifacts/$name" "$dir/logs"
  local seeds=()
  [[ -d "$root/fuzz/corpus/$name" ]] && seeds=("$root/fuzz/corpus/$name")
  local dict=()
  [[ -f "$root/fuzz/dicts/$name.dict" ]] && dict=(-dict="$root/fuzz/dicts/$name.dict")
  if LSAN_OPTIONS="suppressions=$root/scripts/fuzz-lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
      nice -n 10 "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name/" "${dict[@]}" \
      "$dir/corpus/$name" "${seeds[@]}" >"$dir/logs/$name.log" 2>&1; then
    echo "$name: no findings ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' \
      "$dir/logs/$name.log" | grep -o '[0-9]*$') runs)"
  else
    echo "$name: FINDING, see $dir/logs/$name.log and $dir/artifacts/$name/" >&2
    return 1
  fi
}

status=0
jobs_max="${HALYARD_FUZZ_JOBS:-1}"
pids=()
for name in "${targets[@]}"; do
  run_one "$name" &
  pids+=($!)
  if ((${#pids[@]} >= jobs_max)); then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit "$status"
