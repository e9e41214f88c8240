#!/usr/bin/env bash
# A big site's upgrade, timed. Grows the pre-release installation of the test
# fixtures (baza, baza1 and test) to N rows in each large table, with firm
# names as a site types them: 404 registered firms, about sqrt(N) distinct
# typed names of which 60 % are variants of registered ones (a beginning, other
# case, trailing blanks, the name itself) and the rest firms not registered.
# Everything derives from SEED, so that runs are comparable.
#
#   bench/big_site.sh grow N [SEED]      the installation, grown
#   bench/big_site.sh checksum           CHECKSUM TABLE of sbroj in baza and baza1
#   bench/big_site.sh alters             the ALTER statements an upgrade of this
#                                        installation sends, for both databases,
#                                        as a script for the client (general log)
#   bench/big_site.sh same N OTHER       grows N, upgrades with DBUPGRADE and with
#                                        the program OTHER (another build), and
#                                        compares the checksums of sbroj
#   bench/big_site.sh time N [RUNS]      RUNS times (3), interleaved, each on a
#                                        freshly grown installation: dbupgrade --run,
#                                        then the same ALTERs alone through the
#                                        client; min and median of each
#
# Needs a server: BAZA_TOOLS_CONFIG as for the programs (scripts/scratch-db);
# DBUPGRADE names the program (build/bin/dbupgrade).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
config=${BAZA_TOOLS_CONFIG:?BAZA_TOOLS_CONFIG names the option file of the server}
dbupgrade=${DBUPGRADE:-$root/build/bin/dbupgrade}
large_tables="sbroj nalozi fakturi profakturi faktura faktur fakturas profaktura ima4l ima7l vgradeni uslugi"

sql() { mariadb --defaults-file="$config" --default-character-set=utf8mb4 -N -B "$@"; }

now() { date +%s.%N; }

# The registered firms, then the typed names, one per line, from SEED.
names() {
  awk -v seed="$1" -v typed="$2" 'BEGIN {
    srand(seed)
    split("Tekstil Moda Nord Balkan Euro Adria Alpen Medi Trans Agro Metal Chem Pharma Auto Elektro Inter Global Prima Vita Terra Текстил Модна Јадран Вардар Охрид", w1, " ")
    split("Trade Tex Line Star Group Import Export Handel Wear Style Трејд Линија Груп", w2, " ")
    split("GmbH|S.r.l.|AB|Ltd|d.o.o.|ДООЕЛ|ДОО|S.A.|Kft.|OU|& Co.|O'\''Neil Ltd|50% Sale|A_B Line|Nord\\Jug", forms, "|")
    n = 0
    while (n < 404) {
      name = w1[int(rand() * 25) + 1] " " w2[int(rand() * 13) + 1] " " forms[int(rand() * 15) + 1]
      if (rand() < 0.3) name = name " " int(rand() * 90 + 10)
      if (name in seen) continue
      seen[name] = 1; registered[++n] = name; print "R\t" name
    }
    m = 0
    while (m < typed) {
      if (rand() < 0.6) {
        name = registered[int(rand() * 404) + 1]
        r = rand()
        if (r < 0.3) name = substr(name, 1, int(length(name) * (0.4 + rand() * 0.5)))
        else if (r < 0.5) name = tolower(name)
        else if (r < 0.65) name = toupper(name)
        else if (r < 0.8) name = name "  "
      } else {
        name = "Firma " w1[int(rand() * 25) + 1] " " int(rand() * 100000)
      }
      if (name == "" || (name in seen)) continue
      seen[name] = 1; m++; print "T\t" name
    }
  }'
}

quoted() { sed "s/\\\\/\\\\\\\\/g; s/'/\\\\'/g"; }

