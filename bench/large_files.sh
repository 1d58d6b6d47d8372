#!/bin/sh
# Whole-process figures on large encrypted answers files: desklab-cli against the sqlcipher
# shell reading the same rows with the same key (wall time, best of REPEAT runs, and peak
# memory from /usr/bin/time -v); then the utilities against the sqlcipher shell doing the same
# work (passwd against sqlcipher_export into a new key, merge against ATTACH and INSERT ...
# SELECT) and the two longest reports in milliseconds a page, with how much their peak memory
# grows from the smallest size to the largest; then the in-program figures of bench_open
# (password accepted to grid painted, memory after opening).
#
#   bench/large_files.sh BUILD_DIR [WORK_DIR]
#
# BUILD_DIR is a build configured with -DDESKLAB_BENCH=ON in which desklab-cli,
# bench_make_answers and bench_open are built. Files are made once in WORK_DIR (default: a
# folder under /tmp) and kept for later runs. Needs the Debian packages sqlcipher and time.
# SIZES (default "10000 100000"), OPEN_SIZES (default "1000 10000 100000") and REPEAT
# (default 3) may be set in the environment, and PARTS (default "read utilities open") to run
# only some of the three parts: the reads, the utilities and long reports, and bench_open;
# PARTS=merge runs only the merge against its floor.
# Everything runs under nice -n 10. The reports are written to PDF (pdfinfo, of poppler-utils,
# counts their pages).
set -eu

build=$(cd "${1:?uso: large_files.sh BUILD_DIR [WORK_DIR]}" && pwd)
work=${2:-/tmp/desklab-bench}
sizes=${SIZES:-"10000 100000"}
open_sizes=${OPEN_SIZES:-"1000 10000 100000"}
repeat=${REPEAT:-3}
parts=${PARTS:-"read utilities open"}
password=bench
bin="$build/bin"
wants() {
    case " $parts " in *" $1 "*) return 0 ;; *) return 1 ;; esac
}
tools="desklab-cli bench_make_answers"
if wants open; then
    tools="$tools bench_open"
fi
for tool in $tools; do
    [ -x "$bin/$tool" ] || { echo "falta $bin/$tool" >&2; exit 1; }
done
command -v sqlcipher >/dev/null || { echo "falta el programa sqlcipher" >&2; exit 1; }
command -v pdfinfo >/dev/null || { echo "falta el programa pdfinfo" >&2; exit 1; }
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

