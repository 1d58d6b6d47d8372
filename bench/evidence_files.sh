#!/bin/sh
# Photographs at scale: an answers file of N workstations (SIZES, default 10000) opened in the
# real main window before and after five photographs were stored for every workstation (the
# time to the painted grid and the memory it took), then the complete report of one
# workstation with 30 photographs written to PDF (wall seconds and peak memory). Each figure is
# the best of REPEAT runs, each run its own process at low priority.
#   bench/evidence_files.sh BUILD_DIR [WORK_DIR]      (built with -DDESKLAB_BENCH=ON)
set -eu

build=$(cd "${1:?uso: evidence_files.sh BUILD_DIR [WORK_DIR]}" && pwd)
work=${2:-/tmp/desklab-evidence-bench}
sizes=${SIZES:-10000}
repeat=${REPEAT:-3}
password=bench
bin="$build/bin"
for tool in desklab-cli bench_make_answers bench_make_photo bench_open; do
    [ -x "$bin/$tool" ] || { echo "falta $bin/$tool" >&2; exit 1; }
done
command -v sqlcipher >/dev/null || { echo "falta el programa sqlcipher" >&2; exit 1; }
mkdir -p "$work"
printf '%s\n' "$password" > "$work/password"
export QT_QPA_PLATFORM=offscreen

# The best opening time and the largest memory growth of REPEAT openings.
open_figures() {
    i=0
    : > "$work/open.txt"
    while [ "$i" -lt "$repeat" ]; do
        nice -n 10 "$bin/bench_open" "$1" < "$work/password" >> "$work/open.txt"
        i=$((i + 1))
    done
    sed 's/[a-z_A-Z]*=//g' "$work/open.txt" | awk '
        { t = $2; g = $4 - $3; if (NR == 1 || t < best) best = t; if (g > grow) grow = g }
        END { printf "%.0f ms, grid memory +%.1f MiB", best, grow }'
}

# Wall seconds and peak MiB of the best of REPEAT runs of a command.
timed() {
    i=0
    best=""
    peak=0
    while [ "$i" -lt "$repeat" ]; do
        nice -n 10 /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" < "$work/password" > /dev/null
        read -r t m < "$work/time.txt"
        best=$(echo "$best $t" | awk '{ if (NF == 1 || $2 < $1) print $NF; else print $1 }')
        [ "$m" -gt "$peak" ] && peak=$m
        i=$((i + 1))
    done
    echo "$best s, peak $(echo "$peak" | awk '{ printf "%.1f", $1 / 1024 }') MiB"
}

photo="$work/foto.jpg"
"$bin/bench_make_photo" "$photo" 1600 1200
echo "photograph: $(stat -c %s "$photo") bytes, 1600 x 1200"

for n in $sizes; do
    f="$work/E$n.pue"
    rm -f "$f" "${f%.pue}.key"
    nice -n 10 "$bin/bench_make_answers" "$f" "$n" < "$work/password"
    without=$(open_figures "$f")
    # The first photograph through the program makes the table; the shell copies it five
    # times to every workstation.
    "$bin/desklab-cli" photo add "$f" --grupo 0 --num 0 "$photo" < "$work/password" > /dev/null
    cat > "$work/photos.sql" <<SQL
PRAGMA key = '$password';
BEGIN;
CREATE TEMP TABLE una AS SELECT ancho, alto, imagen FROM FOTOS LIMIT 1;
DELETE FROM FOTOS;
INSERT INTO FOTOS (grupo, num_p, numero, pie, ancho, alto, imagen)
SELECT r.grupo, r.num_p, NULL, 'Foto ' || k.n, u.ancho, u.alto, u.imagen
FROM RESPUESTAS r, una u, (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3
                           UNION ALL SELECT 4 UNION ALL SELECT 5) k;
COMMIT;
SQL
    nice -n 10 sqlcipher -batch "$f" < "$work/photos.sql" > /dev/null
    with=$(open_figures "$f")
    size=$(stat -c %s "$f" | awk '{ printf "%.2f GiB", $1 / 1073741824 }')
    # 25 more make the first workstation's 30.
    set --
    k=0
    while [ "$k" -lt 25 ]; do set -- "$@" "$photo"; k=$((k + 1)); done
    "$bin/desklab-cli" photo add "$f" --grupo 0 --num 0 --caption "Vista" "$@" \
        < "$work/password" > /dev/null
    report=$(timed "$bin/desklab-cli" report puesto-completo "$f" --grupo 0 --num 0 \
        --pdf "$work/report.pdf")
    pages=$(pdfinfo "$work/report.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
    echo "$n workstations, file with $((n * 5)) photographs: $size"
    echo "  open to the painted grid, no photographs:   $without"
    echo "  open to the painted grid, 5 a workstation:  $with"
    echo "  complete report with 30 photographs to PDF: $report ($pages pages)"
    rm -f "$f" "${f%.pue}.key"
done
