#!/usr/bin/env bash
# The installed vantok tool's --output FILE: what it writes to, when it
# replaces FILE, and what it refuses.
#   output_file_test.sh PREFIX NO_UNNAMED_FILES_MODULE PART
# PART is one of:
#   files        descriptors, failed records, links to nothing, modes
#   signals      a run ended by a signal leaves FILE and no temporary file
#   other-users  other users' links and files (needs root)
#   attributes   ACLs and extended attributes kept or given (needs acl, attr)
#   durability   the data reaches the disk before FILE is replaced (needs strace)
# Exits 77 when this machine cannot run the part, saying why.
set -uo pipefail
prefix=$(realpath "$1")
no_unnamed_files=$2
part=$3
vantok=$prefix/bin/vantok
ulimit -c 0  # the signals that dump core must leave no core file among the files checked
source "$(dirname "$0")/checks.sh"

skip() {
    echo "skipped: $*"
    exit 77
}

# vantok as it is, and vantok on a file system that makes no unnamed files.
declare -A runs=([unnamed]="" [named]="env LD_PRELOAD=$no_unnamed_files ASAN_OPTIONS=verify_asan_link_order=0")

files() {
    # A name for a descriptor vantok already has open is written to as a
    # stream, as -o - is: what is there already and what comes after stay.
    while IFS='|' read -r name command expected; do
        printf 'old 1\nold 2\n' >"$work/log"
        (cd "$work" && bash -c "$command") 2>"$work/errors"
        check "$name: exit 0" test $? = 0
        check "$name: written to the stream" cmp -s "$work/log" <(printf "$expected")
        check "$name: nothing reported" test ! -s "$work/errors"
    done <<CASES
/dev/stdout appended to|'$vantok' encrypt -k 37 -t hello -o /dev/stdout >>log|old 1\nold 2\naMD9ysk=\n
/dev/stdout between other output|{ echo header; '$vantok' encrypt -k 37 -t hello -o /dev/stdout; echo footer; } >log|header\naMD9ysk=\nfooter\n
/dev/fd/3|'$vantok' encrypt -k 37 -t hello -o /dev/fd/3 3>>log|old 1\nold 2\naMD9ysk=\n
/proc/self/fd/1|'$vantok' encrypt -k 37 -t hello -o /proc/self/fd/1 >>log|old 1\nold 2\naMD9ysk=\n
a link to /dev/stdout|ln -sf /dev/stdout out && '$vantok' encrypt -k 37 -t hello -o out >>log|old 1\nold 2\naMD9ysk=\n
/dev/stdout under --strict|'$vantok' decrypt -k 37 --strict -t UQ== -o /dev/stdout >>log|old 1\nold 2\nQ\n
CASES
    # Outputs that cannot be written, each with open(2)'s reason: refused
    # before any input is read (this one is not valid UTF-8, which reading
    # it would report), with exit status 2, as a usage error.
    mkdir "$work/folder"
    touch "$work/plain"
    printf '\xff\n' >"$work/bad"
    real_work=$(cd "$work" && pwd -P)
    while IFS='|' read -r name output message; do
        (cd "$work" && "$vantok" encrypt -k 37 -e utf-8 -o "$output" bad) 2>"$work/errors"
        check "$name: exit 2" test $? = 2
        check "$name: says so" test "$(cat "$work/errors")" = "vantok: ${message//WORK/$real_work}"
        check "$name: nothing written" test ! -s "$work/plain"
    done <<'CASES'
a descriptor that is not open|/dev/fd/7|cannot write to /dev/fd/7: Bad file descriptor
a file named as a folder|plain/|cannot write to plain/: Not a directory
a folder|folder|cannot write to WORK/folder: Is a directory
a folder named as a folder|folder/|cannot write to WORK/folder: Is a directory
the current folder|.|cannot write to WORK: Is a directory
a file in a missing folder|missing/file|cannot write to WORK/missing: No such file or directory
CASES

    # FILE is replaced only when every record converted. When one failed,
    # every failure is still reported, FILE is left byte for byte as it was
    # (or not made) and no temporary file stays.
    mkdir "$work/run"
    printf 'UQ==\nabc\nUQ==\nabcde\n' >"$work/run/ciphers"
    printf 'UQ==\0abc\0' >"$work/run/ciphers0"
    printf 'id,name\n1,UQ==\n2,abc\n' >"$work/run/ciphers.csv"
    while IFS='|' read -r name arguments target failures message; do
        for run in unnamed named; do
            printf 'old\0contents\n' >"$work/run/target"
            cp "$work/run/ciphers" "$work/run/in-place"
            rm -f "$work/before"
            cp "$work/run/$target" "$work/before" 2>/dev/null
            listing=$(ls -A "$work/run")
            (cd "$work/run" && ${runs[$run]} "$vantok" $arguments) >"$work/out" 2>"$work/errors"
            check "$name ($run): exit 1" test $? = 1
            if [ "$target" = new ]; then
                check "$name ($run): no file made" test ! -e "$work/run/new"
            else
                check "$name ($run): the file is left as it was" cmp -s "$work/run/$target" "$work/before"
            fi
            check "$name ($run): every failure reported" \
                test "$(grep -c 'Incorrect string format' "$work/errors")" = "$failures"
            check "$name ($run): says what became of the file" test "$(tail -n 1 "$work/errors")" = "vantok: $message"
            check "$name ($run): nothing on standard output" test ! -s "$work/out"
            check "$name ($run): no temporary file" test "$(ls -A "$work/run")" = "$listing"
        done
    done <<'CASES'
lines, in place|decrypt -k 37 -o in-place in-place|in-place|2|in-place is left as it was
lines to another file|decrypt -k 37 -o target ciphers|target|2|target is left as it was
texts|decrypt -k 37 -t UQ== -t abc -o target|target|1|target is left as it was
--null|decrypt -k 37 --null -o target ciphers0|target|1|target is left as it was
--csv|decrypt -k 37 --csv --column name -o target ciphers.csv|target|1|target is left as it was
a new file|decrypt -k 37 -o new ciphers|new|2|nothing was written to new
--strict, a new file|decrypt -k 37 --strict -o new ciphers|new|1|nothing was written to new
CASES

    # Results that cannot all be written (here past a file size limit, with
    # SIGXFSZ ignored so that write(2) fails): FILE is left as it was, or no
    # file is made, and the message says which.
    head -c 30000 /dev/zero | tr '\0' 'a' | fold -w 60 >"$work/run/long"
    for run in unnamed named; do
        for target in target new; do
            printf 'old\n' >"$work/run/target"
            rm -f "$work/run/new"
            listing=$(ls -A "$work/run")
            (cd "$work/run" && trap '' XFSZ && ulimit -f 8 &&
                ${runs[$run]} "$vantok" encrypt -k 37 -o "$target" long) 2>"$work/errors"
            check "full ($target, $run): exit 1" test $? = 1
            check "full ($target, $run): the write's error" \
                grep -qx 'vantok: cannot write the output: File too large' "$work/errors"
            if [ "$target" = new ]; then
                check "full ($target, $run): no file made" test ! -e "$work/run/new"
                check "full ($target, $run): says so" grep -qx 'vantok: nothing was written to new' "$work/errors"
            else
                check "full ($target, $run): the file is left as it was" cmp -s "$work/run/target" <(printf 'old\n')
                check "full ($target, $run): says so" grep -qx 'vantok: target is left as it was' "$work/errors"
            fi
            check "full ($target, $run): no temporary file" test "$(ls -A "$work/run")" = "$listing"
        done
    done

    # A link to nothing and a loop of links are refused before any input is
    # read: replacing the link with a file would break it.
    while IFS='|' read -r name make message; do
        rm -f "$work"/link*
        (cd "$work" && eval "$make")
        before=$(ls -l "$work" | grep link)
        timeout 10 "$vantok" encrypt -k 37 -o "$work/link" <&- 2>"$work/errors"
        check "$name: exit 2" test $? = 2
        check "$name: says why" test "$(cat "$work/errors")" = "vantok: $work/link${message//WORK/$work}"
        check "$name: the links stay as they were" test "$(ls -l "$work" | grep link)" = "$before"
        check "$name: no file made" test ! -e "$work/nowhere"
    done <<'CASES'
a link to nothing|ln -s nowhere link| is a symbolic link to WORK/nowhere, which does not exist
a link to a link to nothing|ln -s nowhere link2 && ln -s link2 link| is a symbolic link to WORK/nowhere, which does not exist
a loop of links|ln -s link2 link && ln -s link link2|: too many levels of symbolic links
CASES

    # A new file gets the mode the umask leaves; a replaced file keeps its
    # own, without set-user-ID and set-group-ID bits.
    while read -r name mask existing expected; do
        rm -f "$work/target"
        if [ "$existing" != - ]; then
            echo "old contents" >"$work/target"
            chmod "$existing" "$work/target"
        fi
        (umask "$mask" && "$vantok" encrypt -k 37 -t hello -o "$work/target")
        check "mode: $name: exit 0" test $? = 0
        check "mode: $name: $expected" test "$(stat -c %a "$work/target")" = "$expected"
    done <<'CASES'
new,_umask_077 077 - 600
new,_umask_022 022 - 644
new,_umask_027 027 - 640
replaced 077 640 640
set-user-ID_dropped 022 4755 755
set-group-ID_dropped 022 2775 775
CASES

    # A name as long as a name may be (255 bytes; 81 Hangul syllables make
    # 243): the temporary names beside it are short, whatever its length.
    hangul=$(printf '가%.0s' $(seq 81))
    ascii=$(printf 'n%.0s' $(seq 255))
    for name in "$hangul" "$ascii"; do
        for run in unnamed named; do
            for existing in yes no; do
                rm -rf "$work/long-names" && mkdir "$work/long-names"
                [ $existing = yes ] && echo "old contents" >"$work/long-names/$name"
                (cd "$work/long-names" && ${runs[$run]} "$vantok" encrypt -k 37 -t hello -o "$name") 2>"$work/errors"
                what="a name of ${#name} characters ($run, existing: $existing)"
                check "$what: exit 0" test $? = 0
                check "$what: nothing reported" test ! -s "$work/errors"
                check "$what: written" test "$(cat "$work/long-names/$name")" = aMD9ysk=
                check "$what: no other file" test "$(ls -A "$work/long-names")" = "$name"
            done
        done
    done

    # Under --strict the results held back are written at the end: that
    # write fails like any other.
    seq 1 20000 | "$vantok" encrypt -k 37 >"$work/many"
    while IFS='|' read -r name arguments; do
        bash -c "exec '$vantok' decrypt -k 37 --strict $arguments" >/dev/full 2>"$work/errors"
        check "$name to a full disk: exit 1" test $? = 1
        check "$name to a full disk: says so" \
            test "$(cat "$work/errors")" = "vantok: cannot write the output: No space left on device"
    done <<CASES
--strict, a text|-t UQ==
--strict, many lines|'$work/many'
--strict -o /dev/stdout|-t UQ== -o /dev/stdout
CASES
    # Those results are held back in a temporary file in $TMPDIR, else in
    # /tmp. When that cannot take them (here past a file size limit, which
    # the pipe to standard output does not have), the message names its
    # folder, not the output, which had room.
    mkdir "$work/spool"
    while IFS='|' read -r name tmpdir folder; do
        spool_env=(-u TMPDIR)
        [ -n "$tmpdir" ] && spool_env=(TMPDIR="$tmpdir")
        (trap '' XFSZ && ulimit -f 8 &&
            env "${spool_env[@]}" "$vantok" encrypt -k 37 --strict "$work/many" 2>"$work/errors" | cat >"$work/out"
            exit "${PIPESTATUS[0]}")
        check "$name: exit 1" test $? = 1
        check "$name: says where" test "$(cat "$work/errors")" = \
            "vantok: cannot hold back the results in a temporary file in $folder: File too large"
        check "$name: nothing written" test ! -s "$work/out"
    done <<CASES
--strict, \$TMPDIR too small|$work/spool|$work/spool
--strict, no \$TMPDIR, /tmp too small||/tmp
CASES
}

