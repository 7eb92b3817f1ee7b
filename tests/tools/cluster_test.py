"""The match tool's --cluster mode on a real Dask cluster: a scheduler and
worker processes started here on 127.0.0.1 play matches of the fake brains
(fixtures/fake_brain.py). The cluster's results must equal the local
mode's, a worker killed in the middle of a game pair must cost no result
and count none twice, the SPRT's verdict must stop the pairs still to play,
and a scheduler that goes away must end the match with the games so far.

The cluster runs under the Python that has Debian's python3-distributed
(ZELVORA_CLUSTER_PYTHON, default /usr/bin/python3); this file runs under
any Python 3. Without distributed it exits 77 (CTest: skipped), or 1 when
CI=true, since CI must run it. Every process it starts is ended, every wait
is bounded."""

import json
import os
import re
import shlex
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
TOOLS = os.path.join(REPO, "tools")
TOOL = os.path.join(TOOLS, "match.py")
FAKE = os.path.join(HERE, "fixtures", "fake_brain.py")
CLUSTER_PYTHON = os.environ.get("ZELVORA_CLUSTER_PYTHON", "/usr/bin/python3")
LOOPBACK = "127.0.0.1"  # the only address these tests use
BOUND_S = 120.0  # the longest any step may take before the test fails

ROW_FIVE = "0,0 1,0 2,0 3,0 4,0"
SPACED = " ".join("%d,10" % x for x in range(0, 20, 2))
# Engine1 wins each game but those of the last opening (a stone at 15,15,
# where it answers garbage): pairs of 2 and of 0, the openings tell them.
OPENINGS = "10,10 11,11\n10,10 11,10\n10,10 12,10\n10,10 10,12\n9,9 12,12\n15,15 16,16\n"


def fake(*options):
    return " ".join(shlex.quote(word) for word in [sys.executable, FAKE] + list(options))


def has_distributed():
    if not os.access(CLUSTER_PYTHON, os.X_OK):
        return False
    return subprocess.run([CLUSTER_PYTHON, "-c", "import distributed"],
                          capture_output=True).returncode == 0


def wait_until(condition, what, bound=BOUND_S):
    deadline = time.monotonic() + bound
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("not within %g s: %s" % (bound, what))
        time.sleep(0.02)


def brains_of(pid):
    """The fake brains among the process's children."""
    found = []
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                found.extend(int(child) for child in f.read().split())
    except OSError:
        return []
    brains = []
    for child in found:
        try:
            with open("/proc/%d/cmdline" % child, "rb") as f:
                if b"fake_brain.py" in f.read():
                    brains.append(child)
        except OSError:
            pass
    return brains


