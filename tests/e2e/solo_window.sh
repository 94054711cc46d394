#!/usr/bin/env bash
# Two solo programs side by side in real windows on one Xvfb, played by the developer
# program. The first (solo_tips.txt) changes the text size, the menu size and the tutorials in
# the options, dismisses the lobby's first-use tips one by one and finds the settings again
# after the program starts anew; the settings file must then hold them and every lobby topic
# seen. The second (solo_play.txt) wins the territory conquest test galaxy (a position this
# test writes) in three rounds, through the orders report and the turn log paged back and
# forth with each round's detail, leaves the victory panel by its Main Menu button, and
# withdraws control of a new test galaxy from the in-game menu. A text, button or star a
# script expects and does not find fails the run, named in the log. Waits on conditions with
# deadlines, never on fixed sleeps. Skipped (77) where Xvfb is not installed. Screenshots are
# kept when QV_SHOT_DIR names a folder.
. "$(dirname "$0")/window_run.sh" "$1"

# territory_fixture FILE: the one-line conquest position of two factions on 800 stars: the
# player holds star 1 with ten ships of the first type; the other faction holds stars 2 to 4,
# empty, on a chain of routes from it; every other star is free, unseen and without routes.
territory_fixture() {
  local ships structures unseen s owner unit first x y links
  ships=$(printf ',0%.0s' $(seq 21))
  structures=$(printf ',0%.0s' $(seq 8))
  unseen=$(printf ',0%.0s' $(seq 796))
  {
    printf '{"version":1,"size":10,"round":21,"seed":5,"random_seed":5,"metadata":"","players":['
    printf '{"name":"Human test","race":1,"credits":500,"era":1,"scrap":0,"owed":0,"palette":1,'
    printf '"trim":0,"highlight":0,"home":0,"knowledge":[7,7,7,7%s],"orders":[]},' "$unseen"
    printf '{"name":"Rival","race":2,"credits":0,"era":1,"scrap":0,"owed":0,"palette":2,'
    printf '"trim":0,"highlight":0,"home":1,"knowledge":[7,7,7,7%s],"orders":[]}],"stars":[' "$unseen"
    for ((s = 0; s < 800; s++)); do
      owner=0 unit=0 first=0 links=
      x=$(((s % 40) * 320)) y=$(((s / 40) * 640))
      case $s in
        0) owner=1 unit=1 first=10 x=6000 y=6000 links=1 ;;
        1) owner=2 x=6600 y=6000 links=0,2 ;;
        2) owner=2 x=6600 y=6600 links=1,3 ;;
        3) owner=2 x=6000 y=6600 links=2 ;;
      esac
      [ "$s" -gt 0 ] && printf ','
      printf '{"id":%d,"owner":%d,"unit_owner":%d,"x":%d,"y":%d,"income":5,' \
        $((s + 1)) "$owner" "$unit" "$x" "$y"
      printf '"ships":[%d%s],"structures":[0%s],"links":[%s]}' "$first" "$ships" "$structures" \
        "$links"
    done
    printf '],"turn_order":[0,1],"deck_position":52}\n'
  } >"$1"
}

# Tips start off for both: the first turns them on in the options, the second plays without.
tips_off tips play
territory_fixture "$work/play/TerritoryConquest10x10.json"
# Side by side on the one display, each on a port of its own: a scripted program takes its
# pointer from its script alone, so the other window coming and going (the display pointer
# crossing into this one) costs it no click.
declare -A run=()
for who in tips play; do
  offset=0
  [ "$who" = play ] && offset=1
  (program "$who" "$here/solo_$who.txt" 480 QUORVANE_LISTEN_PORT="$((port + offset))") \
    >"$work/$who.log" 2>&1 &
  run[$who]=$!
  started "$who" "${run[$who]}"
done
for who in tips play; do
  wait "${run[$who]}"
  rc=$?
  ended "$who"
  [ "$rc" -eq 0 ] || fail "the $who run ended with $rc:" "$work/$who.log"
  played "$work/$who.log" || fail "the $who script did not play to its end:" "$work/$who.log"
done
keep_shots
ini="$work/tips/HalvexSettings.ini"
for line in TextSize=2 MenuSize=1 Enabled=1 SeenMask=31775; do
  grep -qx "$line" "$ini" || fail "the settings file lacks $line: $(cat "$ini")" "$work/tips.log"
done
echo "solo window: settings and every lobby tip through the screens; a test galaxy won, its"
echo "turn log paged on the way; control of another withdrawn"