# Waits until process $1 has its output file open in the work folder (not
# its input or its standard error).
wait_for_output() {
    for _ in $(seq 100); do
        ls -l "/proc/$1/fd" 2>/dev/null | grep -v -e slow-input -e errors | grep -q -- "-> $work/" && return 0
        sleep 0.1
    done
    return 1
}

signals() {
    # A run that a signal ends leaves FILE as it was (or makes none) and no
    # temporary file, says so, and ends by that signal. SIGINT and SIGQUIT, which a shell's background
    # jobs ignore, are given back their default actions first. Without
    # unnamed files the temporary file has a name until the end, and only
    # SIGKILL, which no program can catch, would leave it behind.
    mkfifo "$work/slow-input"
    while read -r signal runs_with; do
        for run in $runs_with; do
            for output in target new; do
                echo "old contents" >"$work/target"
                rm -f "$work/new"
                : >"$work/errors"
                listing=$(ls -A "$work")
                ${runs[$run]} env --default-signal "$vantok" encrypt -k 1 -o "$work/$output" <"$work/slow-input" \
                    2>"$work/errors" &
                pid=$!
                exec 4>"$work/slow-input"  # input that is open but never ends
                echo "a line" >&4
                what="SIG$signal ($run, $output)"
                check "$what: the output is open" wait_for_output "$pid"
                if [ "$run" = named ]; then
                    check "$what: a named temporary file while it runs" \
                        bash -c "ls -A '$work' | grep -q '^\.vantok-'"
                fi
                kill -s "$signal" "$pid"
                wait "$pid"
                check "$what: ends by the signal" test $? = $((128 + $(kill -l "$signal")))
                exec 4>&-
                # Said on standard error first, but after SIGKILL, which
                # leaves a program no time to say anything.
                said=""
                if [ "$signal" != KILL ]; then
                    said="vantok: $work/target is left as it was"
                    [ "$output" = new ] && said="vantok: nothing was written to $work/new"
                fi
                check "$what: says what became of the file" test "$(cat "$work/errors")" = "$said"
                check "$what: the file is left as it was" test "$(cat "$work/target")" = "old contents"
                check "$what: no temporary file" test "$(ls -A "$work")" = "$listing"
            done
        done
    done <<'CASES'
INT unnamed named
TERM unnamed named
HUP unnamed named
QUIT unnamed named
USR1 unnamed named
ALRM unnamed named
KILL unnamed
CASES
    # A file size limit ends the run with SIGXFSZ as the results are written.
    seq 1 5000 >"$work/lines"
    for run in unnamed named; do
        echo "old contents" >"$work/target"
        listing=$(ls -A "$work")
        bash -c "ulimit -f 4 && exec ${runs[$run]} '$vantok' encrypt -k 1 -o '$work/target' '$work/lines'" \
            2>"$work/errors"
        check "SIGXFSZ ($run): ends by the signal" test $? = $((128 + $(kill -l XFSZ)))
        check "SIGXFSZ ($run): says so" test "$(cat "$work/errors")" = "vantok: $work/target is left as it was"
        check "SIGXFSZ ($run): the file is left as it was" test "$(cat "$work/target")" = "old contents"
        check "SIGXFSZ ($run): no temporary file" test "$(ls -A "$work")" = "$listing"
    done
}

