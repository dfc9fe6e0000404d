#!/usr/bin/env bash
# Runs each fuzz target of the asan build (clang, libFuzzer, ASan, UBSan) for SECONDS (20 unless
# given) from its corpus: the seeds of tests/fuzz/corpus/<target>, copied into
# build/asan/corpus/<target>, where what a run finds is kept for the next. A crash, a leak or an
# input slower than 10 s fails the run and leaves its reproducer in build/asan/artifacts/<target>/
# (replay: the target with that file as argument).
# Build first: cmake --preset asan && cmake --build --preset fuzz (the targets alone)
#   scripts/fuzz.sh [SECONDS]       each target that long (the test command's short run)
#   scripts/fuzz.sh --minutes N     each target N minutes, for a person to run long
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --minutes ]; then
    case "${2:-}" in
    '' | *[!0-9]*)
        echo "usage: scripts/fuzz.sh [SECONDS] | --minutes N" >&2
        exit 2
        ;;
    esac
    seconds=$(($2 * 60))
else
    seconds=${1:-20}
fi
build=build/asan
status=0
targets=0
while IFS= read -r program; do
    [ -n "$program" ] || continue
    targets=$((targets + 1))
    name=$(basename "$program")
    corpus=$build/corpus/$name
    artifacts=$build/artifacts/$name
    mkdir -p "$corpus" "$artifacts"
    for seed in tests/fuzz/corpus/"$name"/*; do
        [ -e "$corpus/$(basename "$seed")" ] || cp "$seed" "$corpus"/
    done
    echo "--- $name, ${seconds} s"
    # The target's CPU time too (the children's times of the subshell): beside other work its
    # inputs per second of wall time say more of the machine's load than of the target.
    if (
        # -print_funcs=0: naming each newly reached function runs the symbolizer, which took
        # seconds of a short run.
        "$program" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -print_funcs=0 \
            -artifact_prefix="$artifacts/" "$corpus" > "$build/$name.log" 2>&1 || exit $?
        times > "$build/$name.times"
    ); then
        grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb" "$build/$name.log" || true
        executed=$(awk -F: '/^stat::number_of_executed_units/ { print $4 + 0 }' "$build/$name.log")
        awk -v name="$name" -v n="${executed:-0}" 'NR == 2 { t = 0
            for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] }
            if (t > 0) printf "%s: %d inputs in %.1f s of CPU, %.0f inputs per CPU second\n", name, n, t, n / t }' \
            "$build/$name.times" || true
    else
        tail -n 40 "$build/$name.log"
        echo "fuzz: $name FAILED, reproducer in $artifacts/, whole log in $build/$name.log"
        status=1
    fi
done < "$build/fuzz_targets.txt"
if [ "$targets" -eq 0 ]; then
    echo "fuzz: no target in $build/fuzz_targets.txt"
    status=1
fi
exit $status
