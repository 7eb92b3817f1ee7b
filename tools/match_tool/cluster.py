"""Matches on many machines: the game pairs as tasks on a cluster of Dask's
`distributed` (the README's "Matches on many machines" tells how to set one up).

Each task plays one game pair on a worker (with the local mode's own game
code, one game after the other) and returns its records; the client counts
each pair's result once, keyed by its pair number, and feeds the records to
the local mode's progress lines, game log and SPRT. The brains are the same
files on every worker: the engines' command lines are sent as they are, with
the words that name files here made absolute.

The tuner and other tools reach it as a function:

    from match_tool.cluster import connect, play_pairs
    with connect(scheduler=None, workers=4) as client:  # None: a local cluster
        match = play_pairs(engines, settings, plans, MatchOptions(), client=client)
    match.records, match.fatal, match.stop_note

`distributed` is imported only here and only when a cluster is used, so the
local mode needs nothing but the standard library. A script that starts a
local cluster must start it under `if __name__ == "__main__":` (the worker
processes are spawned and import the main module)."""

import contextlib
import hashlib
import io
import logging
import os
import sys
import tempfile
import threading
import traceback
import uuid
import zipfile
from dataclasses import dataclass, field, replace
from typing import Optional

from .runner import Match, MatchOptions, program_error

PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))
REQUIREMENTS = os.path.join(PACKAGE_DIR, "cluster-requirements.txt")
CLUSTER_PYTHON = "/usr/bin/python3"  # the Python that Debian's python3-distributed is for
POLL_S = 0.5  # how often the client looks at its tasks and at its scheduler
FLAG_WAIT_S = 5.0  # how long a task's wait for the stop flag lasts before the next
WAIT_FOR_WORKERS_S = 60.0  # a running cluster without a worker this long ends the match


class ClusterUnavailable(Exception):
    """Dask's distributed cannot be imported, or the cluster not reached."""


def require_distributed():
    try:
        import distributed
    except ImportError:
        raise ClusterUnavailable(
            "--cluster needs Dask's distributed, which %s cannot import: install it with "
            "`bash scripts/install-cluster.sh` and run the tool with %s" % (
                sys.executable, CLUSTER_PYTHON)) from None
    return distributed


def pinned_versions(path=REQUIREMENTS):
    """{distribution: version} of the pin file's `name==version` lines."""
    pins = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                name, _, version = line.partition("==")
                pins[name.strip()] = version.strip()
    return pins


def version_mismatches(path=REQUIREMENTS):
    """["name: installed X, pinned Y"] for each pinned distribution that is
    missing or of another version. Debian's local suffix (2022.12.1+ds.1) is
    left out of the comparison."""
    from importlib import metadata
    wrong = []
    for name, pinned in pinned_versions(path).items():
        try:
            installed = metadata.version(name)
        except metadata.PackageNotFoundError:
            wrong.append("%s: not installed, pinned %s" % (name, pinned))
            continue
        if installed.split("+", 1)[0] != pinned:
            wrong.append("%s: installed %s, pinned %s" % (name, installed, pinned))
    return wrong


def shared_argv(argv, cwd=None):
    """The command line as the workers get it: each word that names an
    existing file or folder here, relative to `cwd`, made absolute (the
    workers' own working folders are elsewhere). Options stay as they are."""
    cwd = cwd or os.getcwd()
    words = []
    for word in argv:
        path = os.path.join(cwd, word)
        if not word.startswith("-") and not os.path.isabs(word) and os.path.exists(path):
            word = os.path.normpath(path)
        words.append(word)
    return words


@dataclass
class PairResult:
    """What a task returns: the records of its games in game order."""
    pair: int
    records: list = field(default_factory=list)
    fatal: Optional[str] = None  # no game can be played there, or the tool failed
    cut_short: bool = False  # stopped by the match's stop flag: nothing counts
    messages: str = ""  # the message log's lines for these games
    stderr: bytes = b""  # the brains' standard error, when asked for
    worker: str = ""