other_users() {
    [ "$(id -u)" = 0 ] || skip "other users' links and files: making files of another user needs root"
    command -v setpriv >/dev/null || skip "other users' links and files: no setpriv to run vantok as another user"
    local other=65534  # nobody
    chmod 755 "$work"

    # A link in a sticky folder anyone may write to is followed only when it
    # is the user's or the folder's owner's, as the kernel's
    # protected_symlinks rule has it; any other link there is refused, on
    # the way to FILE's folder too.
    while read -r name folder_owner folder_mode link_owner via expected; do
        rm -rf "$work/shared" "$work/real"
        mkdir "$work/shared" "$work/real"
        chown "$folder_owner" "$work/shared"
        chmod "$folder_mode" "$work/shared"
        echo "victim" >"$work/real/victim"
        if [ "$via" = file ]; then
            ln -s ../real/victim "$work/shared/link"
            output=$work/shared/link
        else
            ln -s ../real "$work/shared/link"
            output=$work/shared/link/victim
        fi
        chown -h "$link_owner" "$work/shared/link"
        "$vantok" encrypt -k 37 -t hello -o "$output" 2>"$work/errors"
        check "$name: exit $expected" test $? = "$expected"
        check "$name: still a link" test -L "$work/shared/link"
        if [ "$expected" = 2 ]; then
            check "$name: the file is left as it was" test "$(cat "$work/real/victim")" = victim
            check "$name: says why" test "$(cat "$work/errors")" = "vantok: $output: $work/shared/link is a symbolic link\
 of another user in a sticky folder anyone may write to; it is not followed"
        else
            check "$name: the file is replaced" test "$(cat "$work/real/victim")" = aMD9ysk=
        fi
    done <<CASES
another_user's_link_in_a_sticky_world-writable_folder 0 1777 $other file 2
another_user's_link_to_a_folder_on_the_way 0 1777 $other folder 2
the_user's_own_link 0 1777 0 file 0
the_folder_owner's_link $other 1777 $other file 0
another_user's_link,_folder_not_world-writable 0 1755 $other file 0
another_user's_link,_folder_not_sticky 0 777 $other file 0
CASES

    # A user other than root cannot give a file away: replacing another
    # user's file that the user may write to would make it the user's: it
    # is refused. So is a file the user may not write, as `> file` would
    # be, though the folder lets a new file take the name.
    cp -a "$prefix" "$work/prefix"  # where that user may run it from
    chmod -R a+rX "$work/prefix"
    mkdir "$work/users"
    chown "$other:$other" "$work/users"
    as_other=(setpriv --reuid="$other" --regid="$other" --clear-groups)
    "${as_other[@]}" test -x "$work/prefix/bin/vantok" ||
        skip "other users' files: user $other cannot run vantok from $work"
    while read -r name owner mode expected message; do
        echo "old contents" >"$work/users/file"
        chown "$owner:$other" "$work/users/file"
        chmod "$mode" "$work/users/file"
        listing=$(ls -A "$work/users")
        (cd "$work/users" && "${as_other[@]}" "$work/prefix/bin/vantok" encrypt -k 37 -t hello -o file) 2>"$work/errors"
        check "$name: exit $expected" test $? = "$expected"
        check "$name: the owner stays" test "$(stat -c %u:%g "$work/users/file")" = "$owner:$other"
        check "$name: no temporary file" test "$(ls -A "$work/users")" = "$listing"
        if [ "$expected" != 0 ]; then
            check "$name: the file is left as it was" test "$(cat "$work/users/file")" = "old contents"
        fi
        if [ "$expected" = 2 ]; then
            check "$name: says why" test "$(cat "$work/errors")" = "vantok: ${message//WORK/$work}"
        else
            check "$name: the file is replaced" test "$(cat "$work/users/file")" = aMD9ysk=
        fi
    done <<CASES
another_user's_group-writable_file 0 664 2 file belongs to another user; write to standard output instead
another_user's_file_the_user_may_not_write 0 644 2 cannot write to WORK/users/file: Permission denied
the_user's_own_read-only_file $other 444 2 cannot write to WORK/users/file: Permission denied
the_user's_own_file $other 644 0 -
CASES

    # The user's own file, in a folder the user may not write to: the file
    # could be rewritten in place, not replaced.
    mkdir "$work/fixed"
    echo "old contents" >"$work/fixed/file"
    chown "$other:$other" "$work/fixed/file"
    (cd "$work/fixed" && "${as_other[@]}" "$work/prefix/bin/vantok" encrypt -k 37 -t hello -o file) 2>"$work/errors"
    check "a folder the user may not write to: exit 2" test $? = 2
    check "a folder the user may not write to: the file is left as it was" \
        test "$(cat "$work/fixed/file")" = "old contents"
    check "a folder the user may not write to: says why" test "$(cat "$work/errors")" = \
        "vantok: cannot create a file beside $work/fixed/file: Permission denied; write to standard output instead"
}

