#!/bin/sh
# A throwaway PostgreSQL cluster for the tests of the server store:
#   pg_cluster.sh start DIR   makes a cluster in DIR/data, listening only on a Unix socket in
#                             DIR (no TCP port), with a superuser "desklab_admin" whose password
#                             is in DIR/admin.pw; run as an unprivileged user when run as root
#   pg_cluster.sh stop DIR    stops it and removes DIR
# The address of the cluster's database "desklab" is then
#   postgresql:///desklab?host=DIR&user=desklab_admin
set -eu
action=$1
dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "No se encuentra PostgreSQL (initdb): instale postgresql-15" >&2
    exit 1
fi

# As root the server runs as the system user "postgres", which the package creates.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

case "$action" in
start)
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$dir/admin.pw"
    chmod 755 "$dir"
    chmod 644 "$dir/admin.pw"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U desklab_admin --pwfile="$dir/admin.pw" \
        -E UTF8 --locale=C -A scram-sha-256 >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2
        exit 1
    }
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -k $dir -c fsync=off -c max_connections=50" start >/dev/null || {
        cat "$dir/server.log" >&2
        exit 1
    }
    PGPASSWORD=$(cat "$dir/admin.pw") "$bin/psql" -q -h "$dir" -U desklab_admin -d postgres \
        -c "CREATE DATABASE desklab" >/dev/null
    ;;
stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "uso: pg_cluster.sh start|stop DIR" >&2
    exit 2
    ;;
esac
