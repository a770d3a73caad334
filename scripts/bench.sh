#!/usr/bin/env bash
# Builds the benchmark programs in the Release build (build/release, -DHALYARD_BENCH=ON) and runs
# each once, every one within a time bound, then prints a table: program, seconds, status.
#   bench.sh [program...]          only those programs (halyard_bench, halyard_pit_bench, ...)
#   HALYARD_BENCH_SECONDS          bound per program (default 1800); a program still running then
#                                  is stopped and counted as a hang
#   HALYARD_BENCH_MIN_TIME         --benchmark_min_time of each run (default 0.05: every case runs,
#                                  the figures are rough; give more for figures to compare)
#   HALYARD_BUILD_JOBS             build jobs (default: the number of processors)
# Status: ok; hang (the bound passed); abort (ended by a signal); exit N (any other failing exit
# code); error (a case reported an error, "ERROR OCCURRED"). The script fails unless every row is
# ok. Each program's output is kept in build/release/bench-logs/<program>.log. The 500 MB cases
# of the JSON benchmarks run only when a program is given --benchmark_filter=<name>/500 by hand.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build/release"
bound="${HALYARD_BENCH_SECONDS:-1800}"
min_time="${HALYARD_BENCH_MIN_TIME:-0.05}"

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALYARD_BENCH=ON >/dev/null
if (($#)); then
  programs=("$@")
else
  mapfile -t programs < <(ninja -C "$dir" -t targets all |
    sed -n 's|^bench/\(halyard_[A-Za-z0-9_]*\): .*EXECUTABLE.*|\1|p' | sort)
fi
targets=()
for p in "${programs[@]}"; do targets+=("bench/$p"); done
cmake --build "$dir" -j"${HALYARD_BUILD_JOBS:-$(nproc)}" --target "${targets[@]}"

logs="$dir/bench-logs"
mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen
status=0
rows=()
for p in "${programs[@]}"; do
  log="$logs/$p.log"
  start=$(date +%s.%N)
  set +e
  # The program runs in a process group of its own, so that what it started ends with it.
  timeout --kill-after=10 "$bound" "$dir/bench/$p" --benchmark_min_time="$min_time" \
    --benchmark_filter='-/500$' >"$log" 2>&1
  code=$?
  set -e
  seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  if ((code == 124 || code == 137)); then
    result="hang"
  elif ((code > 128)); then
    result="abort"
  elif ((code != 0)); then
    result="exit $code"
  elif grep -q "ERROR OCCURRED" "$log"; then
    result="error"
  else
    result="ok"
  fi
  [[ "$result" == ok ]] || status=1
  rows+=("$(printf '%-40s %8s  %s' "$p" "$seconds" "$result")")
  echo "$p: $result ($seconds s)" >&2
done

printf '%-40s %8s  %s\n' "Program" "Seconds" "Status"
printf '%s\n' "${rows[@]}"
if ((status)); then
  echo "Not every benchmark ran to its end; see $logs/<program>.log" >&2
fi
exit "$status"
