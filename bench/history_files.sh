#!/bin/sh
# The evaluation history at scale: answers files of N workstations (SIZES, default 10000 and
# 100000) with five past evaluations each, made with desklab-cli create and the sqlcipher
# shell. Times (best of REPEAT runs, wall seconds): opening and listing the file without and
# with its history, the due list against a raw sqlcipher read of the rows it needs, and the
# collective evolution (to PDF) against a raw read of every evaluation.
#   bench/history_files.sh BUILD_DIR [WORK_DIR]
set -eu

build=$(cd "${1:?uso: history_files.sh BUILD_DIR [WORK_DIR]}" && pwd)
work=${2:-/tmp/desklab-history-bench}
sizes=${SIZES:-"10000 100000"}
repeat=${REPEAT:-3}
password=bench
cli="$build/bin/desklab-cli"
[ -x "$cli" ] || { echo "falta $cli" >&2; exit 1; }
command -v sqlcipher >/dev/null || { echo "falta el programa sqlcipher" >&2; exit 1; }
mkdir -p "$work"
printf '%s\n' "$password" > "$work/password"

# N workstations in groups of 100 with random answers, evaluated in 2024; groups of 1,000 past
# 99,900 workstations, since a group number has at most three digits.
make_file() {
    f="$work/H$1.pue"
    per=100
    [ "$1" -le 99900 ] || per=1000
    rm -f "$f" "$work/H$1.key" "$work/H$1.KEY"
    "$cli" create "$f" < "$work/password" > /dev/null
    cat > "$work/fill.sql" <<SQL
PRAGMA key = '$password';
BEGIN;
WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < $1 - 1)
INSERT INTO RESPUESTAS (num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA, Buscar, USUARIO)
SELECT (i % $per) + 1, 'Puesto ' || i, i / $per + 1, 'Grupo',
       substr('SNSSNSNNSSSNSNSSNNSNSSSNNSNSSNSNSSSNNSNSNSSNSNNSSSNSNSSNNSNSSSNNSNSSNSNSSSNNSNSNSSNSNNSSSNSNSSNNSNSSSNNSNSS' ||
              'SNSSNSNNSSSNSNSSNNSNSSSNNSNSSNSNSSSNNSNSNSSNSNNSSSNSNSSNNSNSSSNNSNSSNSNSSSNNSNSNSSNSNNSSSNSNSSNNSNSSSNNSNSS',
              1 + abs(random()) % 100, 81),
       date('2024-01-01', '+' || (i % 365) || ' days'), ((i / $per) + 1) || ((i % $per) + 1), NULL
FROM c;
COMMIT;
SQL
    sqlcipher -batch "$f" < "$work/fill.sql" > /dev/null
    echo "$f"
}

# Five past evaluations a workstation: a new visit makes the tables, the shell copies the
# current answers back two, four... ten years.
add_history() {
    "$cli" reevaluate "$1" --grupo 1 --num 1 --reason Periódica < "$work/password"
    cat > "$work/history.sql" <<SQL
PRAGMA key = '$password';
BEGIN;
DELETE FROM HISTORIAL;
INSERT INTO HISTORIAL (grupo, num_p, fecha, Preguntas, motivo)
SELECT r.grupo, r.num_p, date(r.FEC_EVALUA, '-' || (2 * k.n) || ' years'), r.Preguntas,
       CASE k.n WHEN 5 THEN 'Inicial' ELSE 'Periódica' END
FROM RESPUESTAS r, (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
                    UNION ALL SELECT 5) k
WHERE r.Preguntas IS NOT NULL;
COMMIT;
SQL
    sqlcipher -batch "$1" < "$work/history.sql" > /dev/null
}

best_of() {
    input=$1
    shift
    best=""
    i=0
    while [ "$i" -lt "$repeat" ]; do
        start=$(date +%s.%N)
        nice -n 10 "$@" < "$input" > /dev/null
        end=$(date +%s.%N)
        best=$(echo "$best $start $end" | awk '{ t = $(NF) - $(NF - 1); if (NF == 2 || t < $1) print t; else print $1 }')
        i=$((i + 1))
    done
    echo "$best"
}

printf "PRAGMA key = '%s';\nselect r.grupo, r.num_p, r.puesto, r.FEC_EVALUA, s.proxima from RESPUESTAS r left join SEGUIMIENTO s on s.grupo = r.grupo and s.num_p = r.num_p where r.FEC_EVALUA is not null;\n" \
    "$password" > "$work/due.sql"
printf "PRAGMA key = '%s';\nselect grupo, num_p, fecha, Preguntas from HISTORIAL union all select grupo, num_p, FEC_EVALUA, Preguntas from RESPUESTAS where FEC_EVALUA is not null;\n" \
    "$password" > "$work/all.sql"

echo "workstations  what                                   seconds"
for n in $sizes; do
    f=$(make_file "$n")
    open_before=$(best_of "$work/password" "$cli" list "$f")
    add_history "$f"
    open_after=$(best_of "$work/password" "$cli" list "$f")
    due=$(best_of "$work/password" "$cli" due "$f" --days 400)
    due_raw=$(best_of "$work/due.sql" sqlcipher -batch "$f")
    evo=$(best_of "$work/password" "$cli" report evolucion-colectiva "$f" --pdf "$work/evo.pdf")
    evo_raw=$(best_of "$work/all.sql" sqlcipher -batch "$f")
    printf '%-13s %-38s %s\n' "$n" "desklab-cli list, no history" "$open_before"
    printf '%-13s %-38s %s\n' "$n" "desklab-cli list, 5 past evaluations" "$open_after"
    printf '%-13s %-38s %s\n' "$n" "desklab-cli due" "$due"
    printf '%-13s %-38s %s\n' "$n" "sqlcipher rows of the due list" "$due_raw"
    printf '%-13s %-38s %s\n' "$n" "desklab-cli report evolucion-colectiva" "$evo"
    printf '%-13s %-38s %s\n' "$n" "sqlcipher every evaluation" "$evo_raw"
    echo "$n $open_before $open_after $due $due_raw $evo $evo_raw" | awk '{ printf "%-13s ratios: open with/without %.2f, due/sqlcipher %.2f, evolution/sqlcipher %.2f\n", $1, $3 / $2, $4 / $5, $6 / $7 }'
done
