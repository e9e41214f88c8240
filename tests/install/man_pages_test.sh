#!/usr/bin/env bash
# The installed manual pages: man finds them under share/man of the prefix,
# they format without a warning, carry the program's name, version and every
# option of its --help, their own sections, and exit codes that the programs
# really give.
#
#   man_pages_test.sh BUILD_DIR SOURCE_DIR VERSION
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"

prefix=$work/prefix
install_into "$prefix"
unreachable=$(unreachable_option_file)
cd "$work" || exit 1
export LC_ALL=C.UTF-8 MANWIDTH=80
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM BAZA_TOOLS_CONFIG="$unreachable")

# The page's lines from one section heading to the next.
section() {
  awk -v want="$1" '/^[A-Z]/ { inside = ($0 == want); next } inside' <<<"$2"
}

for program in "${programs[@]}"; do
  page=$prefix/share/man/man1/$program.1.gz
  check_eq "man -w $program" "$page" "$(MANPATH=$prefix/share/man man -w "$program" 2>&1)"
  gzip -t "$page" 2>/dev/null || fail "$program.1.gz is not gzip"
  # The check lintian runs on manual pages.
  check_eq "$program(1): warnings of man" "" \
    "$(man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"

  text=$(MANPATH=$prefix/share/man man "$program" 2>&1)
  check_match "$program(1): header" "^${program^^}\(1\) +User Commands" "$text"
  check_match "$program(1): footer" "^$program $version " "$(tail -n 1 <<<"$text")"
  check_match "$program(1): NAME" "^       $program +- +[a-z]" "$(section NAME "$text")"
  check_match "$program(1): SYNOPSIS" "^       $program \[options\]" "$(section SYNOPSIS "$text")"
  for heading in DESCRIPTION OPTIONS SETTINGS "EXIT STATUS" ENVIRONMENT FILES "SEE ALSO"; do
    [ -n "$(section "$heading" "$text")" ] || fail "$program(1): no section $heading"
  done
  check_match "$program(1): SETTINGS" "BAZA_TOOLS_CONFIG" "$(section SETTINGS "$text")"
  # Made from the program's own --help: every option it lists is in the page.
  options=$(section OPTIONS "$text")
  for option in $("$prefix/bin/$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    check_match "$program(1): option $option" "^       (-[a-z], )?$option( |\$)" "$options"
  done
done

# program | exit codes its page lists
documented=(
  "dbupgrade|0 1 2 64"
  "tariffload|0 1 2 64"
  "personsedit|0 1 64"
)
declare -A listed
for row in "${documented[@]}"; do
  IFS='|' read -r program codes <<<"$row"
  listed[$program]=$codes
  text=$(MANPATH=$prefix/share/man man "$program" 2>&1)
  check_eq "$program(1): exit codes" "$codes" \
    "$(section "EXIT STATUS" "$text" | grep -oE '^       [0-9]+ ' | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')"
done

# Each listed code as the program gives it, where no server is needed: one
# run per code and program, and the code is one its page lists.
# program | arguments | exit code
runs=(
  "dbupgrade|--version|0"
  "dbupgrade||1"
  "dbupgrade|--check|2"
  "dbupgrade|--check --run|64"
  "tariffload|--help|0"
  "tariffload||1"
  "tariffload|--run --sample|2"
  "tariffload|--data $work/list.txt --sample|64"
  "personsedit|-v|0"
  "personsedit||1"
  "personsedit|stray|64"
)
n=0
for row in "${runs[@]}"; do
  IFS='|' read -r program args want <<<"$row"
  n=$((n + 1))
  # shellcheck disable=SC2086 # the arguments of a case are words
  run_captured "$work/run$n" "${no_display[@]}" timeout 60 "$prefix/bin/$program" $args
  check_eq "$program $args: exit code" "$want" "$(cat "$work/run$n.rc")"
  check_match "$program $args: exit code listed in $program(1)" "(^| )$want( |\$)" "${listed[$program]}"
done
for row in "${documented[@]}"; do
  IFS='|' read -r program codes <<<"$row"
  for code in $codes; do
    printf '%s\n' "${runs[@]}" | grep -q "^$program|[^|]*|$code\$" ||
      fail "$program: no run gives the listed exit code $code"
  done
done

finish