def running(pid):
    """Whether the process exists and is not a zombie."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def starts_and_pids(record):
    """How many games a fake that wrote `record` started, and its processes."""
    with open(record) as f:
        lines = [line.rstrip("\n").split(" ", 1) for line in f]
    return sum(1 for _, line in lines if line.startswith("START")), {int(p) for p, _ in lines}


def comparable(summary):
    """The summary without what the clock or the place of play decides."""
    summary = json.loads(json.dumps(summary))
    for key in ("longest_reply", "memory_peak", "killed_after_end"):
        summary.pop(key)
    for key in ("concurrency", "cluster"):
        summary["match"].pop(key)
    for game in summary["game_list"]:
        game.pop("total_ms")
    return summary


def game_blocks(path):
    """The game log's games without the milliseconds of each reply, in
    game order (a cluster writes them as its pairs come in)."""
    with open(path) as f:
        blocks = [re.sub(r" \{\d+\}", "", block) for block in f.read().split("\n\n") if block]
    return sorted(blocks, key=lambda block: int(re.search(r'\[Game "(\d+)"\]', block).group(1)))


class Processes:
    """The processes a test starts, each in its own session, all ended at
    its cleanup."""

    def __init__(self, test, folder):
        self.folder = folder
        self.started = []
        test.addCleanup(self.end_all)

    def start(self, name, argv, env=None):
        log = open(os.path.join(self.folder, name + ".log"), "w")
        process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                   start_new_session=True, cwd=self.folder, env=env)
        log.close()
        self.started.append(process)
        return process

    def log(self, name):
        with open(os.path.join(self.folder, name + ".log")) as f:
            return f.read()

    def end_all(self):
        for process in self.started:
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except OSError:
                    pass
            process.wait()

    def scheduler(self, name="scheduler", env=None):
        """Starts a scheduler on a free port of 127.0.0.1; its process and
        address."""
        path = os.path.join(self.folder, name + ".json")
        process = self.start(name, [
            CLUSTER_PYTHON, "-m", "distributed.cli.dask_scheduler", "--host", LOOPBACK,
            "--port", "0", "--no-dashboard", "--no-show", "--scheduler-file", path], env=env)

        def written():
            if process.poll() is not None:
                raise AssertionError("the scheduler ended:\n" + self.log(name))
            try:
                with open(path) as f:
                    return json.load(f)["address"]
            except (OSError, ValueError, KeyError):
                return None

        wait_until(written, "the scheduler's address")
        return process, written()

    def worker(self, address, name):
        """Starts a worker of one thread without a nanny (so that a worker
        killed stays dead) and waits until it has joined."""
        folder = os.path.join(self.folder, name)
        os.makedirs(folder)
        process = self.start(name, [
            CLUSTER_PYTHON, "-m", "distributed.cli.dask_worker", address, "--host", LOOPBACK,
            "--nthreads", "1", "--no-nanny", "--no-dashboard", "--name", name,
            "--local-directory", folder, "--death-timeout", "30"])

        def joined():
            if process.poll() is not None:
                raise AssertionError("worker %s ended:\n%s" % (name, self.log(name)))
            return "Registered to:" in self.log(name)

        wait_until(joined, "worker %s joining %s" % (name, address))
        return process


class ClusterTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        self.processes = Processes(self, self.folder)
        self.openings = self.path("openings.txt")
        with open(self.openings, "w") as f:
            f.write(OPENINGS)

    def path(self, name):
        return os.path.join(self.folder, name)

    def start_match(self, name, engine1, engine2, *options):
        """Starts the tool with its JSON summary and game log in the test's
        folder; its process."""
        return self.processes.start(name, [
            CLUSTER_PYTHON, TOOL, "--engine1", engine1, "--engine2", engine2, "--openings",
            self.openings, "--json", self.path(name + ".json"), "--pgn",
            self.path(name + ".pgn")] + list(options))

    def finish(self, name, process):
        """Waits for the tool; (exit code, summary or None, its output)."""
        try:
            code = process.wait(BOUND_S)
        except subprocess.TimeoutExpired:
            self.fail("%s did not end within %g s:\n%s" % (name, BOUND_S,
                                                           self.processes.log(name)))
        summary = None
        if os.path.exists(self.path(name + ".json")):
            with open(self.path(name + ".json")) as f:
                summary = json.load(f)
        return code, summary, self.processes.log(name)

    def play(self, name, engine1, engine2, *options):
        return self.finish(name, self.start_match(name, engine1, engine2, *options))

    def assert_brains_end(self, pids, bound=30):
        wait_until(lambda: not any(running(pid) for pid in pids), "the brains ending", bound)

    def test_cluster_equals_local_and_survives_a_killed_worker(self):
        record = self.path("record")
        engine1 = fake("--moves", ROW_FIVE, "--fail-on-stone", "15,15", "--record", record,
                       "--messages", "1")
        # Engine2 writes a line to its standard error at each start.
        engine2 = "sh -c %s" % shlex.quote("echo engine2 here >&2; exec " + fake(
            "--moves", SPACED, "--sleep-ms", "30"))
        games = ["--games", "12"]

        def messages(name):
            with open(self.path(name + ".messages")) as f:
                return sorted(f)

        def stderr(name):
            with open(self.path(name + ".stderr")) as f:
                return f.read()

        code, local, out = self.play("local", engine1, engine2, *games, "--concurrency", "2",
                                     "--log-messages", self.path("local.messages"),
                                     "--stderr", self.path("local.stderr"))
        self.assertEqual(code, 0, out)
        self.assertEqual((local["wins"], local["losses"]), (10, 2))
        self.assertEqual(local["pentanomial"]["counts"], [1, 0, 0, 0, 5])
        os.remove(record)

        with self.subTest("a local cluster"):
            code, summary, out = self.play("local-cluster", engine1, engine2, *games,
                                           "--cluster", "--concurrency", "2", "--log-messages",
                                           self.path("local-cluster.messages"), "--stderr",
                                           self.path("local-cluster.stderr"))
            self.assertEqual(code, 0, out)
            self.assertEqual(messages("local-cluster"), messages("local"))
            self.assertEqual(stderr("local-cluster"), stderr("local"))
            self.assertEqual(stderr("local"), "engine2 here\n" * 12)
            self.assertEqual(len(messages("local")), 2 * (5 * 10 + 2))
            self.assertEqual(comparable(summary), comparable(local))
            self.assertEqual(summary["match"]["cluster"], "a local cluster of 2 worker(s)")
            self.assertEqual(game_blocks(self.path("local-cluster.pgn")),
                             game_blocks(self.path("local.pgn")))
            self.assertEqual(starts_and_pids(record)[0], 12)
            os.remove(record)

        with self.subTest("a worker killed in the middle of a game pair"):
            _, address = self.processes.scheduler()
            victim = self.processes.worker(address, "w1")
            self.processes.worker(address, "w2")
            match = self.start_match("killed", engine1, engine2, *games, "--scheduler", address)
            # An engine1 of the victim's that has not read END yet: the game,
            # and so its pair, is in play there.
            def in_play():
                try:
                    with open(record) as f:
                        lines = [line.rstrip("\n").partition(" ") for line in f]
                except OSError:  # no brain has started yet
                    return False
                ended = {pid for pid, _, line in lines if line == "END"}
                started = {pid for pid, _, _ in lines}
                return any(str(pid) in started and str(pid) not in ended
                           for pid in brains_of(victim.pid))

            wait_until(lambda: in_play() or match.poll() is not None,
                       "a game in play on worker w1")
            self.assertIsNone(match.poll(), "the match ended before w1 played")
            os.killpg(victim.pid, signal.SIGKILL)
            code, summary, out = self.finish("killed", match)
            self.assertEqual(code, 0, out)
            self.assertEqual([g["number"] for g in summary["game_list"]], list(range(1, 13)))
            self.assertEqual(comparable(summary), comparable(local))
            self.assertEqual(game_blocks(self.path("killed.pgn")),
                             game_blocks(self.path("local.pgn")))
            self.assertEqual(len(re.findall(r"^game \d+/12 ", out, re.M)), 12, out)
            # The pair in play on w1 was played again on w2: one or two
            # games more were started than counted (two more again when w1
            # died with a pair played whose result the client had not yet
            # fetched: that pair is played again too, and counted once).
            starts, pids = starts_and_pids(record)
            self.assertGreater(starts, 12)
            self.assertLessEqual(starts, 16)
            self.assert_brains_end(pids)

    def test_sprt_stops_the_pairs_to_play(self):
        _, address = self.processes.scheduler()
        for name in ("w1", "w2"):
            self.processes.worker(address, name)
        record = self.path("record")
        code, summary, out = self.play(
            "sprt", fake("--moves", ROW_FIVE, "--fail-on-stone", "15,15", "--record", record),
            fake("--moves", SPACED), "--games", "400", "--sprt", "0,200", "--sprt-stop",
            "--scheduler", address)
        self.assertEqual(code, 0, out)
        self.assertEqual(summary["sprt"]["verdict"], "H1")
        self.assertIn("SPRT: H1 accepted", summary["match"]["stop_note"])
        self.assertLess(summary["games"], 100)
        self.assertEqual(summary["unpaired_games"], 0)  # a pair's games come together
        # Besides the games counted, only the pairs in play or handed to a
        # worker when the verdict came were started (two workers, each
        # with one pair in play and at most one more at hand).
        starts, pids = starts_and_pids(record)
        self.assertLessEqual(starts, summary["games"] + 8)
        self.assert_brains_end(pids)

    def test_a_lost_scheduler_ends_the_match_with_the_games_so_far(self):
        scheduler, address = self.processes.scheduler()
        self.processes.worker(address, "w1")
        match = self.start_match("lost", fake("--moves", ROW_FIVE),
                                 fake("--moves", SPACED, "--sleep-ms", "30"), "--games", "60",
                                 "--scheduler", address)
        wait_until(lambda: "game 2/60" in self.processes.log("lost") or match.poll() is not None,
                   "the first pair")
        os.killpg(scheduler.pid, signal.SIGKILL)
        code, summary, out = self.finish("lost", match)
        self.assertEqual(code, 1, out)
        self.assertIn("error: lost the scheduler of %s" % address, out)
        self.assertEqual(summary["match"]["stop_note"], "the scheduler went away")
        self.assertGreaterEqual(summary["games"], 2)
        self.assertLess(summary["games"], 60)
        self.assertEqual(len(game_blocks(self.path("lost.pgn"))), summary["games"])

    def test_an_interrupted_match_cuts_its_pairs_short(self):
        # Engine2 takes 20 s over each move: a SIGTERM to the tool ends the
        # match with nothing counted, and the brains in play on the workers
        # are killed at once, not left to think on.
        _, address = self.processes.scheduler()
        workers = [self.processes.worker(address, name) for name in ("w1", "w2")]
        record = self.path("record")
        match = self.start_match("stopped", fake("--moves", ROW_FIVE),
                                 fake("--moves", SPACED, "--sleep-ms", "20000", "--record",
                                      record), "--games", "8", "--tc", "60000/0",
                                 "--scheduler", address)

        def in_play():  # on each worker an engine2 that has read START
            try:
                with open(record) as f:
                    started = {line.partition(" ")[0] for line in f}
            except OSError:
                return False
            return all(any(str(pid) in started for pid in brains_of(w.pid)) for w in workers)

        wait_until(lambda: in_play() or match.poll() is not None, "a game in play on each worker")
        self.assertIsNone(match.poll())
        match.send_signal(signal.SIGTERM)
        code, summary, out = self.finish("stopped", match)
        self.assertEqual(code, 130, out)
        self.assertEqual(summary["games"], 0)
        self.assertEqual(summary["match"]["stop_note"], "interrupted")
        self.assert_brains_end(starts_and_pids(record)[1], bound=10)

    def test_a_pair_that_kills_its_workers_ends_the_match(self):
        # Engine1 kills the worker that started it; the scheduler allows no
        # retry here, so the first death is the pair's last.
        scheduler, address = self.processes.scheduler(
            env=dict(os.environ, DASK_DISTRIBUTED__SCHEDULER__ALLOWED_FAILURES="0"))
        self.processes.worker(address, "w1")
        code, summary, out = self.play("killer", "sh -c 'kill -9 $PPID'", fake(), "--games", "2",
                                       "--scheduler", address)
        self.assertEqual(code, 1, out)
        self.assertIn("error: pair 1: every worker that played it died", out)
        self.assertEqual(summary["games"], 0)

    def test_a_brain_missing_on_a_worker_ends_the_match(self):
        # The brain is on the tool's PATH and not on the worker's: the match
        # ends with an error naming the worker, and no game is lost to it.
        folder = self.path("bin")
        os.makedirs(folder)
        with open(os.path.join(folder, "pbrain-here"), "w") as f:
            f.write("#!/bin/sh\nexec %s --moves '%s'\n" % (fake(), ROW_FIVE))
        os.chmod(os.path.join(folder, "pbrain-here"), 0o755)
        _, address = self.processes.scheduler()
        self.processes.worker(address, "w1")
        environment = dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"])
        code, summary, out = self.finish("missing", self.processes.start("missing", [
            CLUSTER_PYTHON, TOOL, "--engine1", "pbrain-here", "--engine2", fake(), "--games", "4",
            "--scheduler", address, "--json", self.path("missing.json")], env=environment))
        self.assertEqual(code, 1, out)
        self.assertRegex(out, r"error: no game can be played on worker tcp://127\.0\.0\.1:\d+: "
                         r"pbrain-here is not an executable program")
        self.assertEqual(summary["games"], 0)

    def test_local_mode_needs_no_dask(self):
        # The local mode under the cluster's Python imports no part of Dask.
        script = ("import sys; sys.path.insert(0, %r); from match_tool import cli; "
                  "code = cli.main(sys.argv[1:]); "
                  "print(sorted(m for m in sys.modules if m.split('.')[0] in "
                  "('dask', 'distributed'))); sys.exit(code)" % TOOLS)
        done = subprocess.run(
            [CLUSTER_PYTHON, "-c", script, "--engine1", fake("--moves", ROW_FIVE), "--engine2",
             fake("--moves", SPACED), "--openings", "empty", "--games", "2"],
            capture_output=True, text=True, timeout=BOUND_S)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(done.stdout.splitlines()[-1], "[]")
        # Without distributed (-S: no site packages), --cluster says what to do.
        done = subprocess.run(
            [CLUSTER_PYTHON, "-S", TOOL, "--engine1", fake(), "--engine2", fake(), "--cluster"],
            capture_output=True, text=True, timeout=BOUND_S)
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertIn("--cluster needs Dask's distributed", done.stderr)
        self.assertIn("scripts/install-cluster.sh", done.stderr)


def main():
    if not has_distributed():
        message = ("%s cannot import Dask's distributed (Debian's python3-distributed, which "
                   "scripts/install-deps.sh installs)" % CLUSTER_PYTHON)
        if os.environ.get("CI") == "true":
            print("error: " + message, file=sys.stderr)
            return 1
        print("skipped: " + message, file=sys.stderr)
        return 77
    program = unittest.main(exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
