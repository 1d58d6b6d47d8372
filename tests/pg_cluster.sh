#!/bin/sh
# A throwaway PostgreSQL cluster for the tests of the server store:
#   pg_cluster.sh start DIR   makes a cluster in DIR/data, listening on a Unix socket in DIR
#                             and, for the tests of encrypted connections only, with TLS on
#                             127.0.0.1 at a free port (written in DIR/tcp.port) under a
#                             certificate for "localhost" and 127.0.0.1 signed by a CA made
#                             here (DIR/tls/ca.crt); a superuser "desklab_admin" whose password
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

# A CA of the test run and the server's certificate it signs, for "localhost" and 127.0.0.1.
make_certificates() {
    mkdir -p "$1"
    (
        cd "$1"
        openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
            -subj "/CN=DESKLAB pruebas CA" -keyout ca.key -out ca.crt 2>/dev/null
        openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
            -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
        printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >server.ext
        openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
            -extfile server.ext -out server.crt 2>/dev/null
        chmod 600 server.key ca.key
        chmod 644 ca.crt
    )
}

# A TCP port nobody listens on now.
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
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
    make_certificates "$dir/tls"
    free_port >"$dir/tcp.port"
    [ "$(id -u)" -eq 0 ] && chown -R postgres "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U desklab_admin --pwfile="$dir/admin.pw" \
        -E UTF8 --locale=C -A scram-sha-256 >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2
        exit 1
    }
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $(cat "$dir/tcp.port") -k $dir -c fsync=off \
            -c max_connections=50 -c ssl=on -c ssl_cert_file=$dir/tls/server.crt \
            -c ssl_key_file=$dir/tls/server.key" start >/dev/null || {
        cat "$dir/server.log" >&2
        exit 1
    }
    PGPASSWORD=$(cat "$dir/admin.pw") "$bin/psql" -q -h "$dir" -p "$(cat "$dir/tcp.port")" \
        -U desklab_admin -d postgres \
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