attributes() {
    for tool in setfacl getfacl setfattr getfattr; do
        command -v $tool >/dev/null || skip "ACLs and extended attributes: $tool is not installed (packages acl, attr)"
    done
    touch "$work/probe"
    setfacl -m u:nobody:rw "$work/probe" 2>/dev/null || skip "ACLs: the file system of $work has none"
    setfattr -n user.probe -v 1 "$work/probe" 2>/dev/null ||
        skip "extended attributes: the file system of $work has no user attributes"
    # A replaced file keeps its ACL and its extended attributes, as a file
    # rewritten in place (`> FILE`) would, and gets no entry of its folder's
    # default ACL that it did not have; a new file gets the ACL and mode
    # `> FILE` gives it: the folder's default ACL, which takes the umask's
    # place, or the umask. `like` names the file whose permissions and
    # attributes, as they were before the run, FILE must have after it.
    permissions() {
        (cd "$work/acl" && stat -c %a "$1" && getfacl -cp "$1" && getfattr -d -m '^user\.' -e hex "$1")
    }
    while IFS='|' read -r name setup like; do
        for run in unnamed named; do
            rm -rf "$work/acl" && mkdir "$work/acl"
            (cd "$work/acl" && umask 077 && eval "$setup")
            expected=$(permissions "$like")
            (cd "$work/acl" && umask 077 && ${runs[$run]} "$vantok" encrypt -k 37 -t hello -o file) 2>"$work/errors"
            check "$name ($run): exit 0" test $? = 0
            check "$name ($run): nothing reported" test ! -s "$work/errors"
            check "$name ($run): written" test "$(cat "$work/acl/file")" = aMD9ysk=
            check "$name ($run): its permissions and attributes" test "$(permissions file)" = "$expected"
            check "$name ($run): no other file" test "$(ls -A "$work/acl" | grep -vx -e file -e like)" = ""
        done
    done <<'CASES'
an ACL entry kept|echo old >file && chmod 640 file && setfacl -m u:nobody:rw,g::r file|file
attributes kept|echo old >file && setfattr -n user.origin -v export file && setfattr -n user.bytes -v 0x00ff0a file|file
no ACL, in a folder with a default ACL|echo old >file && chmod 640 file && setfacl -d -m u:nobody:rw .|file
a new file in a folder with a default ACL|setfacl -d -m u:nobody:rw,g::r,o::r . && : >like|like
a new file under the umask|: >like|like
CASES
}

