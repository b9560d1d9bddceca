#!/bin/sh
# Builds the fuzz targets with clang++-14 (libFuzzer, ASan, UBSan) in build/fuzz and runs each
# for SECONDS (default 60). Any crash, sanitizer report or hang fails the run; the input that
# caused it is left in build/fuzz/findings/.
#
#   tests/fuzz/run.sh [SECONDS] [TARGET...]    targets: Template StoredValues Gltf Driver
#   tests/fuzz/run.sh --build-only
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${DINO_FUZZ_BUILD:-$ROOT/build/fuzz}
ALL="Template StoredValues Gltf Driver"
BUILD_ONLY=0
SECONDS_EACH=60
if [ "${1:-}" = "--build-only" ]; then BUILD_ONLY=1; shift; elif [ $# -gt 0 ]; then SECONDS_EACH=$1; shift; fi
TARGETS=${*:-$ALL}

SAN="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DDINO_FUZZ=ON -DDINO_BUILD_BENCH=OFF >&2
fi
T=""
for t in $TARGETS; do T="$T fuzz_$t"; done
# shellcheck disable=SC2086
cmake --build "$BUILD" --target $T -j6 >&2
[ $BUILD_ONLY = 1 ] && exit 0

seeds() { # the seed corpora: the game's own data, plus a few hand-made inputs per target
  case $1 in
    Template|StoredValues) echo "$ROOT/content $ROOT/tests/fuzz/seeds/$1" ;;
    Gltf) echo "$ROOT/tests/fuzz/seeds/Gltf $(find "$ROOT/content" "$BUILD/generated" -name '*.gl*' -printf '%h\n' 2>/dev/null | sort -u | tr '\n' ' ')" ;;
    Driver) echo "$ROOT/tests/fuzz/seeds/Driver" ;;
  esac
}

status=0
for t in $TARGETS; do
  corpus="$BUILD/corpus/$t"
  findings="$BUILD/findings/$t"
  mkdir -p "$corpus" "$findings"
  echo "fuzz: $t for ${SECONDS_EACH}s" >&2
  # shellcheck disable=SC2046
  if ! (cd "$findings" && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$BUILD/tests/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=4096 \
        -max_len=65536 -print_final_stats=1 "$corpus" $(seeds "$t") 2>"$findings/log.txt"); then
    echo "fuzz: $t FAILED; the last lines of $findings/log.txt:" >&2
    tail -40 "$findings/log.txt" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$findings/log.txt" | sed "s/^/fuzz: $t /" >&2
  fi
done
exit $status