def play_pair(engines, settings, plans, reuse, stop_name, messages, stderr):
    """The task: plays the plans of one game pair on this worker, one game
    after the other, as the local mode plays them. Watches the flag
    `stop_name` (a distributed.Event) and cuts the games short once it is
    set. `messages`, `stderr`: whether to keep the MESSAGE lines and the
    brains' standard error for the client."""
    distributed = require_distributed()
    worker = distributed.get_worker().address
    result = PairResult(plans[0].pair, worker=worker)
    for engine in engines:
        error = program_error(engine.argv)
        if error:
            result.fatal = "no game can be played on worker %s: %s" % (worker, error)
            return result
    log = io.StringIO() if messages else None
    with contextlib.ExitStack() as stack:
        errors = stack.enter_context(tempfile.TemporaryFile()) if stderr else None
        options = MatchOptions(concurrency=1, reuse=reuse, message_log=log, stderr=errors)
        match = Match(engines, settings, plans, options, out=io.StringIO())
        flag = distributed.Event(stop_name)
        done = threading.Event()

        def watch():
            # A wait on the scheduler that it answers when the flag is set:
            # one request every FLAG_WAIT_S, however many pairs are in play.
            while not done.is_set():
                try:
                    if flag.wait(timeout=FLAG_WAIT_S):
                        match.stop("cut short")
                        return
                except Exception:  # the scheduler out of reach: the pair plays on
                    done.wait(FLAG_WAIT_S)

        # Not joined: its last wait ends within FLAG_WAIT_S of the pair.
        threading.Thread(target=watch, daemon=True).start()
        try:
            result.records = match.run()
        finally:
            done.set()
        result.fatal = match.fatal
        result.cut_short = match.stopped and match.fatal is None
        if log is not None:
            result.messages = log.getvalue()
        if errors is not None:
            errors.seek(0)
            result.stderr = errors.read()
    return result


def _package_zip(folder):
    """This package as a zip file for the workers, named by its contents so
    that they tell one version from another."""
    files = sorted(name for name in os.listdir(PACKAGE_DIR) if name.endswith(".py"))
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(PACKAGE_DIR, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read())
    path = os.path.join(folder, "match_tool-%s.zip" % digest.hexdigest()[:12])
    with zipfile.ZipFile(path, "w") as archive:
        for name in files:
            archive.write(os.path.join(PACKAGE_DIR, name), "match_tool/" + name)
    return path


@contextlib.contextmanager
def connect(scheduler=None, workers=1):
    """A client of the cluster at `scheduler` (tcp://HOST:PORT), or of a
    local cluster of `workers` worker processes on 127.0.0.1 (one thread,
    so one game pair at a time, each) that ends with the block. The tool's
    code is sent to the workers, which need only distributed itself."""
    distributed = require_distributed()
    with contextlib.ExitStack() as stack:
        if scheduler is None:
            cluster = stack.enter_context(distributed.LocalCluster(
                n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                dashboard_address=None, silence_logs=logging.ERROR))
            client = distributed.Client(cluster)
        else:
            try:
                client = distributed.Client(scheduler, timeout=30)
            except (OSError, distributed.TimeoutError) as error:
                raise ClusterUnavailable("cannot reach the scheduler at %s: %s" % (
                    scheduler, error)) from None
        stack.callback(_close, client)
        with tempfile.TemporaryDirectory() as folder:
            path = _package_zip(folder)
            # Named by the contents: a scheduler keeps one plugin a version
            # however many matches send it, and gives it to workers that join.
            from distributed.diagnostics.plugin import UploadFile
            client.register_worker_plugin(UploadFile(path), name=os.path.basename(path))
        yield client


def _close(client):
    """A client that has lost its scheduler can wait on its attempt to
    reconnect for as long as its connection timeout: it gets 2 s."""
    try:
        if client.status == "running":
            client.close()
        else:
            client.close(timeout=2)
    except Exception:  # the timeout: what is left ends with the process
        pass


def play_pairs(engines, settings, plans, options=None, client=None, scheduler=None, workers=1,
               out=sys.stdout):
    """Plays `plans` (game plans, as runner.schedule makes them) on a
    cluster and returns the finished ClusterMatch: its `records` in game
    order, `fatal`, `stop_note`, `interrupted`. Without `client`, connects
    for this match alone (see connect)."""
    match = ClusterMatch(engines, settings, plans, options or MatchOptions(), client=client,
                         scheduler=scheduler, workers=workers, out=out)
    match.run()
    return match


