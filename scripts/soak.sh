#!/usr/bin/env bash
# The soak: a long session as a pilot's PC runs it, watched for growth. The release build's
# simulator stand-in flies a long plan at a fast frame rate, changing aircraft (and look) now
# and then in the same loaded gauge library; tavisk-cdu serves it in the terminal, with keys
# typed there, and on the web to 32 browsers that come and go pressing keys; tavisk-cdu is
# restarted now and then and the gauge links again ("Reconnect" on). After every round of
# browsers, once all have left, both programs' memory (resident), open descriptors and threads
# are sampled; at the end each one's slope per hour is printed (least squares over the samples
# after the first quarter of each program's life, its warm-up; each sample the least of it and its
# neighbours, so that a connection still closing at one sample counts for nothing), and the soak
# fails when a slope passes its bound:
#   memory 64 MiB/h, descriptors 30/h, threads 6/h
# A leak of one descriptor, thread or page buffer per browser, key, page or aircraft change
# passes these many times over within minutes; a steady program stays near 0.
#   scripts/soak.sh [MINUTES]   (2 unless given; a person runs 60 or more before a release)
# Linux only; uses the ports 3001 and 3002 on loopback (the test command runs it in a network
# namespace of its own).
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-2}
case "$minutes" in
'' | *[!0-9]*)
    echo "usage: scripts/soak.sh [MINUTES]" >&2
    exit 2
    ;;
esac
[ "$minutes" -ge 1 ] || { echo "soak: at least 1 minute" >&2; exit 2; }
seconds=$((minutes * 60))
# Rounds of browsers: short enough for a dozen samples in a short run.
round=$((minutes <= 10 ? 5 : 20))
# tavisk-cdu lives: a third of the run each (at least a minute), so each has samples of its own.
restart_every=$((seconds / 3 > 60 ? seconds / 3 : 60))

if [ -z "${TAVISK_SOAK_NO_BUILD:-}" ]; then
    cmake --preset release > /dev/null
    cmake --build --preset release --target TaviskMobile tavisk-sim tavisk-cdu > /dev/null
fi
bin=$PWD/build/release/bin
work=$PWD/build/release/soak
rm -rf "$work"
mkdir -p "$work"

# The gauge links again after each restart of tavisk-cdu; its log stays off (it would grow).
printf '[HKEY_CURRENT_USER\\SOFTWARE\\Orrimel\\TaviskMobile\\1.0]\nReconnect=1\n' > "$work/registry.ini"
export TAVISK_REGISTRY_FILE=$work/registry.ini
# tavisk-cdu keeps its pairing key in the settings folder: one of the soak's own.
export XDG_CONFIG_HOME=$work/config

# A long plan: KSEA, then user waypoints zigzagging south, then KPDX.
plan=$work/long.pln
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<SimBase.Document Type="AceXML" version="1,0">\n'
    printf '<Descr>AceXML Document</Descr>\n<FlightPlan.FlightPlan>\n<Title>KSEA to KPDX</Title>\n'
    printf '<FPType>IFR</FPType>\n<CruisingAlt>35000</CruisingAlt>\n'
    printf '<ATCWaypoint id="KSEA"><ATCWaypointType>Airport</ATCWaypointType>'
    printf '<WorldPosition>N47° 26%s 56.40",W122° 18%s 33.48",+000000.00</WorldPosition>' "'" "'"
    printf '<ICAO><ICAOIdent>KSEA</ICAOIdent></ICAO></ATCWaypoint>\n'
    for n in $(seq 1 150); do
        lat_min=$((2600 - n * 10))
        lon_min=$((n % 2 == 0 ? 1800 : 2400))
        printf '<ATCWaypoint id="SK%03d"><ATCWaypointType>User</ATCWaypointType>' "$n"
        printf '<WorldPosition>N%d° %d%s 0.00",W122° %d%s 0.00",+000000.00</WorldPosition>' \
            $((46 + lat_min / 6000)) $((lat_min % 6000 / 100)) "'" $((lon_min / 100)) "'"
        printf '</ATCWaypoint>\n'
    done
    printf '<ATCWaypoint id="KPDX"><ATCWaypointType>Airport</ATCWaypointType>'
    printf '<WorldPosition>N45° 35%s 19.32",W122° 35%s 51.00",+000000.00</WorldPosition>' "'" "'"
    printf '<ICAO><ICAOIdent>KPDX</ICAOIdent></ICAO></ATCWaypoint>\n'
    printf '</FlightPlan.FlightPlan>\n</SimBase.Document>\n'
} > "$plan"

