#!/usr/bin/env python3
"""Local-store benchmarks of the desktop program against the local server and its faults.

On one private X display (Xvfb), session bus and keyring, as the start-up benchmark:
  start   - a start with a stored session until the sidebar has painted with its lists, with
            the server answering at once, after `http-delay 300`, and down; against the
            minimal Qt window (goal: within 2.5x of it with the server delayed or down);
  switch  - from the click on a sidebar room to the first paint of its rows, for a room whose
            page is stored and for one whose page is not, with the server answering at once
            and after `http-delay 300` (goal: a stored room within 50 ms of the click);
  store   - bench_store: a page's write and read times and the size of a full store.
The local server runs on the build's own ports with --fault-control. Every figure is printed
as one line `name value unit` (medians); a figure above its goal is named on stderr.

Usage: bench/store/run_store_bench.py [BUILD_DIR] [--runs N]   (default build/ci, 5 runs)
"""
import argparse
import glob
import json
import os
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench", "startup"))
import run_startup_bench as startup  # noqa: E402

START_GOAL = 2.5  # first paint of the sidebar, as a ratio to the minimal window
SWITCH_GOAL_MS = 50.0  # a stored room's rows after the click


class Server:
    """velmio-devserver with its fault switches on standard input."""

    def __init__(self, build, data):
        self.process = subprocess.Popen(
            [f"{build}/devserver/velmio-devserver", "--port", "8765", "--ws-port", "8766",
             "--seed", "demo", "--db", ":memory:", "--data", data, "--fault-control"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if not self.process.stdout.readline().startswith("http"):
            sys.exit("store bench: the local server did not start (are ports 8765/8766 free?)")
        self.switched = []
        self.changed = threading.Condition()
        # Its log is read all along, so that a full pipe never holds the server up.
        threading.Thread(target=self.read_log, daemon=True).start()

    def read_log(self):
        for line in self.process.stderr:
            if "fault switched: " in line:
                with self.changed:
                    self.switched.append(line.split("fault switched: ", 1)[1].strip())
                    self.changed.notify_all()

    def fault(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        with self.changed:
            if not self.changed.wait_for(lambda: command in self.switched, timeout=10):
                sys.exit(f"store bench: the server did not take '{command}'")
            self.switched.remove(command)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)


def run(command, env, timeout=60):
    """The program's `click-ns` and `first-paint-ns` lines, as milliseconds since its start."""
    started = startup.time.monotonic_ns()
    try:
        answer = subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired as late:
        log = (late.stderr or b"").decode(errors="replace")[-3000:]
        sys.exit(f"store bench: {' '.join(command)} did not paint within {timeout} s:\n{log}")
    times = {}
    for line in answer.stdout.splitlines():
        for field in line.split():
            if field.startswith(("click-ns=", "first-paint-ns=")):
                name, value = field.split("=")
                times[name] = (int(value) - started) / 1e6
    if "first-paint-ns" not in times:
        sys.exit(f"store bench: no paint reported by {' '.join(command)}:\n{answer.stderr[-2000:]}")
    return times


def store_file(home):
    files = [f for f in glob.glob(f"{home}/data/**/stores/*.sqlite", recursive=True)]
    if len(files) != 1:
        sys.exit(f"store bench: expected one store file, found {files}")
    return files[0]


def rooms_of(path):
    with sqlite3.connect(path) as db:
        row = db.execute("SELECT json FROM lists WHERE kind = 'rooms'").fetchone()
    if not row:
        sys.exit("store bench: the first start kept no room list")
    return [room["id"] for room in json.loads(row[0])]


def has_page(path, room):
    with sqlite3.connect(path) as db:
        return db.execute("SELECT 1 FROM rooms WHERE room_id = ?", (room,)).fetchone() is not None


def forget_page(path, room):
    with sqlite3.connect(path) as db:
        db.execute("DELETE FROM messages WHERE room_id = ?", (room,))
        db.execute("DELETE FROM rooms WHERE room_id = ?", (room,))


def figure(name, value, unit, goal=None):
    print(f"{name} {value:.2f} {unit}")
    if goal is not None and value > goal:
        print(f"store bench: {name} {value:.2f} is above its goal {goal}", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=f"{ROOT}/build/ci")
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    if not os.environ.get("VELMIO_BENCH_INNER"):
        with tempfile.TemporaryDirectory() as home:
            sys.exit(startup.relaunch_on_private_display_and_bus(home, __file__))

    home = os.environ["HOME"]
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    program = f"{build}/host/velmio"
    minimal = [f"{build}/bench/startup/bench_minimal_window"]
    sidebar = [program, "--bench-first-paint=Sidebar"]
    keyring = startup.start_keyring()
    server = Server(build, f"{home}/server")
    try:
        startup.sign_in(build, env)
        # The first start picks the tenant and keeps the account, the tenant and the lists.
        run([program, "--bench-click=tenantTile-velmio", "--bench-first-paint=Sidebar"], env)
        store = store_file(home)
        rooms = rooms_of(store)
        if len(rooms) < 2:
            sys.exit("store bench: the demo account needs two rooms")
        stored, unstored = rooms[0], rooms[1]

        def switch(room):
            return [program, f"--bench-click=roomRow-{room}", "--bench-first-paint=timelineRows"]

        run(switch(stored), env)
        if not has_page(store, stored):
            sys.exit("store bench: the room's page was not kept")

        starts = {"minimal": [], "now": [], "delay300": [], "down": []}
        switches = {f"{kind}_{delay}": [] for kind in ("stored", "unstored")
                    for delay in ("now", "delay300")}
        for delay, command in (("now", "http-delay 0"), ("delay300", "http-delay 300")):
            server.fault(command)
            for _ in range(options.runs):
                starts["minimal"].append(run(minimal, env)["first-paint-ns"])
                starts[delay].append(run(sidebar, env)["first-paint-ns"])
                times = run(switch(stored), env)
                switches[f"stored_{delay}"].append(times["first-paint-ns"] - times["click-ns"])
                forget_page(store, unstored)
                times = run(switch(unstored), env)
                switches[f"unstored_{delay}"].append(times["first-paint-ns"] - times["click-ns"])
        server.stop()
        for _ in range(options.runs):
            starts["minimal"].append(run(minimal, env)["first-paint-ns"])
            starts["down"].append(run(sidebar, env)["first-paint-ns"])

        medians = {name: statistics.median(values) for name, values in starts.items()}
        for name, value in medians.items():
            figure(f"store_start_first_paint_{name}", value, "ms")
        for name in ("now", "delay300", "down"):
            figure(f"store_start_ratio_{name}", medians[name] / medians["minimal"], "x",
                   START_GOAL if name != "now" else None)
        for name, values in switches.items():
            figure(f"room_switch_{name}", statistics.median(values), "ms",
                   SWITCH_GOAL_MS if name.startswith("stored") else None)
        sys.stdout.flush()
        subprocess.run([f"{build}/bench/store/bench_store"], check=True)
    finally:
        server.stop()
        keyring.terminate()
        keyring.wait(10)


if __name__ == "__main__":
    main()
