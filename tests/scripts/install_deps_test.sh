#!/usr/bin/env bash
# scripts/install-deps.sh with stand-ins for dpkg-query, apt-get, sudo and id
# ahead on the PATH: the commands it would run as root and as a normal user
# when packages are missing, and that it runs none when nothing is missing.
# Nothing is installed; the stand-ins only write down how they were called.
set -u
script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

bin=$tmp/bin
mkdir "$bin"
# dpkg-query -W -f='${Status}' NAME: installed unless NAME is listed in
# $tmp/missing; every name asked about is written to $tmp/queried.
cat >"$bin/dpkg-query" <<'STANDIN'
#!/usr/bin/env bash
name=${!#}
echo "$name" >>"$STANDIN_DIR/queried"
if grep -qx -- "$name" "$STANDIN_DIR/missing"; then
    echo "dpkg-query: no packages found matching $name" >&2
    exit 1
fi
printf 'install ok installed'
STANDIN
# id -u: the user the test plays; the stand-in sudo plays root for the
# command it runs.
cat >"$bin/id" <<'STANDIN'
#!/usr/bin/env bash
[[ $* == -u ]] || { echo "id stand-in: unexpected arguments: $*" >&2; exit 2; }
echo "$STANDIN_UID"
STANDIN
# sudo drops the caller's environment, as the real one does by default.
cat >"$bin/sudo" <<'STANDIN'
#!/usr/bin/env bash
echo "sudo $*" >>"$STANDIN_DIR/log"
exec env -u DEBIAN_FRONTEND STANDIN_UID=0 "$@"
STANDIN
# apt-get refuses a normal user, as the real one does, and notes the front
# end it was given; a non-empty $tmp/apt-fails makes the install fail.
cat >"$bin/apt-get" <<'STANDIN'
#!/usr/bin/env bash
echo "apt-get $* [DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}]" >>"$STANDIN_DIR/log"
if [[ $STANDIN_UID != 0 ]]; then
    echo "E: Could not open lock file /var/lib/dpkg/lock-frontend - open (13: Permission denied)" >&2
    exit 100
fi
if [[ " $* " == *" install "* && -s $STANDIN_DIR/apt-fails ]]; then
    echo "E: Unable to locate package $(cat "$STANDIN_DIR/apt-fails")" >&2
    exit 100
fi
exit 0
STANDIN
chmod +x "$bin"/*

# run UID MISSING...: runs the script as user UID with MISSING not installed;
# leaves the stand-ins' log in $tmp/log, the output in $out, the exit in $code.
run() {
    local uid=$1
    shift
    : >"$tmp/log"
    : >"$tmp/queried"
    printf '%s\n' "$@" >"$tmp/missing"
    out=$(env -u DEBIAN_FRONTEND PATH="$bin:$PATH" STANDIN_DIR="$tmp" STANDIN_UID="$uid" \
        bash "$script" 2>&1)
    code=$?
}

# Nothing missing: every package is asked about, nothing is run.
run 0
mapfile -t packages <"$tmp/queried"
expect "nothing missing: exit" "$code" 0
expect "nothing missing: message" "$out" "install-deps: all ${#packages[@]} packages present"
expect "nothing missing: commands" "$(cat "$tmp/log")" ""
if ((${#packages[@]} < 10)); then
    echo "FAIL: only ${#packages[@]} packages asked about: ${packages[*]}"
    fail=1
fi
first=${packages[0]}
last=${packages[-1]}

apt="-o DPkg::Lock::Timeout=600"
want_apt="apt-get $apt update -qq [DEBIAN_FRONTEND=noninteractive]
apt-get $apt install -y -qq --no-install-recommends $first $last [DEBIAN_FRONTEND=noninteractive]"

# Root: apt-get directly, no sudo anywhere.
run 0 "$first" "$last"
expect "root: exit" "$code" 0
expect "root: commands" "$(cat "$tmp/log")" "$want_apt"
expect "root: asks about every package" "$(wc -l <"$tmp/queried")" "${#packages[@]}"

# A normal user: both apt-get runs through sudo, with the front end set on
# apt-get's own command line because sudo drops the environment.
run 1000 "$first" "$last"
expect "user: exit" "$code" 0
expect "user: commands" "$(cat "$tmp/log")" \
    "sudo env DEBIAN_FRONTEND=noninteractive apt-get $apt update -qq
apt-get $apt update -qq [DEBIAN_FRONTEND=noninteractive]
sudo env DEBIAN_FRONTEND=noninteractive apt-get $apt install -y -qq --no-install-recommends $first $last
apt-get $apt install -y -qq --no-install-recommends $first $last [DEBIAN_FRONTEND=noninteractive]"

# A failed install is the script's failure, with apt-get's own message.
echo "$last" >"$tmp/apt-fails"
run 0 "$last"
expect "failed install: exit is not 0" "$((code != 0))" 1
expect "failed install: apt-get's message shown" \
    "$(grep -c "E: Unable to locate package $last" <<<"$out")" 1
exit $fail