pids=()
cleanup() {
    exec 3>&- 2> /dev/null || true
    for p in "${pids[@]}" ${cdu_pid:-}; do
        kill "$p" 2> /dev/null || true
    done
    wait 2> /dev/null || true
}
trap cleanup EXIT

# Terminal keys through a pipe held open on descriptor 3, for every life of tavisk-cdu.
mkfifo "$work/keys"
exec 3<> "$work/keys"
cdu_life=0
start_cdu() {
    cdu_life=$((cdu_life + 1))
    "$bin/tavisk-cdu" --port 3001 --web 127.0.0.1:3002 --no-colour < "$work/keys" \
        > "$work/cdu-$cdu_life.out" 2> "$work/cdu-$cdu_life.err" &
    cdu_pid=$!
    for _ in $(seq 1 50); do
        (exec 4<> /dev/tcp/127.0.0.1/3002) 2> /dev/null && return 0
        sleep 0.1
    done
    echo "soak: tavisk-cdu did not start; it said:" >&2
    cat "$work/cdu-$cdu_life.err" >&2
    exit 1
}
start_cdu

"$bin/tavisk-sim" --gauge "$bin/libTaviskMobile.so" --look airbus,boeing --rate 500 \
    --plan "$plan" --speed 3000 --shared-block 2 --aircraft-changes 7 \
    > "$work/sim.out" 2> "$work/sim.err" &
sim_pid=$!
pids+=("$sim_pid")

: > "$work/rounds"
: > "$work/sampled"
keys=INIT,FPLN,DATA,MENU,UP,DOWN,RADNAV,legs,rte,initref,next,prev,lsk1,lsk2,rsk1,clear,A,B,1
/usr/bin/python3 scripts/soak_browsers.py --web 127.0.0.1:3002 --browsers 32 \
    --seconds "$seconds" --round "$round" --keys "$keys" --ready "$work/rounds" --sampled "$work/sampled" \
    > "$work/browsers.out" 2>&1 &
browsers_pid=$!
pids+=("$browsers_pid")

# One sample of a program: seconds since the start, resident KiB, descriptors, threads. The
# browsers have left and wait for it; the descriptors are the least of three counts over 0.4 s,
# as on a busy machine the server may not yet have closed every connection they left.
sample() {
    local pid=$1 at=$2 rss threads fds count i
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2> /dev/null) || return 1
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status" 2> /dev/null) || return 1
    fds=
    for i in 1 2 3; do
        [ "$i" -eq 1 ] || sleep 0.2
        count=$(ls "/proc/$pid/fd" 2> /dev/null | wc -l)
        if [ -z "$fds" ] || [ "$count" -lt "$fds" ]; then
            fds=$count
        fi
    done
    [ -n "$rss" ] && [ -n "$threads" ] || return 1
    echo "$at $rss $fds $threads"
}

