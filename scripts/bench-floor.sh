#!/usr/bin/env bash
# Our CPU time per frame beside the replay of our own GL calls, per section of the show:
# how far the engine is above the floor of the GL work it asks for.
#
#   scripts/bench-floor.sh [show_fps options]      e.g. --hd, --samples 0, --sections logo,aargh
#
# Runs bench/show_fps as it is (our medians), then for each section traces two short runs
# of it under apitrace (Debian's apitrace package): one frame, and one frame plus FRAMES
# more (default 30). Both traces are replayed with eglretrace on a headless EGL context,
# REPLAYS times each (default 3), and the median process CPU time of each taken (every
# thread, the driver's included, as our own figure is); their difference over FRAMES is
# the replay's CPU per frame, with content loading and the first frame's shader compiles
# cancelled out. Needs a build in build/ (or $BUILD).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build}"
bench="${BENCH:-$build/bench/show_fps}"
frames="${FRAMES:-30}"
replays="${REPLAYS:-3}"
[ -x "$bench" ] || { echo "bench-floor: build bench/show_fps first" >&2; exit 1; }
command -v apitrace >/dev/null && command -v eglretrace >/dev/null ||
    { echo "bench-floor: needs apitrace (apt-get install apitrace)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
samples=4
sections=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[i]}" in
    --hd) samples=0 ;;
    --samples) samples="${args[i + 1]}" ;;
    --sections) sections="${args[i + 1]//,/ }" ;;
    esac
done
[ -n "$sections" ] || sections="$("$bench" --list | tr '\n' ' ')"

cd "$build"
export SDL_VIDEODRIVER=offscreen
"$bench" "$@" | tee "$work/ours.txt"

retrace=(eglretrace --headless --benchmark)
[ "$samples" -gt 0 ] && retrace+=(--samples="$samples")
# eglretrace's surfaces have no multisampling whatever --samples says (the same trace
# replays in the same time with 1 and 4), so with samples the replay column leaves out
# the resolves and the 4x fill that our column pays; --samples 0 compares like with like.
[ "$samples" -gt 0 ] &&
    echo "# the replay runs without multisampling: ours/replay is not like for like at $samples samples; use --samples 0"
# CPU seconds (user + system) of a replay: the median of $replays, since a replay's
# start (loading the trace, uploading the content) varies by more than a frame costs.
replay_cpu() {
    for _ in $(seq 1 "$replays"); do
        WAFFLE_PLATFORM=surfaceless_egl /usr/bin/time -f "%U %S" -o "$work/time.txt" \
            "${retrace[@]}" "$1" >/dev/null 2>&1
        awk '{ print $1 + $2 }' "$work/time.txt"
    done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
: >"$work/replay.txt"
for s in $sections; do
    for n in 1 $((frames + 1)); do
        apitrace trace --api egl -o "$work/$n.trace" "$bench" "$@" --trace --reps 1 \
            --warmup 0 --frames "$n" --sections "$s" >/dev/null 2>&1
    done
    one="$(replay_cpu "$work/1.trace")"
    more="$(replay_cpu "$work/$((frames + 1)).trace")"
    echo "$s $one $more" >>"$work/replay.txt"
    rm -f "$work"/*.trace
done

python3 - "$work" "$frames" <<'EOF'
import sys
work, frames = sys.argv[1], int(sys.argv[2])
ours = {}
for line in open(f"{work}/ours.txt"):
    f = line.split()
    if len(f) == 5 and not line.startswith("#") and f[0] != "section":
        ours[f[0]] = float(f[2])
print(f"{'section':16s} {'ours cpu ms':>11s} {'replay ms':>9s} {'ours/replay':>11s}")
for line in open(f"{work}/replay.txt"):
    name, one, more = line.split()
    r = (float(more) - float(one)) * 1000.0 / frames
    o = ours.get(name, float("nan"))
    print(f"{name:16s} {o:11.2f} {r:9.2f} {o / r if r > 0 else float('nan'):11.2f}")
EOF
