#!/usr/bin/env python3
"""An evening of play, watched for leaks: scripted duels won and lost and
visits to the edit mode, one after another, through vorlix-run.

Each round plays tests/scenarios/duel_win.script, duel_lose.script and
title_to_edit_mode.script in turn, 10,800 frames in all; 20 rounds are an
hour at 60 frames a second (216,000 frames). The boss's random choices run on
from round to round, so a duel may end a little later than in its script:
the Enter that leaves a result screen comes RESULT_MARGIN frames after the
script's, and each segment ends that much later too. It prints the scene,
the resident memory and the kit's live handles every 3600 frames. It fails
when a round does not bring one won duel, one lost duel and one visit to the
edit mode, when a round does not end on the title, when a handle count is
not the same at the end of every round, or when the memory after the last
round lies more than 2 MB from that after the first.

    cd build && python3 ../tools/soak.py [--rounds N] [--vorlix-run ./vorlix-run] [--handles-only]

CI runs two rounds of the sanitized build with --handles-only (the
sanitizer's own bookkeeping moves the memory): the handle counts must be the
same at every return to the title, from one duel to the next.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

SCENARIOS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "scenarios")
SEGMENTS = ["duel_win.script", "duel_lose.script", "title_to_edit_mode.script"]
ROUND_FRAMES = 10800
SAMPLE_EVERY = 3600       # rows of the printed table
PRINT_EVERY = 60          # state lines read, to follow the scenes
RESULT_MARGIN = 600
MEMORY_TOLERANCE_KB = 2048
COUNTS = ["models", "model_bases", "images", "shaders", "shadow_maps", "files"]


def read_segment(name):
    """The script's events as (frame, text) and its length: the frame of its
    close, which ends the segment instead of the game."""
    events, length = [], None
    with open(os.path.join(SCENARIOS, name), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            frame, rest = line.split(None, 1)
            if rest.lower() == "close":
                length = int(frame)
            else:
                events.append((int(frame), rest))
    if length is None:
        sys.exit(f"soak: {name} has no close, so its length is unknown")
    if name.startswith("duel_"):
        # The last Enter leaves the result screen: later, so a longer duel still ends first.
        last_enter = max(f for f, text in events if text.lower().split() == ["key", "enter", "down"])
        events = [(f + RESULT_MARGIN if f >= last_enter else f, text) for f, text in events]
        length += RESULT_MARGIN
    return events, length


def round_script():
    """One round's events, the segments padded to fill ROUND_FRAMES, so the
    title has faded in before the next segment's first key."""
    segments = [read_segment(name) for name in SEGMENTS]
    used = sum(length for _, length in segments)
    if used > ROUND_FRAMES:
        sys.exit(f"soak: the segments take {used} frames, more than a round's {ROUND_FRAMES}")
    pad = (ROUND_FRAMES - used) // len(segments)
    events, start = [], 0
    for seg_events, length in segments:
        events += [(start + frame, text) for frame, text in seg_events]
        start += length + pad
    return events


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=20, help="rounds of 10,800 frames (20: an hour)")
    parser.add_argument("--vorlix-run", default="./vorlix-run", help="the vorlix-run program (run from build/)")
    parser.add_argument("--handles-only", action="store_true", help="judge the handle counts, not the memory")
    args = parser.parse_args()

    one_round = round_script()
    lines = []
    for r in range(args.rounds):
        lines += [f"{r * ROUND_FRAMES + frame} {text}" for frame, text in one_round]
    total = args.rounds * ROUND_FRAMES
    lines.append(f"{total + 1} close")
    with tempfile.NamedTemporaryFile("w", suffix=".script", delete=False) as f:
        f.write("\n".join(lines) + "\n")
        script = f.name
    try:
        run = subprocess.run([args.vorlix_run, script, "--every", str(PRINT_EVERY), "--resources"],
                             stdout=subprocess.PIPE, text=True)
    finally:
        os.unlink(script)
    if run.returncode != 0:
        sys.exit(f"soak: vorlix-run ended with {run.returncode}")

    print(f"{'frame':>7} {'scene':<10} {'rss MB':>7}  " + " ".join(f"{c:>11}" for c in COUNTS))
    at_round_end = []
    at_title = []   # the state at every arrival on the title after the first frame
    outcomes = [[] for _ in range(args.rounds)]   # per round: the results and edit-mode visits seen
    previous = None
    for text in run.stdout.splitlines():
        state = json.loads(text)
        res = state["resources"]
        r = min(state["frame"] // ROUND_FRAMES, args.rounds - 1)
        if state["scene"] != previous:
            if state["scene"] == "Result":
                outcomes[r].append("won" if state["boss"]["dead"] else "lost" if state["player"]["dead"] else "?")
            elif state["scene"] == "EditMode":
                outcomes[r].append("edit")
            elif state["scene"] == "Title" and previous is not None:
                at_title.append(state)
            previous = state["scene"]
        if state["frame"] % SAMPLE_EVERY == 0:
            print(f"{state['frame']:>7} {state['scene']:<10} {res['rss_kb'] / 1024:>7.1f}  " +
                  " ".join(f"{res[c]:>11}" for c in COUNTS))
        if state["frame"] > 0 and state["frame"] % ROUND_FRAMES == 0:
            at_round_end.append(state)

    failures = []
    for r, seen in enumerate(outcomes):
        if seen != ["won", "lost", "edit"]:
            failures.append(f"round {r + 1}: {seen}, not a won duel, a lost duel and the edit mode")
    if len(at_round_end) != args.rounds:
        failures.append(f"{len(at_round_end)} of {args.rounds} round ends were printed")
    for state in at_round_end:
        if state["scene"] != "Title":
            failures.append(f"frame {state['frame']}: the round ended in {state['scene']}, not on the title")
    for state in at_title:
        for c in COUNTS:
            if state["resources"][c] != at_title[0]["resources"][c]:
                failures.append(f"frame {state['frame']}: {c} {state['resources'][c]} back on the title, "
                                f"{at_title[0]['resources'][c]} the first time")
    if at_round_end and not args.handles_only:
        first, last = at_round_end[0]["resources"], at_round_end[-1]["resources"]
        growth = last["rss_kb"] - first["rss_kb"]
        print(f"resident memory after the first round {first['rss_kb'] / 1024:.1f} MB, "
              f"after the last {last['rss_kb'] / 1024:.1f} MB ({growth:+d} kB over {len(at_round_end) - 1} rounds)")
        if abs(growth) > MEMORY_TOLERANCE_KB:
            failures.append(f"resident memory moved by {growth} kB, more than {MEMORY_TOLERANCE_KB}")
    for failure in failures:
        print("FAIL: " + failure)
    print(f"soak: {total} frames, {args.rounds} rounds: " + ("FAILED" if failures else "flat"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
