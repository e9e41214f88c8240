#!/usr/bin/env bash
# lintian on the Debian package as scripts/package makes it: no error and no
# warning, and every overridden tag with its reason written above its
# override; an override that matches nothing any more is refused too. The
# reason of the embedded-library override is checked on the programs. Two
# spoilt copies of the package show that the check fails where it must.
#
#   lintian_test.sh BUILD_DIR SOURCE_DIR VERSION
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"

command -v lintian >/dev/null || {
  fail "lintian is not installed (scripts/deps installs it)"
  finish
}
deb=$("$source_dir/scripts/package" --build-dir "$build" "$work/out") || {
  fail "scripts/package"
  finish
}

# lintian_findings DEB: prints what lintian finds against the rules above, one
# line each (nothing when the package passes); the full report is left in
# DEB.lintian.
lintian_findings() {
  local rc=0
  # --fail-on none: the tags are judged below, so any exit code but 0 is a run
  # that went wrong.
  lintian --fail-on none --display-info --show-overrides --tag-display-limit 0 "$1" \
    >"$1.lintian" 2>"$1.lintian.err" || rc=$?
  [ "$rc" -eq 0 ] || { echo "lintian ended with $rc: $(cat "$1.lintian.err")"; return; }
  awk '
    /^[EW]: / { print "not overridden: " $0 }
    /^I: [^:]*: unused-override / { print "override without a tag: " $0 }
    /^N: / { reason = 1 }
    /^O: / { if (!reason) print "override without a reason: " $0; reason = 0 }
  ' "$1.lintian"
}

findings=$(lintian_findings "$deb")
check_eq "lintian on $(basename "$deb")" "" "$findings"
[ -z "$findings" ] || cat "$deb.lintian" >&2
check_match "lintian: overrides applied" "^O: baza-tools: embedded-library libmysqlclient" \
  "$(cat "$deb.lintian")"

# The override's reason holds: the programs link Connector/C and hold none of
# the client library's functions themselves; the text lintian takes for it is
# the data layer's own.
root=$work/unpacked
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
for program in "${programs[@]}"; do
  binary=$root/usr/bin/$program
  check_match "$program: linked libraries" "\(NEEDED\) +Shared library: \[libmariadb\.so\.3\]" \
    "$(readelf -d "$binary")"
  check_eq "$program: client library functions defined" 0 \
    "$(nm -D --defined-only "$binary" | grep -cE ' (mysql|mariadb)_')"
done
check_match "the text lintian takes for libmysqlclient" '"MySQL client ran out of memory"' \
  "$(grep -h 'ran out of memory' "$source_dir"/common/*/*.cpp)"

# spoil DEB NAME COMMAND...: a copy of DEB named NAME.deb in which COMMAND ran
# in the unpacked tree (its md5sums made again); prints its path.
spoil() {
  local deb=$1 name=$2 tree=$work/$2
  shift 2
  dpkg-deb -R "$deb" "$tree" && (cd "$tree" && "$@") &&
    (cd "$tree" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums) &&
    dpkg-deb --root-owner-group -b "$tree" "$work/$name.deb" >/dev/null &&
    echo "$work/$name.deb"
}

# A program without its manual page: a warning that no override covers.
spoilt=$(spoil "$deb" no-man-page rm usr/share/man/man1/dbupgrade.1.gz) || fail "spoiling: no-man-page"
check_match "lintian on a package without dbupgrade(1)" \
  "^not overridden: W: baza-tools: no-manual-page \[usr/bin/dbupgrade\]" "$(lintian_findings "$spoilt")"
# Overrides without their reason.
spoilt=$(spoil "$deb" no-reason sed -i '/^#/d' usr/share/lintian/overrides/baza-tools) ||
  fail "spoiling: no-reason"
findings=$(lintian_findings "$spoilt")
check_match "lintian on overrides without a reason" \
  "^override without a reason: O: baza-tools: embedded-library libmysqlclient \[usr/bin/dbupgrade\]" "$findings"
check_eq "lintian on overrides without a reason: findings" 3 "$(grep -c . <<<"$findings")"

finish