durability() {
    command -v strace >/dev/null || skip "durability: strace is not installed"
    strace -o /dev/null true || skip "durability: strace cannot trace here (above: its error)"
    # The results are flushed to the disk (fsync) before they take FILE's
    # name, so that a crash cannot leave FILE empty or cut short.
    while read -r name existing run; do
        rm -f "$work/target"
        [ "$existing" = yes ] && echo "old contents" >"$work/target"
        # LeakSanitizer cannot work under strace, in a build with sanitizers.
        ${runs[$run]} env ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 \
            strace -f -o "$work/trace" -e trace=fsync,fdatasync,linkat,rename,renameat,renameat2 \
            "$vantok" encrypt -k 37 -t hello -o "$work/target"
        check "$name: exit 0" test $? = 0
        check "$name: written" test "$(cat "$work/target")" = aMD9ysk=
        synced=$(grep -n -m 1 -E '\b(fsync|fdatasync)\(' "$work/trace" | cut -d: -f 1)
        placed=$(grep -n -m 1 -E '\b(linkat|rename|renameat|renameat2)\(' "$work/trace" | cut -d: -f 1)
        check "$name: synced" test -n "$synced"
        check "$name: put in place" test -n "$placed"
        check "$name: synced before put in place" test "${synced:-0}" -lt "${placed:-0}"
    done <<'CASES'
a_new_file no unnamed
a_file_replaced yes unnamed
a_new_named_file no named
a_named_file_replaced yes named
CASES
}

case $part in
    files) files ;;
    signals) signals ;;
    other-users) other_users ;;
    attributes) attributes ;;
    durability) durability ;;
    *) echo "unknown part '$part'" >&2; exit 2 ;;
esac
report