started=$(date +%s)
last_restart=$started
seen=0
typed=0
words=(INIT FPLN DATA UP DOWN legs rte next prev lsk1 rsk2 clear K S E A)
while kill -0 "$browsers_pid" 2> /dev/null; do
    now=$(date +%s)
    kill -0 "$sim_pid" 2> /dev/null || { echo "soak: tavisk-sim ended early:" >&2; tail -n 20 "$work/sim.err" >&2; exit 1; }
    kill -0 "$cdu_pid" 2> /dev/null || { echo "soak: tavisk-cdu ended early:" >&2; tail -n 20 "$work/cdu-$cdu_life.err" >&2; exit 1; }
    # A key typed in the terminal every half second.
    echo "${words[$((typed % ${#words[@]}))]}" >&3
    typed=$((typed + 1))
    rounds=$(wc -l < "$work/rounds" 2> /dev/null || echo 0)
    if [ "$rounds" -gt "$seen" ]; then
        seen=$rounds
        at=$((now - started))
        sample "$sim_pid" "$at" >> "$work/sim.samples" || true
        sample "$cdu_pid" "$at" >> "$work/cdu-$cdu_life.samples" || true
        if [ $((now - last_restart)) -ge "$restart_every" ] &&
            [ $((now + restart_every / 2)) -lt $((started + seconds)) ]; then
            last_restart=$now
            kill "$cdu_pid"
            wait "$cdu_pid" || true
            start_cdu
        fi
        # The browsers stay away until the sample is taken.
        echo "sampled $seen" >> "$work/sampled"
    fi
    sleep 0.5
done
wait "$browsers_pid" || { echo "soak: the browsers failed:" >&2; cat "$work/browsers.out" >&2; exit 1; }
cat "$work/browsers.out"

# Slopes per hour after the warm-up: least squares over the samples of the last three quarters.
status=0
report() {
    local name=$1 file=$2
    if [ ! -s "$file" ] || [ "$(wc -l < "$file")" -lt 4 ]; then
        echo "soak: $name: too few samples ($(wc -l < "$file" 2> /dev/null || echo 0)) for a slope"
        status=1
        return
    fi
    awk -v name="$name" '
        { t[NR] = $1; r[1, NR] = $2 / 1024; r[2, NR] = $3; r[3, NR] = $4 }
        END {
            # Each sample as the least of it and its neighbours: a connection still closing when
            # a sample was taken is gone at the next, a leak stays.
            for (k = 1; k <= 3; k++) {
                for (i = 1; i <= NR; i++) {
                    m = r[k, i]
                    if (i > 1 && r[k, i - 1] < m) m = r[k, i - 1]
                    if (i < NR && r[k, i + 1] < m) m = r[k, i + 1]
                    v[k, i] = m
                }
            }
            from = int(NR / 4) + 1
            split("memory MiB,descriptors,threads", what, ",")
            split("64,30,6", bound, ",")
            line = sprintf("soak: %-22s", name)
            bad = 0
            for (k = 1; k <= 3; k++) {
                n = 0; st = 0; sv = 0; stt = 0; stv = 0
                for (i = from; i <= NR; i++) {
                    n++; st += t[i]; sv += v[k, i]; stt += t[i] * t[i]; stv += t[i] * v[k, i]
                }
                d = n * stt - st * st
                slope = d > 0 ? (n * stv - st * sv) / d * 3600 : 0
                line = line sprintf("  %s %+.2f/h (%.1f to %.1f)", what[k], slope, v[k, from], v[k, NR])
                if (slope > bound[k] + 0) { bad = 1; line = line " OVER " bound[k] "/h" }
            }
            printf "%s  [%d samples, %d s]\n", line, NR - from + 1, t[NR] - t[from]
            exit bad
        }' "$file" || status=1
}
report "tavisk-sim" "$work/sim.samples"
for life in $(seq 1 "$cdu_life"); do
    report "tavisk-cdu (life $life)" "$work/cdu-$life.samples"
    # Each life served the gauge: after a restart it linked again by itself.
    if ! grep -q "^tavisk-cdu: gauge connected" "$work/cdu-$life.err"; then
        echo "soak: the gauge never linked to tavisk-cdu in its life $life"
        status=1
    fi
done
changes=$(grep -c "aircraft change" "$work/sim.err" || true)
echo "soak: $minutes min, $changes aircraft changes, $cdu_life lives of tavisk-cdu, $typed keys typed"
if [ "$status" -ne 0 ]; then
    echo "soak: FAILED (growth past a bound, or too few samples); the runs are in $work" >&2
fi
exit $status
