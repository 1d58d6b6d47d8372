#!/bin/sh
# Whole-process figures on a PostgreSQL server holding many workstations: desklab-cli on the
# server's address against psql reading the same rows as the same role (wall time, best of
# REPEAT runs, and peak memory from /usr/bin/time -v), with how the upload of the file took.
#
#   bench/server_files.sh BUILD_DIR [WORK_DIR]
#
# BUILD_DIR is a build configured with -DDESKLAB_BENCH=ON in which desklab-cli and
# bench_make_answers are built. A throwaway cluster is started in WORK_DIR/pg (by
# tests/pg_cluster.sh, as the tests start theirs) and stopped at the end; answers files are
# made once in WORK_DIR and kept. The role that reads is an evaluator, so the server's
# row-level rules are part of every read, the program's and psql's alike. SIZES (default
# "10000 100000") and REPEAT (default 3) may be set in the environment. Needs the Debian
# packages postgresql-15 and time.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?uso: server_files.sh BUILD_DIR [WORK_DIR]}" && pwd)
work=${2:-/tmp/desklab-server-bench}
sizes=${SIZES:-"10000 100000"}
repeat=${REPEAT:-3}
bin="$build/bin"
for tool in desklab-cli bench_make_answers; do
    [ -x "$bin/$tool" ] || { echo "falta $bin/$tool" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "falta /usr/bin/time" >&2; exit 1; }
psql=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)/psql

mkdir -p "$work"
cluster="$work/pg"
sh "$here/tests/pg_cluster.sh" start "$cluster"
trap 'sh "$here/tests/pg_cluster.sh" stop "$cluster"' EXIT
port=$(cat "$cluster/tcp.port")
admin_pw=$(cat "$cluster/admin.pw")
printf 'bench\n' > "$work/file.pw"
printf 'evaluador-1\n' > "$work/role.pw"
address() { echo "postgresql:///$1?host=$cluster&port=$port&user=$2"; }

# measure INPUT COMMAND...: prints "seconds peak_MiB" (best wall time, highest peak).
measure() {
    input=$1
    shift
    best=""
    peak=0
    i=0
    while [ "$i" -lt "$repeat" ]; do
        nice -n 10 /usr/bin/time -v -o "$work/time.txt" "$@" < "$input" > /dev/null 2>&1
        t=$(sed -n 's/.*Elapsed (wall clock) time.*: //p' "$work/time.txt" |
            awk -F: '{ s = 0; for (j = 1; j <= NF; j++) s = s * 60 + $j; print s }')
        m=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
        best=$(echo "$best $t" | awk '{ if ($1 == "" || NF == 1 || $2 < $1) print $NF; else print $1 }')
        [ "$m" -gt "$peak" ] && peak=$m
        i=$((i + 1))
    done
    echo "$best $(echo "$peak" | awk '{ printf "%.1f", $1 / 1024 }')"
}

row() { printf '%-12s  %-34s  %7s  %8s\n' "$@"; }
ratio() { echo "$1 $2" | awk '{ if ($2 > 0) printf "%.2fx", $1 / $2; else print "-" }'; }

row workstations what seconds peak_MiB
for n in $sizes; do
    f="$work/SERVER$n.pue"
    [ -f "$f" ] || nice -n 10 "$bin/bench_make_answers" "$f" "$n" < "$work/file.pw"
    db="bench$n"
    PGPASSWORD=$admin_pw "$psql" -q -h "$cluster" -p "$port" -U desklab_admin -d postgres \
        -c "CREATE DATABASE $db" > /dev/null
    printf '%s\n' "$admin_pw" | "$bin/desklab-cli" server init "$(address "$db" desklab_admin)" \
        > /dev/null 2>&1
    printf '%s\nevaluador-1\n' "$admin_pw" |
        "$bin/desklab-cli" server add-user "$(address "$db" desklab_admin)" bench$n > /dev/null 2>&1 || true
    uri=$(address "$db" "bench$n")
    start=$(date +%s.%N)
    printf 'bench\nevaluador-1\n' | nice -n 10 "$bin/desklab-cli" server upload "$f" "$uri" > /dev/null 2>&1
    up=$(echo "$start $(date +%s.%N)" | awk '{ printf "%.2f", $2 - $1 }')
    row "$n" "server upload (once)" "$up" "-"

    r_eval=$(measure "$work/role.pw" "$bin/desklab-cli" evaluate "$uri" --collective-only)
    r_scan=$(measure /dev/null env PGPASSWORD=evaluador-1 "$psql" -X -q -A -t -h "$cluster" -p "$port" \
        -U "bench$n" -d "$db" -c "SELECT grupo, num_p, preguntas, fec_evalua FROM respuestas")
    r_list=$(measure "$work/role.pw" "$bin/desklab-cli" list "$uri")
    r_sel=$(measure /dev/null env PGPASSWORD=evaluador-1 "$psql" -X -q -A -t -h "$cluster" -p "$port" \
        -U "bench$n" -d "$db" -c "SELECT num_p, puesto, grupo, entidad, preguntas, fec_evalua, usuario FROM respuestas ORDER BY grupo, num_p")
    set -- $r_eval; e_t=$1; e_m=$2
    set -- $r_scan; s_t=$1; s_m=$2
    set -- $r_list; l_t=$1; l_m=$2
    set -- $r_sel; p_t=$1; p_m=$2
    row "$n" "evaluate --collective-only" "$e_t" "$e_m"
    row "$n" "psql: the same columns" "$s_t" "$s_m"
    row "$n" "  ratio" "$(ratio "$e_t" "$s_t")" ""
    row "$n" "list" "$l_t" "$l_m"
    row "$n" "psql: the listed columns, ordered" "$p_t" "$p_m"
    row "$n" "  ratio" "$(ratio "$l_t" "$p_t")" ""
done
