#!/usr/bin/env bash
# cmake --install into a temporary prefix: the layout, then the installed
# programs run from the prefix moved elsewhere, from another folder, against
# the scratch server. They find their data in the moved tree's share/baza-tools
# and never in the source tree.
#
#   install_tree_test.sh BUILD_DIR SOURCE_DIR VERSION
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"
: "${BAZA_TOOLS_CONFIG:?must name the option file of the scratch server (scripts/scratch-db start)}"

installed=$work/installed
install_into "$installed"

expected_files="bin/dbupgrade
bin/personsedit
bin/tariffload
share/baza-tools/README.txt
share/baza-tools/tariff_2019.sample.txt
share/doc/baza-tools/README.md
share/doc/baza-tools/README.tariff.md
share/doc/baza-tools/changelog.gz
share/doc/baza-tools/copyright
share/man/man1/dbupgrade.1.gz
share/man/man1/personsedit.1.gz
share/man/man1/tariffload.1.gz"
check_eq "installed files" "$expected_files" "$(tree_files "$installed")"
cmp -s "$installed/share/doc/baza-tools/copyright" "$source_dir/packaging/copyright" ||
  fail "share/doc/baza-tools/copyright is not packaging/copyright"
cmp -s <(gzip -dc "$installed/share/doc/baza-tools/changelog.gz") "$source_dir/packaging/changelog" ||
  fail "share/doc/baza-tools/changelog.gz is not packaging/changelog"
for program in "${programs[@]}"; do
  [ -x "$installed/bin/$program" ] || fail "bin/$program is not executable"
  check_no_match "$program dynamic section" 'RPATH|RUNPATH' "$(readelf -d "$installed/bin/$program")"
  check_no_match "$program libraries" 'not found' "$(ldd "$installed/bin/$program")"
done

# The prefix moves; the programs run from an empty folder.
moved=$work/elsewhere/usr/local
mkdir -p "$(dirname "$moved")" "$work/cwd"
mv "$installed" "$moved"
cd "$work/cwd" || exit 1
cp "$moved/share/baza-tools/tariff_2019.sample.txt" "$work/elsewhere/sample.txt"
export WINEPREFIX=$work/wine
on_exit+=(drop_databases)

# tariffload --sample in one fresh database: its exit code, standard output and
# standard error in $work/tariffload.{rc,out,err}.
load_sample() {
  load_pre_release
  run_captured "$work/tariffload" timeout 120 "$moved/bin/tariffload" --sample
}
codes_2019() {
  sql -N -e "SELECT DISTINCT tarifa FROM baza.tarifi WHERE y2019=1 ORDER BY tarifa"
}
has_y2019() {
  sql -N -e "SELECT COUNT(*) FROM information_schema.columns
             WHERE table_schema='baza' AND table_name='tarifi' AND column_name='y2019'"
}

# The sample as installed.
load_sample
check_eq "tariffload --sample: exit code" 0 "$(cat "$work/tariffload.rc")"
check_eq "tariffload --sample: tariff codes of 2019" \
  "$(cut -f1 "$moved/share/baza-tools/tariff_2019.sample.txt")" "$(codes_2019)"

# The moved tree's sample with the rate of one line changed: the changed rate
# is loaded, so the list came from the moved tree, not from the source tree.
# alter_rate FILE LINE: gives that line another rate; prints its code and new rate.
alter_rate() {
  awk -F '\t' -v OFS='\t' -v n="$2" \
    'NR == n { $3 = ($3 == "0" ? "15" : "0"); print $1, $3 > "/dev/stderr" } { print }' \
    "$1" >"$work/altered" 2>"$work/altered.line" && mv "$work/altered" "$1"
  cat "$work/altered.line"
}
# rate_2019 CODE: the distinct 2019 rates that tarifi holds for CODE.
rate_2019() {
  sql -N -e "SELECT DISTINCT stapka + 0e0 FROM baza.tarifi WHERE tarifa='$1' AND y2019=1"
}
read -r code rate < <(alter_rate "$moved/share/baza-tools/tariff_2019.sample.txt" 5000)
load_sample
check_eq "tariffload --sample of the moved tree: exit code" 0 "$(cat "$work/tariffload.rc")"
check_eq "tariffload --sample of the moved tree: 2019 rate of $code" "$rate" "$(rate_2019 "$code")"

