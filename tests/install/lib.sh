# shellcheck shell=bash
# Shared by the black-box tests of the installed programs and the package.
# Sourced with the build tree, the source tree and the project's version as
# $1 $2 $3; every test works in its own temporary folder, removed at the end.
set -uo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
version=$3
programs=(dbupgrade tariffload personsedit)

work=$(mktemp -d "${TMPDIR:-/tmp}/baza-install-test.XXXXXX")
failures=0
on_exit=()
cleanup() {
  local step
  for step in "${on_exit[@]}"; do eval "$step"; done
  rm -rf "$work"
}
trap cleanup EXIT
# Qt's own folder for the session, so that it has nothing to warn about.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# check_eq WHAT EXPECTED ACTUAL
check_eq() {
  [ "$2" == "$3" ] || fail "$1: expected [$2], got [$3]"
}

# check_match WHAT EXTENDED-REGEX TEXT
check_match() {
  grep -qE -- "$2" <<<"$3" || fail "$1: [$3] does not match /$2/"
}

# check_no_match WHAT EXTENDED-REGEX TEXT
check_no_match() {
  ! grep -qE -- "$2" <<<"$3" || fail "$1: [$3] matches /$2/"
}

# Ends the test with the count of failed checks.
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# install_into PREFIX: cmake --install of the build tree.
install_into() {
  cmake --install "$build" --prefix "$1" >"$work/install.log" 2>&1 || {
    cat "$work/install.log" >&2
    fail "cmake --install into $1"
    finish
  }
}

# run_captured OUT COMMAND...: runs COMMAND and leaves its exit code, standard
# output and standard error in OUT.rc, OUT.out and OUT.err.
run_captured() {
  local out=$1
  shift
  local rc=0
  "$@" >"$out.out" 2>"$out.err" </dev/null || rc=$?
  echo "$rc" >"$out.rc"
}

# The files of a tree, relative to it, one a line, sorted.
tree_files() {
  (cd "$1" && find . -mindepth 1 \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
}

# sql ARGS...: the mariadb client on the scratch server as its administrator.
sql() {
  mariadb --defaults-file="$BAZA_TOOLS_CONFIG" --default-character-set=utf8mb4 "$@"
}

# The databases the programs know by name, freshly as the previous release
# left them: `baza` and `test`, and no `baza1`.
load_pre_release() {
  sql -e "DROP DATABASE IF EXISTS baza; DROP DATABASE IF EXISTS baza1; DROP DATABASE IF EXISTS test;
          CREATE DATABASE baza DEFAULT CHARACTER SET cp1251;
          CREATE DATABASE test DEFAULT CHARACTER SET cp1251"
  sql baza <"$source_dir/tests/fixtures/pre_release.sql"
  sql test <"$source_dir/tests/fixtures/test_ver.sql"
}

drop_databases() {
  sql -e "DROP DATABASE IF EXISTS baza; DROP DATABASE IF EXISTS baza1; DROP DATABASE IF EXISTS test" || true
}

# An option file naming a server that does not answer: a port on 127.0.0.1
# that nothing listens on.
unreachable_option_file() {
  local port
  for port in $(seq 24999 -1 24000); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
  done
  printf '[client]\nhost=127.0.0.1\nport=%s\nuser=root\n' "$port" >"$work/unreachable.cnf"
  echo "$work/unreachable.cnf"
}