class ClusterMatch(Match):
    """The match with its game pairs played on a cluster; the progress lines,
    the game log and the SPRT's stop are the local mode's (runner.Match)."""

    def __init__(self, engines, settings, plans, options, client=None, scheduler=None,
                 workers=1, out=sys.stdout):
        super().__init__(engines, settings, plans, options, out)
        self.distributed = require_distributed()
        self.client = client
        self.scheduler = scheduler
        self.workers = workers
        self.name = "zelvora-match-%s" % uuid.uuid4().hex[:12]
        self.counted = set()  # pair numbers whose result is in
        self.active_client = None
        self.pairs = {}
        for plan in plans:
            self.pairs.setdefault(plan.pair, []).append(plan)

    def where(self):
        return self.scheduler or "a local cluster of %d worker(s)" % self.workers

    def run(self):
        try:
            if self.client is not None:
                self._play(self.client)
            else:
                with connect(self.scheduler, self.workers) as client:
                    self._play(client)
        except ClusterUnavailable as error:
            self._fail(str(error))
        except KeyboardInterrupt:
            self.interrupted = True
            self.stop("interrupted")
        return sorted(self.records, key=lambda r: r.plan.number)

    def client_lost(self):
        """Whether the client has lost its scheduler."""
        return self.active_client is not None and self.active_client.status != "running"

    def _play(self, client):
        distributed = self.distributed
        self.active_client = client
        if not client.scheduler_info().get("workers"):
            self.out.write("waiting for a worker of %s\n" % self.where())
            self.out.flush()
            try:
                client.wait_for_workers(1, timeout=WAIT_FOR_WORKERS_S)
            except (distributed.TimeoutError, TimeoutError):
                self._fail("no worker joined %s within %g s" % (self.where(),
                                                                WAIT_FOR_WORKERS_S))
                return
        engines = [replace(e, argv=shared_argv(e.argv)) for e in self.engines]
        flag = distributed.Event(self.name + "-stop", client=client)
        pending = {}
        for pair, plans in sorted(self.pairs.items()):
            future = client.submit(play_pair, engines, self.settings, plans, self.options.reuse,
                                   flag.name, self.options.message_log is not None,
                                   self.options.stderr is not None,
                                   key="%s-pair-%d" % (self.name, pair), priority=-pair,
                                   pure=False)
            pending[future] = pair
        try:
            while pending and not self.stopped:
                try:
                    done, _ = distributed.wait(list(pending), timeout=POLL_S,
                                               return_when="FIRST_COMPLETED")
                except (distributed.TimeoutError, TimeoutError):
                    done = ()
                except distributed.CancelledError:
                    done = [f for f in pending if f.status != "pending"]
                if self.client_lost():
                    self._lost_scheduler()
                    return
                for future in done:
                    pair = pending.pop(future)
                    self._collect(future, pair)
                    future.release()  # a result in is never played again
        finally:
            if pending and client.status == "running":
                try:
                    flag.set()
                    client.cancel(list(pending))
                except Exception:  # the scheduler went away meanwhile
                    pass

    def _lost_scheduler(self):
        # The client's own tracebacks of its attempts to reconnect say no more.
        logging.getLogger("distributed").setLevel(logging.CRITICAL)
        self._fail("lost the scheduler of %s: the match ends with the %d game(s) played so "
                   "far" % (self.where(), len(self.records)))
        with self.lock:
            self.stop_note = "the scheduler went away"

    def _collect(self, future, pair):
        distributed = self.distributed
        if future.status == "cancelled":
            self._lost_scheduler()
            return
        if future.status == "error":
            error = future.exception()
            if isinstance(error, distributed.KilledWorker):
                self._fail("pair %d: every worker that played it died (%s)" % (pair, error))
            else:
                self._fail("the tool failed in pair %d on a worker:\n%s" % (
                    pair, "".join(traceback.format_exception(error))))
            return
        try:
            result = future.result()
        except Exception as error:  # lost on the way: the scheduler, or the tool's fault
            if self.client_lost():
                self._lost_scheduler()
            else:
                self._fail("the result of pair %d was lost: %r" % (pair, error))
            return
        if result.pair in self.counted:  # one result a pair, whatever came twice
            return
        self.counted.add(result.pair)
        if result.cut_short:
            if not self.stopped:
                self._fail("pair %d was cut short on worker %s" % (pair, result.worker))
            return
        if result.messages and self.options.message_log:
            with self.lock:
                self.options.message_log.write(result.messages)
                self.options.message_log.flush()
        if result.stderr and self.options.stderr:
            with self.lock:
                self.options.stderr.write(result.stderr.decode("utf-8", "replace"))
                self.options.stderr.flush()
        for record in result.records:
            self._finished(record)
        if result.fatal:
            self._fail(result.fatal)


def main(argv=None):
    """`python3 -m match_tool.cluster --check`: exit 0 when distributed and
    the packages it needs are installed at the pinned versions."""
    args = sys.argv[1:] if argv is None else argv
    if args != ["--check"]:
        print("usage: python3 -m match_tool.cluster --check", file=sys.stderr)
        return 2
    wrong = version_mismatches()
    for line in wrong:
        print(line, file=sys.stderr)
    if wrong:
        print("%d package(s) differ from %s" % (len(wrong), REQUIREMENTS), file=sys.stderr)
        return 1
    print("%s: all %d pinned packages as pinned" % (sys.executable, len(pinned_versions())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