grow() {
  local rows=$1 seed=${2:-20191104}
  local typed
  typed=$(awk -v n="$rows" 'BEGIN { t = int(sqrt(n)); print t < 20 ? 20 : t }')
  for db in baza baza1 test; do sql -e "DROP DATABASE IF EXISTS $db"; done
  for db in baza baza1; do
    sql -e "CREATE DATABASE $db DEFAULT CHARACTER SET cp1251"
    sql "$db" < "$root/tests/fixtures/pre_release.sql"
  done
  sql -e "CREATE DATABASE test"
  sql test < "$root/tests/fixtures/test_ver.sql"

  sql -e "DROP DATABASE IF EXISTS bench_site; CREATE DATABASE bench_site DEFAULT CHARACTER SET utf8mb4;
          CREATE TABLE bench_site.registered (k int PRIMARY KEY, name varchar(100)) ENGINE=MyISAM;
          CREATE TABLE bench_site.typed (k int PRIMARY KEY, name varchar(50)) ENGINE=MyISAM"
  names "$seed" "$typed" | awk -F'\t' '
    $1 == "R" { r++; printf "INSERT INTO bench_site.registered VALUES (%d, %s);\n", r, q($2) }
    $1 == "T" { printf "INSERT INTO bench_site.typed VALUES (%d, %s);\n", t++, q($2) }
    function q(s) { gsub(/\\/, "\\\\", s); gsub(/'\''/, "\\'\''", s); return "'\''" s "'\''" }' | sql

  for db in baza baza1; do
    sql -e "DELETE FROM $db.stfirmi;
            INSERT INTO $db.stfirmi (Id, ime, adresa) SELECT k, name, CONCAT('Adresa ', k) FROM bench_site.registered"
    for table in $large_tables; do
      local columns
      columns=$(sql -e "SELECT GROUP_CONCAT(CONCAT('\`', column_name, '\`') ORDER BY ordinal_position)
                        FROM information_schema.columns WHERE table_schema='$db' AND table_name='$table'
                        AND extra NOT LIKE '%auto_increment%'")
      local first count
      first=$(sql -e "SELECT column_name FROM information_schema.columns WHERE table_schema='$db'
                      AND table_name='$table' ORDER BY ordinal_position LIMIT 1")
      # Doubled while that stays within N, then the first rows again up to N.
      count=$(sql -e "SELECT COUNT(*) FROM $db.\`$table\`")
      while [ "$count" -gt 0 ] && [ $((2 * count)) -le "$rows" ]; do
        sql -e "INSERT INTO $db.\`$table\` ($columns) SELECT $columns FROM $db.\`$table\`"
        count=$((2 * count))
      done
      if [ "$count" -lt "$rows" ]; then
        sql -e "INSERT INTO $db.\`$table\` ($columns) SELECT $columns FROM $db.\`$table\`
                ORDER BY \`$first\` LIMIT $((rows - count))"
      elif [ "$count" -gt "$rows" ]; then
        sql -e "DELETE FROM $db.\`$table\` ORDER BY \`$first\` DESC LIMIT $((count - rows))"
      fi
    done
    sql -e "UPDATE $db.sbroj s JOIN bench_site.typed t ON t.k = CRC32(CONCAT('$seed:', s.Id)) % $typed
            SET s.stfirma = t.name"
  done
  sql -e "DROP DATABASE bench_site"
}

checksum() {
  sql -e "CHECKSUM TABLE baza.sbroj, baza1.sbroj" | awk '{ print $1, $2 }'
}

# The statements an upgrade sends that alter a table, from the general log of
# one run, with the switch to baza1 between the two databases, in a session
# without strict mode as the program's.
alters() {
  local wine
  wine=$(mktemp -d)
  sql -e "SET GLOBAL log_output='TABLE'; TRUNCATE mysql.general_log; SET GLOBAL general_log=1"
  WINEPREFIX=$wine "$dbupgrade" --run > /dev/null
  sql -e "SET GLOBAL general_log=0"
  rm -rf "$wine"
  sql --raw -e "SELECT CASE WHEN command_type='Init DB' THEN CONCAT('USE ', argument, ';')
                            ELSE CONCAT(argument, ';') END
                FROM mysql.general_log
                WHERE (command_type='Init DB' AND argument IN ('baza', 'baza1'))
                   OR (command_type IN ('Query', 'Execute') AND argument LIKE 'ALTER TABLE%'
                       AND argument NOT LIKE '%general_log%')
                ORDER BY event_time" |
    sed "1i SET SESSION sql_mode=REPLACE(REPLACE(@@sql_mode,'STRICT_TRANS_TABLES',''),'STRICT_ALL_TABLES','');\nUSE baza;"
  sql -e "TRUNCATE mysql.general_log"
}

upgrade_with() {
  local wine
  wine=$(mktemp -d)
  WINEPREFIX=$wine "$1" --run > /dev/null
  rm -rf "$wine"
}

same() {
  local rows=$1 other=$2 t0 mine theirs
  grow "$rows"
  t0=$(now); upgrade_with "$other"
  echo "$other: $(echo "$(now) - $t0" | bc) s" >&2
  theirs=$(checksum)
  grow "$rows"
  t0=$(now); upgrade_with "$dbupgrade"
  echo "$dbupgrade: $(echo "$(now) - $t0" | bc) s" >&2
  mine=$(checksum)
  echo "$theirs" | sed 's/^/other: /'
  echo "$mine" | sed 's/^/this:  /'
  [ "$mine" = "$theirs" ] && echo "sbroj the same at $rows rows" || { echo "sbroj DIFFERS at $rows rows"; return 1; }
}

stats() { sort -n | awk '{ v[NR] = $1 } END { printf "min %.2f s, median %.2f s", v[1], v[int((NR + 1) / 2)] }'; }

time_upgrade() {
  local rows=$1 runs=${2:-3} script wine
  script=$(mktemp)
  grow 0 > /dev/null
  alters > "$script"
  echo "ALTER statements per upgrade: $(grep -c '^ALTER' "$script")" >&2
  local upgrade=() alone=()
  for ((i = 1; i <= runs; i++)); do
    grow "$rows"
    wine=$(mktemp -d)
    local t0 t1
    t0=$(now)
    WINEPREFIX=$wine "$dbupgrade" --run > /dev/null
    t1=$(now)
    rm -rf "$wine"
    upgrade+=("$(echo "$t1 - $t0" | bc)")
    grow "$rows"
    t0=$(now)
    sql --default-character-set=utf8mb4 < "$script"
    t1=$(now)
    alone+=("$(echo "$t1 - $t0" | bc)")
    echo "run $i: upgrade ${upgrade[-1]} s, ALTERs alone ${alone[-1]} s" >&2
  done
  rm -f "$script"
  echo "rows per table $rows: dbupgrade --run $(printf '%s\n' "${upgrade[@]}" | stats);" \
       "ALTERs alone $(printf '%s\n' "${alone[@]}" | stats)"
}

case ${1:-} in
  grow) grow "${2:?N}" "${3:-20191104}" ;;
  checksum) checksum ;;
  same) same "${2:?N}" "${3:?the other program}" ;;
  alters) alters ;;
  time) time_upgrade "${2:?N}" "${3:-3}" ;;
  *) sed -n '2,20p' "$0" >&2; exit 2 ;;
esac
