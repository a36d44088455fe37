#!/usr/bin/env python3
"""Start-up benchmark of the desktop program, measured against a minimal Qt Widgets window.

Three programs are started several times each, in turn, on one private X display (Xvfb) and
session bus with a real keyring:
  minimal  - bench_minimal_window: the smallest Qt Widgets window (the baseline);
  login    - velmio with nothing stored, until the login screen has painted;
  sidebar  - velmio with a stored session (signed in once through velmio-cli login and the
             headless browser): every start opens on the tenant choice, where the pick is
             played at once, until the sidebar has painted with its lists filled in.
Each program prints the monotonic time of its first paint and its resident memory; the time is
taken from just before the process is started. The local server runs on the build's own ports.

Usage: bench/startup/run_startup_bench.py [BUILD_DIR] [--runs N]   (default build/ci, 5 runs)
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GOALS = {"login": 1.5, "sidebar": 2.5, "rss": 1.5}


def relaunch_on_private_display_and_bus():
    env = dict(os.environ, VELMIO_BENCH_INNER="1")
    for tool in ("xvfb-run", "dbus-run-session", "gnome-keyring-daemon"):
        if not shutil.which(tool):
            sys.exit(f"startup bench: {tool} is missing (scripts/bootstrap installs it)")
    command = ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", "dbus-run-session", "--",
               sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
    sys.exit(subprocess.run(command, env=env).returncode)


def start_keyring(home):
    keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock",
                                "--components=secrets"], stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    keyring.stdin.write(b"\n")  # the empty password creates and unlocks the login keyring
    keyring.stdin.close()
    probe = ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets",
             "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.ReadAlias",
             "string:default"]
    for _ in range(150):
        answer = subprocess.run(probe, capture_output=True, text=True)
        if answer.returncode == 0 and 'object path "/"' not in answer.stdout:
            return keyring
        time.sleep(0.1)
    sys.exit("startup bench: the keyring did not come up")


def start_server(build, data):
    server = subprocess.Popen(
        [f"{build}/devserver/velmio-devserver", "--port", "8765", "--ws-port", "8766",
         "--seed", "demo", "--db", ":memory:", "--data", data],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    first = server.stdout.readline().strip()
    if not first.startswith("http"):
        sys.exit("startup bench: the local server did not start (are ports 8765/8766 free?)")
    return server


def first_paint(command, env):
    """Milliseconds from process start to the first paint, and the resident set in KiB."""
    started = time.monotonic_ns()
    try:
        answer = subprocess.run(command, env=env, capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired as late:
        log = (late.stderr or b"").decode(errors="replace")[-3000:]
        sys.exit(f"startup bench: {' '.join(command)} did not paint within 60 s:\n{log}")
    for line in answer.stdout.splitlines():
        if line.startswith("first-paint-ns="):
            fields = dict(part.split("=") for part in line.split())
            return (int(fields["first-paint-ns"]) - started) / 1e6, int(fields["rss-kb"])
    sys.exit(f"startup bench: no paint reported by {command[0]}:\n{answer.stderr[-2000:]}")


def sign_in(build, env):
    browser_env = dict(env, BROWSER=f"{HERE}/headless_browser.py",
                       VELMIO_BENCH_PROGRAM=f"{build}/host/velmio",
                       VELMIO_BENCH_EMAIL="bob@velmio.test")
    answer = subprocess.run([f"{build}/cli/velmio-cli", "login"], env=browser_env,
                            capture_output=True, text=True, timeout=60)
    if answer.returncode != 0:
        sys.exit(f"startup bench: velmio-cli login failed:\n{answer.stderr[-2000:]}")


def report(samples):
    medians = {name: statistics.median(t for t, _ in runs) for name, runs in samples.items()}
    rss = {name: max(r for _, r in runs) for name, runs in samples.items()}
    for name in samples:
        times = ", ".join(f"{t:.0f}" for t, _ in samples[name])
        print(f"{name:8} first paint median {medians[name]:7.1f} ms  (runs: {times})  "
              f"RSS {rss[name] / 1024:.1f} MiB")
    ratios = {"login": medians["login"] / medians["minimal"],
              "sidebar": medians["sidebar"] / medians["minimal"],
              "rss": rss["sidebar"] / rss["minimal"]}
    for name, ratio in ratios.items():
        verdict = "ok" if ratio <= GOALS[name] else "ABOVE GOAL"
        print(f"ratio {name:8} {ratio:5.2f}  (goal <= {GOALS[name]})  {verdict}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=f"{ROOT}/build/ci")
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    if not os.environ.get("VELMIO_BENCH_INNER"):
        relaunch_on_private_display_and_bus()

    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data",
                   XDG_CONFIG_HOME=f"{home}/config", QT_QPA_PLATFORM="xcb")
        os.environ.update(env)  # the keyring keeps its files in the private home too
        keyring = start_keyring(home)
        server = start_server(build, f"{home}/server")
        try:
            program = f"{build}/host/velmio"
            commands = {
                "minimal": [f"{build}/bench/startup/bench_minimal_window"],
                "login": [program, "--bench-first-paint=LoginScreen"],
                # Every start opens on the tenant choice; the user's pick is played at once.
                "sidebar": [program, "--bench-click=tenantTile-velmio",
                            "--bench-first-paint=Sidebar"],
            }
            samples = {name: [] for name in commands}
            first_paint(commands["minimal"], env)  # warm the file cache for everyone
            first_paint(commands["login"], env)
            for _ in range(options.runs):
                for name in ("minimal", "login"):
                    samples[name].append(first_paint(commands[name], env))
            sign_in(build, env)
            first_paint(commands["sidebar"], env)
            for _ in range(options.runs):
                for name in ("minimal", "sidebar"):
                    samples[name].append(first_paint(commands[name], env))
            report(samples)
        finally:
            server.terminate()
            keyring.terminate()
            server.wait(10)
            keyring.wait(10)


if __name__ == "__main__":
    main()
