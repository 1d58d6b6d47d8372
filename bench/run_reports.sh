#!/bin/sh
# Times the long reports over answers files of 1,000 to 10,000 workstations with random
# answers: DRItems to PDF and to its first preview page, DRCoComp to PDF. Each figure comes
# from its own process, run at low priority.
#   bench/run_reports.sh BUILD_DIR [SIZES...]
set -e
bin="${1:-build}/bin/bench_reports"
shift || true
sizes="${*:-1000 2500 5000 10000}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen TMPDIR="$work" XDG_RUNTIME_DIR="$work"
for n in $sizes; do
    file="$work/BENCH$n.pue"
    nice -n 10 "$bin" generate "$n" "$file"
    echo "DRItems  PDF     $(nice -n 10 "$bin" items "$file" "$work/items$n.pdf")"
    echo "DRItems  preview $(nice -n 10 "$bin" preview "$file")"
    echo "DRCoComp PDF     $(nice -n 10 "$bin" cocomp "$file" "$work/cocomp$n.pdf")"
done
