#!/usr/bin/env bash
# The Debian package as scripts/package makes it from the build tree: its name,
# its control fields with the dependencies dpkg-shlibdeps computed, its layout
# under /usr, its changelog and maintainer field, and programs that run once
# unpacked.
#
#   package_test.sh BUILD_DIR SOURCE_DIR VERSION
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"

arch=$(dpkg --print-architecture)
deb=$("$source_dir/scripts/package" --build-dir "$build" "$work/out") || {
  fail "scripts/package"
  finish
}
check_eq "package file" "$work/out/baza-tools_${version}_${arch}.deb" "$deb"
[ -f "$deb" ] || finish

# field | value (an extended regex)
fields=(
  "Package|^baza-tools\$"
  "Version|^${version//./\\.}\$"
  "Architecture|^$arch\$"
  "Section|^database\$"
  "Maintainer|^[^<]+ <[^>]+@[^>]+>\$"
  "Description|^maintenance programs for the databases of a customs and invoicing application"
  "Depends|(^|, )libc6 \(>= [^)]+\)(,|\$)"
  "Depends|(^|, )libmariadb3 \(>= [^)]+\)(,|\$)"
  "Depends|(^|, )libqt6core6 \(>= [^)]+\)(,|\$)"
  "Depends|(^|, )libqt6widgets6 \(>= [^)]+\)(,|\$)"
)
for row in "${fields[@]}"; do
  IFS='|' read -r field want <<<"$row"
  check_match "control field $field" "$want" "$(dpkg-deb -f "$deb" "$field")"
done
# Nothing in the package needs its own libraries' development packages.
check_no_match "Depends" "-dev( |,|\$)" "$(dpkg-deb -f "$deb" Depends)"

# Modes, owners and paths of everything in the package, sorted by path.
expected_listing="drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/dbupgrade
-rwxr-xr-x root/root ./usr/bin/personsedit
-rwxr-xr-x root/root ./usr/bin/tariffload
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/baza-tools/
-rw-r--r-- root/root ./usr/share/baza-tools/README.txt
-rw-r--r-- root/root ./usr/share/baza-tools/tariff_2019.sample.txt
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/baza-tools/
-rw-r--r-- root/root ./usr/share/doc/baza-tools/README.md
-rw-r--r-- root/root ./usr/share/doc/baza-tools/README.tariff.md
-rw-r--r-- root/root ./usr/share/doc/baza-tools/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/baza-tools/copyright
drwxr-xr-x root/root ./usr/share/lintian/
drwxr-xr-x root/root ./usr/share/lintian/overrides/
-rw-r--r-- root/root ./usr/share/lintian/overrides/baza-tools
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/dbupgrade.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/personsedit.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/tariffload.1.gz"
listing=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | LC_ALL=C sort -k3)
check_eq "dpkg-deb -c" "$expected_listing" "$listing"

root=$work/unpacked
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"

# unpacked file | file of the source tree it is
shipped=(
  "usr/share/baza-tools/tariff_2019.sample.txt|tariffload/data/tariff_2019.sample.txt"
  "usr/share/baza-tools/README.txt|cmake/data-folder-README.txt"
  "usr/share/doc/baza-tools/README.md|README.md"
  "usr/share/doc/baza-tools/README.tariff.md|tariffload/data/README.md"
  "usr/share/doc/baza-tools/copyright|packaging/copyright"
  "usr/share/lintian/overrides/baza-tools|packaging/lintian-overrides"
)
for row in "${shipped[@]}"; do
  IFS='|' read -r unpacked original <<<"$row"
  cmp -s "$root/$unpacked" "$source_dir/$original" || fail "$unpacked is not $original"
done
for program in "${programs[@]}"; do
  cmp -s "$root/usr/share/man/man1/$program.1.gz" "$build/share/man/man1/$program.1.gz" ||
    fail "usr/share/man/man1/$program.1.gz is not the build tree's manual page"
done

# The changelog is the tree's, and its top entry carries the project's one
# version, the package's.
changelog=$root/usr/share/doc/baza-tools/changelog.gz
cmp -s <(gzip -dc "$changelog") "$source_dir/packaging/changelog" ||
  fail "usr/share/doc/baza-tools/changelog.gz is not packaging/changelog"
check_eq "version of the changelog's top entry" "$version" \
  "$(gzip -dc "$changelog" | dpkg-parsechangelog -l - -S Version)"
check_eq "package name of the changelog's top entry" baza-tools \
  "$(gzip -dc "$changelog" | dpkg-parsechangelog -l - -S Source)"

# The maintainer field: an address lintian accepts by default, the former
# placeholder on localhost replaced in a build tree that still has it cached,
# and a site's own value kept.
default_maintainer="baza-tools maintainers <maintainers@baza-tools.org>"
# given value (empty: none) | field in the package's CPack configuration
maintainers=(
  "|$default_maintainer"
  "baza-tools maintainers <baza-tools@localhost>|$default_maintainer"
  "Site Administrator <admin@customs-site.mk>|Site Administrator <admin@customs-site.mk>"
)
n=0
for row in "${maintainers[@]}"; do
  IFS='|' read -r given want <<<"$row"
  n=$((n + 1))
  configured=$work/configured$n
  args=(-S "$source_dir" -B "$configured" -G Ninja -DBAZA_BUILD_TESTS=OFF)
  [ -z "$given" ] || args+=("-DBAZA_PACKAGE_MAINTAINER=$given")
  if cmake "${args[@]}" >"$work/configure$n.log" 2>&1; then
    check_eq "maintainer field configured from [$given]" "set(CPACK_DEBIAN_PACKAGE_MAINTAINER \"$want\")" \
      "$(grep '^set(CPACK_DEBIAN_PACKAGE_MAINTAINER ' "$configured/CPackConfig.cmake")"
  else
    cat "$work/configure$n.log" >&2
    fail "configuring with the maintainer [$given]"
  fi
done

cd "$work" || exit 1
for program in "${programs[@]}"; do
  binary=$root/usr/bin/$program
  run_captured "$work/$program" env -u DISPLAY -u QT_QPA_PLATFORM "$binary" --version
  check_eq "unpacked $program --version: exit code" 0 "$(cat "$work/$program.rc")"
  check_eq "unpacked $program --version" "$program $version" "$(cat "$work/$program.out")"
  # Stripped for the package; no RPATH, so only the system's libraries are used.
  check_no_match "$program sections" '\.debug_info' "$(readelf -S "$binary")"
  check_no_match "$program dynamic section" 'RPATH|RUNPATH' "$(readelf -d "$binary")"
  # A path into the source tree compiled in would be found wherever the tree
  # still is, and nowhere else.
  check_eq "$program: paths into the source tree" 0 "$(strings "$binary" | grep -cF "$source_dir")"
done

finish
