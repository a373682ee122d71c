# PostgreSQL servers of a test's own, running the extension the build made.
#
# PostgreSQL 15 finds extensions only in its share folder, which it places
# relative to its own program file. So the extension is installed with
# DESTDIR into a staging folder, the server's folders are mirrored there
# (links to the system's files, copies of the three programs, whose
# location decides where the server looks), and the servers run that copy:
# nothing is installed into the system's folders. They run as an
# unprivileged user (nobody) when the test runs as root, each on a Unix
# socket in a folder of its own, with no TCP port. A server that does not
# start fails the test at once, with its log.
#
# Sourced by a test (the PostgreSQL tests, and the documentation's for its
# psql blocks) that has set pg_config, build_dir and work (an empty
# folder of its own) and defined fail; the test calls stop_servers when it
# ends, however it ends.

bindir=$("$pg_config" --bindir)
pkglibdir=$("$pg_config" --pkglibdir)
sharedir=$("$pg_config" --sharedir)
stage=$work/stage
as_server_user=()
server_folders=()

stop_servers() {
    local folder
    for folder in "${server_folders[@]}"; do
        "${as_server_user[@]}" "$stage$bindir/pg_ctl" stop -D "$folder/data" -m immediate -s || true
    done
}

# Installs the extension into the staging folder and mirrors the server's
# folders around it.
stage_postgresql() {
    local file entry
    DESTDIR=$stage cmake --install "$build_dir" --component postgresql >/dev/null
    [ -f "$stage$pkglibdir/vantok.so" ] || fail "not installed: $pkglibdir/vantok.so"
    for file in vantok.control vantok--1.0.sql vantok--1.0--1.1.sql vantok--1.1--1.2.sql; do
        [ -f "$stage$sharedir/extension/$file" ] || fail "not installed: $sharedir/extension/$file"
    done
    mkdir -p "$stage$bindir"
    cp "$bindir/postgres" "$bindir/initdb" "$bindir/pg_ctl" "$stage$bindir/"
    for pair in "$pkglibdir:$stage$pkglibdir" "$sharedir:$stage$sharedir" \
                "$sharedir/extension:$stage$sharedir/extension"; do
        for entry in "${pair%%:*}"/*; do
            [ -e "${pair#*:}/$(basename "$entry")" ] || ln -s "$entry" "${pair#*:}/"
        done
    done
    chmod 755 "$work"
    if [ "$(id -u)" -eq 0 ]; then
        as_server_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all)
        chown nobody:nogroup "$work"
    fi
}

# start_server NAME [SERVER OPTION...]: a new cluster in $work/NAME, whose
# socket is in $work/NAME too.
start_server() {
    local folder=$work/$1
    shift
    mkdir "$folder"
    [ ${#as_server_user[@]} -eq 0 ] || chown nobody:nogroup "$folder"
    "${as_server_user[@]}" "$stage$bindir/initdb" -D "$folder/data" -U postgres --auth=trust \
        --encoding=UTF8 --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 ||
        fail "initdb did not run for $folder: $(cat "$folder/initdb.log")"
    server_folders+=("$folder")
    "${as_server_user[@]}" "$stage$bindir/pg_ctl" start -D "$folder/data" -w -t 60 -l "$folder/server.log" \
        -o "-c listen_addresses= -k $folder $*" >/dev/null ||
        fail "the PostgreSQL server in $folder did not start: $(cat "$folder/server.log")"
}