# measure_after PREPARE INPUT COMMAND...: as measure, with the shell command PREPARE run (not
# timed) before each run, for work that changes its files.
measure_after() {
    prepare=$1
    input=$2
    shift 2
    best=""
    peak=0
    i=0
    while [ "$i" -lt "$repeat" ]; do
        eval "$prepare"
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

# A second file of N workstations numbered from N, to merge into BENCH<N>.pue.
source_for() {
    f="$work/SOURCE$1.pue"
    if [ ! -f "$f" ]; then
        nice -n 10 "$bin/bench_make_answers" "$f" "$1" "$1" < "$work/password"
    fi
    echo "$f"
}

# copy_pair FROM TO: an answers file and its key file.
copy_pair() {
    cp "$1" "$2"
    cp "${1%.pue}.key" "${2%.pue}.key"
}

# measure_merge N: sets r_mg (desklab-cli merge of SOURCE<N> into a copy of BENCH<N>) and r_att
# (the sqlcipher shell attaching the source and copying its rows in one INSERT ... SELECT).
measure_merge() {
    f=$(file_for "$1")
    s=$(source_for "$1")
    printf '%s\n%s\n' "$password" "$password" > "$work/merge.in"
    printf "PRAGMA key = '%s';\nATTACH DATABASE '%s' AS s KEY '%s';\nBEGIN;\nINSERT INTO RESPUESTAS SELECT * FROM s.RESPUESTAS;\nCOMMIT;\n" \
        "$password" "$s" "$password" > "$work/merge.sql"
    r_mg=$(measure_after "copy_pair '$f' '$work/merge.pue'" "$work/merge.in" \
        "$bin/desklab-cli" merge "$work/merge.pue" "$s")
    r_att=$(measure_after "copy_pair '$f' '$work/mergefloor.pue'" "$work/merge.sql" \
        sqlcipher -batch "$work/mergefloor.pue")
    rm -f "$work/merge.pue" "$work/merge.key" "$work/mergefloor.pue" "$work/mergefloor.key"
}

if wants read; then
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
fi

if wants utilities; then
printf '%s\nnueva\nnueva\n' "$password" > "$work/passwd.in"
printf "PRAGMA key = '%s';\nATTACH DATABASE '%s' AS n KEY 'nueva';\nSELECT sqlcipher_export('n');\nDETACH DATABASE n;\n" \
    "$password" "$work/export.db" > "$work/export.sql"
echo
echo "utilities and long reports (ratio: desklab-cli / sqlcipher shell doing the same work)"
echo "workstations  what                              seconds  peak_MiB"
first_peaks=""
for n in $sizes; do
    f=$(file_for "$n")
    r_pw=$(measure_after "copy_pair '$f' '$work/passwd.pue'" "$work/passwd.in" \
        "$bin/desklab-cli" passwd "$work/passwd.pue")
    r_exp=$(measure_after "rm -f '$work/export.db'" "$work/export.sql" sqlcipher -batch "$f")
    measure_merge "$n"
    r_lt=$(measure "$work/password" "$bin/desklab-cli" report listado-todos "$f" \
        --pdf "$work/listado.pdf")
    p_lt=$(pdfinfo "$work/listado.pdf" | sed -n 's/^Pages: *//p')
    r_ii=$(measure "$work/password" "$bin/desklab-cli" report incumplen-item "$f" --item 5 \
        --pdf "$work/item.pdf")
    p_ii=$(pdfinfo "$work/item.pdf" | sed -n 's/^Pages: *//p')
    printf '%-13s %-33s %s\n' "$n" "desklab-cli passwd" "$r_pw"
    printf '%-13s %-33s %s\n' "$n" "sqlcipher sqlcipher_export" "$r_exp"
    printf '%-13s %-33s %s\n' "$n" "desklab-cli merge (N into N)" "$r_mg"
    printf '%-13s %-33s %s\n' "$n" "sqlcipher ATTACH + INSERT SELECT" "$r_att"
    printf '%-13s %-33s %s\n' "$n" "report listado-todos ($p_lt pages)" "$r_lt"
    printf '%-13s %-33s %s\n' "$n" "report incumplen-item ($p_ii pages)" "$r_ii"
    echo "$n $r_pw $r_exp $r_mg $r_att $r_lt $p_lt $r_ii $p_ii" | awk '{
        printf "%-13s ratios: passwd/export %.2f, merge/attach %.2f; ms a page: listado-todos %.2f, incumplen-item %.2f\n",
            $1, $2 / $4, $6 / $8, 1000 * $10 / $12, 1000 * $13 / $15 }'
    peaks="$(echo "$r_lt" | cut -d' ' -f2) $(echo "$r_ii" | cut -d' ' -f2)"
    if [ -z "$first_peaks" ]; then
        first_peaks=$peaks
        first_n=$n
    fi
    last_peaks=$peaks
    last_n=$n
done
echo "$first_peaks $last_peaks" | awk -v a="$first_n" -v b="$last_n" '{
    printf "peak memory growth %s -> %s: listado-todos %+.1f MiB, incumplen-item %+.1f MiB\n",
        a, b, $3 - $1, $4 - $2 }'
rm -f "$work/passwd.pue" "$work/passwd.key" "$work/merge.pue" "$work/merge.key" \
    "$work/mergefloor.pue" "$work/mergefloor.key" "$work/export.db" "$work/listado.pdf" \
    "$work/item.pdf"
fi

if wants merge; then
echo
echo "merge (ratio: desklab-cli merge / sqlcipher ATTACH + INSERT SELECT)"
echo "workstations  what                              seconds  peak_MiB"
for n in $sizes; do
    measure_merge "$n"
    printf '%-13s %-33s %s\n' "$n" "desklab-cli merge (N into N)" "$r_mg"
    printf '%-13s %-33s %s\n' "$n" "sqlcipher ATTACH + INSERT SELECT" "$r_att"
    echo "$n $r_mg $r_att" | awk '{ printf "%-13s ratio: merge/attach %.2f\n", $1, $2 / $4 }'
done
fi

if wants open; then
echo
echo "in the program (bench_open: password accepted -> grid painted)"
for n in $open_sizes; do
    f=$(file_for "$n")
    QT_QPA_PLATFORM=offscreen nice -n 10 "$bin/bench_open" "$f" < "$work/password"
done
fi
