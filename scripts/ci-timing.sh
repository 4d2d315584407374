#!/usr/bin/env bash
# Times what scripts/test.sh does, from a cold start (fresh build folders, no
# compiler cache): configure, compile, link, the test suite and the fuzz
# corpus replay, with the CPU time each took, and lists the ten slowest
# translation units and tests.
#
#   scripts/ci-timing.sh [--cpus 0,1] [--jobs N] [--build-dir DIR] [--no-fuzz] [--plain]
#
# --cpus pins every step to those processors (as a two-core CI machine would
# be); --jobs defaults to the number of processors used; --plain times the
# build without batches and precompiled headers. The machine's load is printed
# too: wall times on a shared machine are noisy, CPU times much less so.
set -euo pipefail
cd "$(dirname "$0")/.."

CPUS=""
JOBS=""
BUILD=build/timing
FUZZ=1
UNITY=ON
while [ $# -gt 0 ]; do
  case $1 in
    --cpus) CPUS=$2; shift 2 ;;
    --jobs|-j) JOBS=$2; shift 2 ;;
    --build-dir) BUILD=$2; shift 2 ;;
    --no-fuzz) FUZZ=0; shift ;;
    --plain) UNITY=OFF; shift ;;
    *) sed -n '2,12p' "$0" >&2; exit 2 ;;
  esac
done

PIN=()
if [ -n "$CPUS" ]; then
  PIN=(taskset -c "$CPUS")
  [ -n "$JOBS" ] || JOBS=$(taskset -c "$CPUS" nproc)
fi
[ -n "$JOBS" ] || JOBS=$(nproc)

scripts/install-deps.sh
export CCACHE_DISABLE=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
rm -rf "$BUILD" "$BUILD-fuzz"
mkdir -p "$BUILD"
LOG=$BUILD/timing
: >"$LOG.steps"

# step NAME COMMAND...: runs the command, its output to $LOG.NAME.log, and
# notes wall, user and system seconds.
step() {
  local name=$1
  shift
  local start end
  start=$(date +%s.%N)
  if ! /usr/bin/time -f "%U %S" -o "$LOG.$name.cpu" "${PIN[@]}" "$@" >"$LOG.$name.log" 2>&1; then
    echo "ci-timing: $name failed; the end of $LOG.$name.log:" >&2
    tail -30 "$LOG.$name.log" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  echo "$name $(echo "$end - $start" | bc) $(tail -1 "$LOG.$name.cpu")" >>"$LOG.steps"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
step configure cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARAY_SANITIZE=ON \
  -DTESSARAY_UNITY=$UNITY
step build cmake --build "$BUILD" -j "$JOBS"
step test ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"
if [ "$FUZZ" = 1 ] && [ -x scripts/fuzz-corpus.sh ]; then
  export FUZZ_BUILD_DIR=$BUILD-fuzz JOBS
  step fuzz scripts/fuzz-corpus.sh
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# Jobs of the build by kind, from ninja's log (start and end in ms): objects
# and precompiled headers are compiling, archives and programs linking.
awk 'NR > 1 {
       d = ($2 - $1) / 1000
       if ($4 ~ /\.(o|gch)$/) { c += d; nc++ } else { l += d; nl++ }
     }
     END { printf "compile-jobs %.1f %d\nlink-jobs %.1f %d\n", c, nc, l, nl }' \
  "$BUILD/.ninja_log" >"$LOG.jobs"

echo
echo "Cold build and tests: $(nproc) processors here, ${CPUS:-all} used, -j $JOBS, unity $UNITY"
echo "Load average (1, 5, 15 min): $load_before before, $load_after after"
printf '%-10s %9s %9s\n' step wall-s cpu-s
total_wall=0
total_cpu=0
while read -r name wall user sys; do
  cpu=$(echo "$user + $sys" | bc)
  printf '%-10s %9.1f %9.1f\n' "$name" "$wall" "$cpu"
  total_wall=$(echo "$total_wall + $wall" | bc)
  total_cpu=$(echo "$total_cpu + $cpu" | bc)
done <"$LOG.steps"
printf '%-10s %9.1f %9.1f\n' total "$total_wall" "$total_cpu"
while read -r kind seconds count; do
  printf '  %s: %s job-seconds in %s jobs\n' "$kind" "$seconds" "$count"
done <"$LOG.jobs"

echo
echo "Ten slowest translation units (s):"
awk 'NR > 1 && $4 ~ /\.(o|gch)$/ { printf "%.1f %s\n", ($2 - $1) / 1000, $4 }' "$BUILD/.ninja_log" |
  sort -rn | head -10 | while read -r seconds object; do
    what=$object
    # A batch is named by the sources it holds.
    if [[ $object == *Unity/unity_* ]]; then
      unit=$BUILD/${object%.o}
      what="$object ($(grep -o '[^/]*\.c[px]*"' "$unit" | tr -d '"' | tr '\n' ' ' | sed 's/ $//'))"
    fi
    printf '  %7s  %s\n' "$seconds" "$what"
  done

echo
echo "Ten slowest tests (s):"
grep -E 'Test +#[0-9]+: ' "$LOG.test.log" |
  sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/' | sort -rn | head -10 |
  while read -r seconds name; do printf '  %7s  %s\n' "$seconds" "$name"; done