# No sample in the moved tree: the program says where it looked, and finds
# nothing elsewhere to load. A start-up error waits in its box, so the program
# is ended once it has said so on standard error.
rm "$moved/share/baza-tools/tariff_2019.sample.txt"
load_pre_release
"$moved/bin/tariffload" --sample >"$work/missing.out" 2>"$work/missing.err" </dev/null &
pid=$!
for _ in $(seq 1 300); do
  grep -q tariff_2019 "$work/missing.err" || ! kill -0 "$pid" 2>/dev/null && break
  sleep 0.1
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
err=$(cat "$work/missing.err")
check_match "tariffload --sample without a sample: standard error" \
  "$moved/(bin/\.\./)?share/baza-tools" "$err"
check_no_match "tariffload --sample without a sample: standard error" "$source_dir" "$err"
check_eq "tariffload --sample without a sample: y2019 columns in tarifi" 0 "$(has_y2019)"

# The official list where a site puts it: plain tariffload loads it (here the
# installed sample with another line's rate changed).
cp "$work/elsewhere/sample.txt" "$moved/share/baza-tools/tariff_2019.txt"
read -r code rate < <(alter_rate "$moved/share/baza-tools/tariff_2019.txt" 7000)
load_pre_release
run_captured "$work/tariffload" timeout 120 "$moved/bin/tariffload"
check_eq "tariffload with the official list in the moved tree: exit code" 0 "$(cat "$work/tariffload.rc")"
check_eq "tariffload with the official list in the moved tree: 2019 rate of $code" "$rate" "$(rate_2019 "$code")"

# dbupgrade --check needs no display; 1 while something is pending, 0 when
# nothing is, 2 when the server cannot be reached. Its report has a line per
# step and database with the step's state, and the release in test.ver.
tab=$'\t'
# check_upgrade OPTION_FILE WHAT EXIT_CODE STDOUT_REGEX STDOUT_NOT_REGEX STDERR_REGEX
# (an empty STDOUT_REGEX or STDERR_REGEX: nothing at all on that stream)
check_upgrade() {
  run_captured "$work/check" env -u DISPLAY -u QT_QPA_PLATFORM BAZA_TOOLS_CONFIG="$1" \
    "$moved/bin/dbupgrade" --check
  local what="dbupgrade --check ($2)" out err
  out=$(cat "$work/check.out")
  err=$(cat "$work/check.err")
  check_eq "$what: exit code" "$3" "$(cat "$work/check.rc")"
  if [ -n "$4" ]; then check_match "$what: standard output" "$4" "$out"; else check_eq "$what: standard output" "" "$out"; fi
  [ -z "$5" ] || check_no_match "$what: standard output" "$5" "$out"
  if [ -n "$6" ]; then check_match "$what: standard error" "$6" "$err"; else check_eq "$what: standard error" "" "$err"; fi
  check_no_match "$what: standard error" "no display" "$err"
}
load_pre_release
check_upgrade "$BAZA_TOOLS_CONFIG" "the previous release" 1 \
  "^baza${tab}[0-9]+${tab}pending$tab" "" ""
check_upgrade "$BAZA_TOOLS_CONFIG" "the previous release" 1 "^test${tab}ver${tab}19\.10\.01\$" "" ""
check_upgrade "$(unreachable_option_file)" "no server" 2 "" "" "Can't connect"
run_captured "$work/run" timeout 120 "$moved/bin/dbupgrade" --run
check_eq "dbupgrade --run: exit code" 0 "$(cat "$work/run.rc")"
check_eq "dbupgrade --run: release in test.ver" "$version" "$(sql -N -e 'SELECT ver FROM test.ver')"
check_upgrade "$BAZA_TOOLS_CONFIG" "upgraded" 0 \
  "^test${tab}ver${tab}${version//./\\.}\$" "${tab}pending$tab" ""

finish
