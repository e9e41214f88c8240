#!/usr/bin/env bash
# The command-line manners of the three installed programs, black-box: --help
# and --version, an unknown option or argument refused with the usage on
# standard error, and without a display one clear line and exit code 1 instead
# of Qt's abort; --help, --version and dbupgrade --check need no display.
#
#   command_line_test.sh BUILD_DIR SOURCE_DIR VERSION
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"

prefix=$work/prefix
install_into "$prefix"
unreachable=$(unreachable_option_file)
cd "$work" || exit 1

# No window platform and no display, whatever the test environment sets.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM BAZA_TOOLS_CONFIG="$unreachable")

# program | arguments | exit code | standard output | standard error
# (an extended regex each; "" for nothing at all, "*" for anything)
cases=(
  "dbupgrade||1||^dbupgrade: no display to open the window on .*QT_QPA_PLATFORM=offscreen"
  "tariffload||1||^tariffload: no display to open the window on "
  "tariffload|--sample|1||^tariffload: no display to open the window on "
  "tariffload|--data $source_dir/tests/fixtures/tariffload_small.txt|1||^tariffload: no display to open the window on "
  "personsedit||1||^personsedit: no display to open the window on "
  "dbupgrade|--help|0|^Usage: dbupgrade \[options\]|"
  "tariffload|--help|0|^Usage: tariffload \[options\]|"
  "personsedit|--help|0|^Usage: personsedit \[options\]|"
  "dbupgrade|-h|0|^Usage: dbupgrade |"
  "dbupgrade|--version|0|^dbupgrade $version\$|"
  "tariffload|--version|0|^tariffload $version\$|"
  "personsedit|--version|0|^personsedit $version\$|"
  "dbupgrade|--no-such-option|64||Unknown option 'no-such-option'"
  "tariffload|--no-such-option|64||Unknown option 'no-such-option'"
  "personsedit|--no-such-option|64||Unknown option 'no-such-option'"
  "personsedit|stray|64||Unexpected argument 'stray'"
  "tariffload|--data|64||Missing value after '--data'"
  "dbupgrade|--check|2|*|."
)

n=0
for row in "${cases[@]}"; do
  IFS='|' read -r program args want_rc want_out want_err <<<"$row"
  n=$((n + 1))
  what="$program $args (no display)"
  # shellcheck disable=SC2086 # the arguments of a case are words
  run_captured "$work/case$n" "${no_display[@]}" "$prefix/bin/$program" $args
  rc=$(cat "$work/case$n.rc")
  out=$(cat "$work/case$n.out")
  err=$(cat "$work/case$n.err")
  check_eq "$what: exit code" "$want_rc" "$rc"
  for stream in out err; do
    want=want_$stream
    case "${!want}" in
      "") check_eq "$what: standard $stream" "" "$(cat "$work/case$n.$stream")" ;;
      "*") ;;
      *) check_match "$what: standard $stream" "${!want}" "$(cat "$work/case$n.$stream")" ;;
    esac
  done
  case "$want_err" in
    *"no display"*)
      check_eq "$what: lines on standard error" 1 "$(wc -l <"$work/case$n.err")" ;;
    *)
      check_no_match "$what: needs no display" "no display" "$err" ;;
  esac
  case "$want_err" in
    *"option"* | *"argument"* | *"value"*)
      check_match "$what: usage on standard error" "^Usage: $program \[options\]" "$err" ;;
  esac
  # Qt's own abort would name the platform plugin it could not load.
  check_no_match "$what: Qt's abort" "could not connect to display|platform plugin" "$out$err"
done

finish
