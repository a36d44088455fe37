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

Every figure is printed as one line `name value unit` (medians, and the spread of the runs);
a figure above its goal is named on stderr. With --callgrind each program also runs once
under callgrind, and the instructions up to its first paint are printed, of all threads and of
the UI thread alone (load on the machine does not change them).

Usage: bench/startup/run_startup_bench.py [BUILD_DIR] [--runs N] [--callgrind]
       (default build/ci, 5 runs)
"""
import argparse
import glob
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
# Goals, as ratios to the minimal window: first paint and resident memory.
GOALS = {"first_paint": {"login": 1.5, "sidebar": 2.5}, "rss": {"login": 1.5, "sidebar": 2.0}}


def relaunch_on_private_display_and_bus(home, script=__file__):
    # The private home is set before the bus starts: whatever the bus activates inherits the
    # bus's environment, and must never see the user's own keyrings and settings.
    env = dict(os.environ, VELMIO_BENCH_INNER="1", **private_home_environment(home))
    choose_headless_browser(env)
    for tool in ("xvfb-run", "dbus-run-session", "gnome-keyring-daemon"):
        if not shutil.which(tool):
            sys.exit(f"startup bench: {tool} is missing (scripts/bootstrap installs it)")
    command = ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", "dbus-run-session", "--",
               sys.executable, os.path.abspath(script)] + sys.argv[1:]
    return subprocess.run(command, env=env).returncode


def choose_headless_browser(env):
    """Makes the headless browser the private home's default for web addresses. On a display
    xdg-open asks the desktop's default browser before $BROWSER, so an installed browser
    (Chromium, say) would otherwise get the sign-in page instead."""
    applications = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "velmio-bench-browser.desktop"), "w") as entry:
        entry.write("[Desktop Entry]\nType=Application\nName=Velmio bench browser\n"
                    f"Exec={HERE}/headless_browser.py %u\nNoDisplay=true\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as defaults:
        defaults.write("[Default Applications]\n"
                       "x-scheme-handler/http=velmio-bench-browser.desktop\n"
                       "x-scheme-handler/https=velmio-bench-browser.desktop\n")


def choose_theme(theme):
    """The user's theme choice, as the settings page keeps it in the program's preferences."""
    folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "velmio")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "velmio.conf"), "w") as preferences:
        preferences.write(f"[appearance]\ntheme={theme}\n")


def private_home_environment(home):
    return {"HOME": home, "XDG_DATA_HOME": f"{home}/data", "XDG_CONFIG_HOME": f"{home}/config",
            "XDG_CACHE_HOME": f"{home}/cache"}


def bus_call(destination, path, method, *arguments):
    return subprocess.run(["dbus-send", "--session", "--print-reply", f"--dest={destination}",
                           path, method, *arguments], capture_output=True, text=True)


def name_owner_pid(name):
    """The process that owns a bus name, or None. Asks the bus itself, so nothing is activated."""
    answer = bus_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                      "org.freedesktop.DBus.GetConnectionUnixProcessID", f"string:{name}")
    return int(answer.stdout.split()[-1]) if answer.returncode == 0 else None


def start_keyring():
    """Our own gnome-keyring, unlocked, owning the Secret Service name.

    Nothing may address org.freedesktop.secrets before this daemon owns the name: the bus
    would activate a second daemon, started without a password, and if that one won the name
    every stored item would wait on an unlock prompt that nobody answers."""
    keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock",
                                "--components=secrets"], stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    keyring.stdin.write(b"\n")  # the empty password creates and unlocks the login keyring
    keyring.stdin.close()
    for _ in range(150):
        owner = name_owner_pid("org.freedesktop.secrets")
        if owner is not None and owner != keyring.pid:
            sys.exit(f"startup bench: another process ({owner}) owns the Secret Service")
        if owner == keyring.pid and default_collection_unlocked():
            return keyring
        if keyring.poll() is not None:
            sys.exit("startup bench: gnome-keyring-daemon exited at start")
        time.sleep(0.1)
    sys.exit("startup bench: the keyring did not come up unlocked")


def default_collection_unlocked():
    alias = bus_call("org.freedesktop.secrets", "/org/freedesktop/secrets",
                     "org.freedesktop.Secret.Service.ReadAlias", "string:default")
    paths = re.findall(r'object path "([^"]+)"', alias.stdout)
    if alias.returncode != 0 or not paths or paths[0] == "/":
        return False
    locked = bus_call("org.freedesktop.secrets", paths[0], "org.freedesktop.DBus.Properties.Get",
                      "string:org.freedesktop.Secret.Collection", "string:Locked")
    return locked.returncode == 0 and "boolean false" in locked.stdout


def start_server(build, data):
    server = subprocess.Popen(
        [f"{build}/devserver/velmio-devserver", "--port", "8765", "--ws-port", "8766",
         "--seed", "demo", "--db", ":memory:", "--data", data],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    first = server.stdout.readline().strip()
    if not first.startswith("http"):
        sys.exit("startup bench: the local server did not start (are ports 8765/8766 free?)")
    return server


def first_paint(command, env, timeout=60):
    """Milliseconds from process start to the first paint, and the resident set in KiB."""
    started = time.monotonic_ns()
    try:
        answer = subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired as late:
        log = (late.stderr or b"").decode(errors="replace")[-3000:]
        sys.exit(f"startup bench: {' '.join(command)} did not paint within {timeout} s:\n{log}")
    for line in answer.stdout.splitlines():
        if line.startswith("first-paint-ns="):
            fields = dict(part.split("=") for part in line.split())
            return (int(fields["first-paint-ns"]) - started) / 1e6, int(fields["rss-kb"])
    sys.exit(f"startup bench: no paint reported by {command[0]}:\n{answer.stderr[-2000:]}")


def instructions(name, command, env, folder):
    """Instructions executed from process start to the first paint (callgrind), which the
    load of other processes on the machine does not disturb: of every thread together, and
    of the UI thread alone (work moved to a worker thread no longer holds the window)."""
    out = os.path.join(folder, f"callgrind.{name}.out")
    for old in glob.glob(out + "-*"):
        os.remove(old)
    # Offscreen, so that the count holds no X server round trips.
    first_paint(["valgrind", "--tool=callgrind", "--separate-threads=yes",
                 f"--callgrind-out-file={out}"] + command,
                dict(env, QT_QPA_PLATFORM="offscreen"), timeout=600)
    per_thread = {}
    for path in glob.glob(out + "-*"):
        with open(path) as profile:
            for line in profile:
                if line.startswith(("summary:", "totals:")):
                    per_thread[int(path.rsplit("-", 1)[1])] = int(line.split()[1])
                    break
    if 1 not in per_thread:
        sys.exit(f"startup bench: no instruction count in {out}-01")
    return sum(per_thread.values()), per_thread[1]


def sign_in(build, env):
    browser_env = dict(env, BROWSER=f"{HERE}/headless_browser.py",
                       VELMIO_BENCH_PROGRAM=f"{build}/host/velmio",
                       VELMIO_BENCH_EMAIL="bob@velmio.test")
    try:
        answer = subprocess.run([f"{build}/cli/velmio-cli", "login"], env=browser_env,
                                capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired as late:
        log = (late.stderr or b"").decode(errors="replace")[-3000:]
        sys.exit(f"startup bench: velmio-cli login did not finish within 60 s:\n{log}")
    if answer.returncode != 0:
        sys.exit(f"startup bench: velmio-cli login failed:\n{answer.stderr[-2000:]}")


def figure(name, value, unit, goal=None):
    """One figure per line, `name value unit`, so that two runs compare line by line."""
    print(f"{name} {value:.2f} {unit}" if isinstance(value, float) else f"{name} {value} {unit}")
    if goal is not None and value > goal:
        print(f"startup bench: {name} {value:.2f} is above its goal {goal}", file=sys.stderr)


def report(samples, counts):
    medians = {name: statistics.median(t for t, _ in runs) for name, runs in samples.items()}
    rss = {name: max(r for _, r in runs) / 1024 for name, runs in samples.items()}
    for name in samples:
        figure(f"first_paint_{name}", medians[name], "ms")
        figure(f"first_paint_{name}_min", min(t for t, _ in samples[name]), "ms")
        figure(f"first_paint_{name}_max", max(t for t, _ in samples[name]), "ms")
    for name in samples:
        figure(f"rss_{name}", rss[name], "MiB")
    for name, goal in GOALS["first_paint"].items():
        figure(f"ratio_first_paint_{name}", medians[name] / medians["minimal"], "x", goal)
    for name, goal in GOALS["rss"].items():
        figure(f"ratio_rss_{name}", rss[name] / rss["minimal"], "x", goal)
    for name, (total, ui) in counts.items():
        figure(f"instructions_{name}", total, "Ir")
        figure(f"instructions_ui_thread_{name}", ui, "Ir")
    for name, (total, ui) in counts.items():
        if name != "minimal":
            figure(f"ratio_instructions_{name}", total / counts["minimal"][0], "x")
            figure(f"ratio_instructions_ui_thread_{name}", ui / counts["minimal"][1], "x")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=f"{ROOT}/build/ci")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--callgrind", action="store_true",
                        help="also count each program's instructions up to its first paint")
    parser.add_argument("--profiles", metavar="DIR",
                        help="keep the callgrind profiles there (callgrind.<name>.out-<thread>)")
    parser.add_argument("--theme", choices=("light", "dark"),
                        help="the program's theme choice (default: the desktop's, light here)")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    if not os.environ.get("VELMIO_BENCH_INNER"):
        with tempfile.TemporaryDirectory() as home:
            sys.exit(relaunch_on_private_display_and_bus(home))

    home = os.environ["HOME"]
    if options.theme:
        choose_theme(options.theme)
    profiles = os.path.abspath(options.profiles) if options.profiles else home
    os.makedirs(profiles, exist_ok=True)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    keyring = start_keyring()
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
        counts = {}
        first_paint(commands["minimal"], env)  # warm the file cache for everyone
        first_paint(commands["login"], env)
        for _ in range(options.runs):
            for name in ("minimal", "login"):
                samples[name].append(first_paint(commands[name], env))
        if options.callgrind:
            for name in ("minimal", "login"):
                counts[name] = instructions(name, commands[name], env, profiles)
        sign_in(build, env)
        first_paint(commands["sidebar"], env)
        for _ in range(options.runs):
            for name in ("minimal", "sidebar"):
                samples[name].append(first_paint(commands[name], env))
        if options.callgrind:
            counts["sidebar"] = instructions("sidebar", commands["sidebar"], env, profiles)
        report(samples, counts)
    finally:
        server.terminate()
        keyring.terminate()
        server.wait(10)
        keyring.wait(10)


if __name__ == "__main__":
    main()
