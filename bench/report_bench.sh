#!/bin/bash
# Times the command-line report and calculation as whole processes, each run
# after a warm-up, and prints the median wall times:
#   1. ksvsave --report --format pdf of one project file, side by side with
#      ksv_bare_pdf (a bare Qt program writing two Letter pages of about as
#      much text with QPdfWriter), runs taken in turn, and the median ratio;
#   2. ksvsave --report --format pdf of 100 project files in one call, per file;
#   3. ksvsave --calc of 100 project files in one call, per file.
# The figures are whole-process wall times on a possibly shared machine:
# quote medians, compare ratios.
#
# Usage: bench/report_bench.sh BIN-DIR PROJECT-FILE [RUNS]
set -eu

bin=${1:?usage: report_bench.sh BIN-DIR PROJECT-FILE [RUNS]}
project=${2:?usage: report_bench.sh BIN-DIR PROJECT-FILE [RUNS]}
runs=${3:-5}
ksvsave=$bin/ksvsave
bare=$bin/ksv_bare_pdf
for program in "$ksvsave" "$bare"; do
    if [ ! -x "$program" ]; then
        echo "report benchmark skipped: $program is not built"
        exit 0
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/many" "$work/out" "$work/config"
for i in $(seq -w 1 100); do cp "$project" "$work/many/site$i.KSVProj"; done
# The program's own settings stay untouched, and no display is used.
export XDG_CONFIG_HOME=$work/config
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# Wall time of one run in microseconds; the command's output is dropped.
wall_us() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

one_report() { "$ksvsave" --report --format pdf --out "$work/one.pdf" "$project"; }
one_bare() { "$bare" "$work/bare.pdf"; }
many_reports() { "$ksvsave" --report --format pdf --out "$work/out" "$work"/many/*.KSVProj; }
many_calcs() { "$ksvsave" --calc "$work"/many/*.KSVProj; }

# 1. One report against the bare program, in turn.
one_report >/dev/null 2>&1 || true
one_bare >/dev/null 2>&1 || true
report_times=() bare_times=() ratios=()
for _ in $(seq "$runs"); do
    r=$(wall_us one_report)
    b=$(wall_us one_bare)
    report_times+=("$r") bare_times+=("$b")
    ratios+=("$(awk -v r="$r" -v b="$b" 'BEGIN { printf "%.3f", r / b }')")
done
report_ms=$(printf '%s\n' "${report_times[@]}" | median | awk '{ printf "%.1f", $1 / 1000 }')
bare_ms=$(printf '%s\n' "${bare_times[@]}" | median | awk '{ printf "%.1f", $1 / 1000 }')
ratio=$(printf '%s\n' "${ratios[@]}" | median)
echo "report of one file:      ${report_ms} ms wall (median of $runs)"
echo "bare QPdfWriter program: ${bare_ms} ms wall (median of $runs)"
echo "ratio report / bare:     ${ratio} (median of the pairs; aim: at most 2)"

# 2. and 3. A hundred files in one call.
per_file() {
    local times=()
    "$@" >/dev/null 2>&1 || true
    for _ in $(seq "$runs"); do times+=("$(wall_us "$@")"); done
    printf '%s\n' "${times[@]}" | median | awk '{ printf "%.2f ms per file (%.0f ms for 100)", $1 / 100000, $1 / 1000 }'
}
echo "report of 100 files:     $(per_file many_reports) (aim: under 10 ms per file)"
echo "calc of 100 files:       $(per_file many_calcs) (aim: under 1 ms per file)"
