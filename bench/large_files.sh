#!/bin/sh
# Whole-process figures on large encrypted answers files: desklab-cli against the sqlcipher
# shell reading the same rows with the same key (wall time, best of REPEAT runs, and peak
# memory from /usr/bin/time -v), then the in-program figures of bench_open (password accepted
# to grid painted, memory after opening).
#
#   bench/large_files.sh BUILD_DIR [WORK_DIR]
#
# BUILD_DIR is a build configured with -DDESKLAB_BENCH=ON in which desklab-cli,
# bench_make_answers and bench_open are built. Files are made once in WORK_DIR (default: a
# folder under /tmp) and kept for later runs. Needs the Debian packages sqlcipher and time.
# SIZES (default "10000 100000"), OPEN_SIZES (default "1000 10000 100000") and REPEAT
# (default 3) may be set in the environment. Everything runs under nice -n 10.
set -eu

build=$(cd "${1:?uso: large_files.sh BUILD_DIR [WORK_DIR]}" && pwd)
work=${2:-/tmp/desklab-bench}
sizes=${SIZES:-"10000 100000"}
open_sizes=${OPEN_SIZES:-"1000 10000 100000"}
repeat=${REPEAT:-3}
password=bench
bin="$build/bin"
for tool in desklab-cli bench_make_answers bench_open; do
    [ -x "$bin/$tool" ] || { echo "falta $bin/$tool" >&2; exit 1; }
done
command -v sqlcipher >/dev/null || { echo "falta el programa sqlcipher" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "falta /usr/bin/time" >&2; exit 1; }

mkdir -p "$work"
printf '%s\n' "$password" > "$work/password"
printf "PRAGMA key = '%s';\nselect grupo, num_p, Preguntas from RESPUESTAS;\n" "$password" \
    > "$work/scan.sql"
printf "PRAGMA key = '%s';\nselect * from RESPUESTAS order by grupo, num_p;\n" "$password" \
    > "$work/list.sql"

file_for() {
    f="$work/BENCH$1.pue"
    if [ ! -f "$f" ]; then
        nice -n 10 "$bin/bench_make_answers" "$f" "$1" < "$work/password"
    fi
    echo "$f"
}

# measure INPUT COMMAND...: prints "seconds peak_MiB" (best wall time, highest peak).
measure() {
    input=$1
    shift
    best=""
    peak=0
    i=0
    while [ "$i" -lt "$repeat" ]; do
        nice -n 10 /usr/bin/time -v -o "$work/time.txt" "$@" < "$input" > /dev/null
        t=$(sed -n 's/.*Elapsed (wall clock) time.*: //p' "$work/time.txt" |
            awk -F: '{ s = 0; for (j = 1; j <= NF; j++) s = s * 60 + $j; print s }')
        m=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
        best=$(echo "$best $t" | awk '{ if ($1 == "" || NF == 1 || $2 < $1) print $NF; else print $1 }')
        [ "$m" -gt "$peak" ] && peak=$m
        i=$((i + 1))
    done
    echo "$best $(echo "$peak" | awk '{ printf "%.1f", $1 / 1024 }')"
}

echo "workstations  what                              seconds  peak_MiB"
for n in $sizes; do
    f=$(file_for "$n")
    r_eval=$(measure "$work/password" "$bin/desklab-cli" evaluate "$f" --collective-only)
    r_scan=$(measure "$work/scan.sql" sqlcipher -batch "$f")
    r_list=$(measure "$work/password" "$bin/desklab-cli" list "$f")
    r_sqll=$(measure "$work/list.sql" sqlcipher -batch "$f")
    printf '%-13s %-33s %s\n' "$n" "desklab-cli evaluate --collective-only" "$r_eval"
    printf '%-13s %-33s %s\n' "$n" "sqlcipher select grupo,num_p,Preguntas" "$r_scan"
    printf '%-13s %-33s %s\n' "$n" "desklab-cli list" "$r_list"
    printf '%-13s %-33s %s\n' "$n" "sqlcipher select * order by" "$r_sqll"
    echo "$n $r_eval $r_scan $r_list $r_sqll" | awk '{ printf "%-13s ratios: evaluate/sqlcipher %.2f, list/sqlcipher %.2f\n", $1, $2 / $4, $6 / $8 }'
done

echo
echo "in the program (bench_open: password accepted -> grid painted)"
for n in $open_sizes; do
    f=$(file_for "$n")
    QT_QPA_PLATFORM=offscreen nice -n 10 "$bin/bench_open" "$f" < "$work/password"
done
