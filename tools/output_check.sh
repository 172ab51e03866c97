#!/usr/bin/env bash
# Compares what two builds of wendeldag-cli write, byte for byte: days, stats (team and own,
# table and CSV), ics (team and own), render (all teams and one, two sizes) and every print
# layout in colour and mono. PDFs are compared as rendered pages (pdftoppm), since they carry
# a creation date; iCalendar files without their DTSTAMP lines, the moment of writing.
# Usage: tools/output_check.sh OLD_BUILD_DIR NEW_BUILD_DIR
set -euo pipefail
old=$(realpath "$1")/bin/wendeldag-cli
new=$(realpath "$2")/bin/wendeldag-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=Europe/Amsterdam LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen

# A diary with every kind of entry, written by the old build and read by both.
cat >"$work/diary.csv" <<'CSV'
datum,soort,dienst,uren,tekst
2024-03-04,Verlof,,,zomervakantie
2024-03-05,Ziek,,6.5,
2024-03-06,Ruil,N,,met Piet
2024-03-31,Extra dienst,O,7.123456789,"komma, en ""quote"""
2024-10-27,Notitie,,,tandarts
2024-12-25,Extra dienst,M,,
CSV
XDG_DATA_HOME=$work/data "$old" diary import "$work/diary.csv" >/dev/null
diary=$work/data/wendeldag/dagboek.sqlite
# The own figures need a chosen team; the diary keeps it.
sqlite3 "$diary" "INSERT OR REPLACE INTO setting(key, value) VALUES('mijn_ploeg', 'geel')"

cases=(
  "days.csv|days 2024-01-01 2024-12-31"
  "days-edge.csv|days 0001-01-01 0001-03-31"
  "days-end.csv|days 9999-11-01 9999-12-31"
  "stats.txt|stats --team geel --year 2024"
  "stats.csv|stats --team rood --year 2025 --format csv"
  "stats-mine.txt|stats --mine --year 2024 --diary $diary"
  "stats-mine.csv|stats --mine --year 2024 --format csv --diary $diary"
  "team.ics|ics --team groen --from 2024-01-01 --to 2024-12-31 -o -"
  "team-float.ics|ics --team wit --from 2024-03-01 --to 2024-04-30 --timezone floating --alarm 30 -o -"
  "mine.ics|ics --mine --from 2024-01-01 --to 2024-12-31 --diary $diary -o -"
  "render.png|render --month 2024-03 --size 888x600 -o -"
  "render-team.png|render --month 2024-10 --size 1920x1080 --team blauw -o -"
  "render-small.png|render --month 0001-02 --size 420x315 -o -"
  "render-bad.txt|render --month 10000-01 -o -"
  "render-end.png|render --month 9999-11 --size 620x465 --team rood -o -"
  "diary-list.csv|diary list --diary $diary"
  "diary-export.csv|diary export -o - --diary $diary"
)
for layout in 1 2 3 4 5 6 7; do
  cases+=("print-$layout.pdf|print --layout $layout --month 2024-01 --resolution 72 -o -")
  cases+=("print-$layout-mono.pdf|print --layout $layout --month 2024-01 --resolution 72 --mono --team geel -o -")
done

fail=0
for c in "${cases[@]}"; do
  name=${c%%|*}
  args=${c#*|}
  for side in old new; do
    bin=$old; [ $side = new ] && bin=$new
    # shellcheck disable=SC2086
    rc=0
    (cd "$work" && XDG_DATA_HOME=$work/data "$bin" $args >"$work/$side-$name" 2>"$work/$side-$name.err") || rc=$?
    echo $rc >"$work/$side-$name.rc"
  done
  same=yes
  cmp -s "$work/old-$name.rc" "$work/new-$name.rc" || same=no
  cmp -s "$work/old-$name.err" "$work/new-$name.err" || same=no
  if [[ $name == *.pdf ]]; then
    for side in old new; do pdftoppm -r 50 -png "$work/$side-$name" "$work/$side-$name-page"; done
    for page in "$work"/old-"$name"-page*.png; do
      cmp -s "$page" "${page/old-/new-}" || same=no
    done
    [ "$(ls "$work"/old-"$name"-page* | wc -l)" = "$(ls "$work"/new-"$name"-page* | wc -l)" ] || same=no
  elif [[ $name == *.ics ]]; then
    # DTSTAMP is the moment of writing: two runs a second apart differ there and only there.
    cmp -s <(grep -v '^DTSTAMP:' "$work/old-$name") <(grep -v '^DTSTAMP:' "$work/new-$name") || same=no
  else
    cmp -s "$work/old-$name" "$work/new-$name" || same=no
  fi
  if [ $same = yes ]; then
    echo "gelijk    $name (rc $(cat "$work/new-$name.rc"), $(wc -c <"$work/new-$name") bytes)"
  else
    echo "VERSCHIL  $name"; fail=1
  fi
done
exit $fail
