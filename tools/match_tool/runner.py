"""The match: the schedule of game pairs, the worker threads that play them
(each with its own two brains), the progress lines, the game log and the
early stop of the SPRT."""

import os
import random
import shutil
import sys
import threading
import traceback
from dataclasses import dataclass
from typing import Optional

from .brain import Brain
from .game import GamePlan, MatchAbort, play_game
from .openings import format_opening
from .report import sprt_of


@dataclass
class MatchOptions:
    concurrency: int = 1
    reuse: bool = False
    sprt: Optional[tuple] = None  # (elo0, elo1, alpha, beta)
    sprt_stop: bool = False
    game_log: object = None  # file: each game's moves and result
    message_log: object = None  # file: MESSAGE and DEBUG lines
    stderr: object = None  # file for the brains' standard error; None discards it


def schedule(openings, pairs_per_opening, games, seed):
    """Game plans, pair by pair: each opening (in an order shuffled by
    `seed`) once per round, in game 2k-1 with engine1 first and in game 2k
    with engine2 first. `games` cuts the list (None: all)."""
    order = list(openings)
    random.Random(seed).shuffle(order)
    plans = []
    pair = 0
    for _ in range(pairs_per_opening):
        for line, moves in order:
            pair += 1
            for first in (0, 1):
                plans.append(GamePlan(len(plans) + 1, pair, line, moves, first))
    return plans if games is None else plans[:games]


def program_error(argv):
    """None when argv[0] names an executable program (a path, or a name on
    PATH), else what is wrong with it."""
    program = argv[0]
    found = program if os.sep in program else shutil.which(program)
    if not found or not os.path.isfile(found) or not os.access(found, os.X_OK):
        return "%s is not an executable program" % program
    return None


def result_text(record):
    """1-0 when the first player won, 0-1 when the second did, 1/2-1/2."""
    if record.winner is None:
        return "1/2-1/2"
    return "1-0" if record.winner == record.plan.first else "0-1"


class Match:
    def __init__(self, engines, settings, plans, options, out=sys.stdout):
        self.engines = engines
        self.settings = settings
        self.plans = plans
        self.options = options
        self.out = out
        self.lock = threading.Lock()
        self.next_index = 0
        self.records = []
        # Once stopped no game starts, and the games in play are cut short
        # and do not count: the SPRT's verdict stays the one it reached.
        self.stopped = False
        self.stop_note = ""
        self.interrupted = False
        self.fatal = None
        self.live = set()  # brains with a process, to be cut short on a stop

    def run(self):
        """Plays the schedule; returns the records in game order."""
        threads = [threading.Thread(target=self._worker, daemon=True)
                   for _ in range(min(self.options.concurrency, len(self.plans)))]
        for thread in threads:
            thread.start()
        try:
            for thread in threads:
                while thread.is_alive():
                    thread.join(0.2)
        except KeyboardInterrupt:
            with self.lock:
                self.interrupted = True
                self._stop("interrupted")
            for thread in threads:
                thread.join(5.0)
        return sorted(self.records, key=lambda r: r.plan.number)

    def stop(self, note):
        """Ends the match from any thread: no game starts, and the games in
        play are cut short and left out."""
        with self.lock:
            self._stop(note)

    def _stop(self, note):
        """Under the lock."""
        if not self.stopped:
            self.stopped = True
            self.stop_note = note
        for brain in self.live:
            brain.kill()

    def _next_plan(self):
        with self.lock:
            if self.next_index >= len(self.plans) or self.stopped:
                return None
            self.next_index += 1
            return self.plans[self.next_index - 1]

    def _brains(self):
        brains = [Brain(engine.argv, engine.name, self.options.stderr) for engine in self.engines]
        with self.lock:
            self.live.update(brains)
        return brains

    def _retire(self, brain):
        killed = brain.stop()
        with self.lock:
            self.live.discard(brain)
        return killed

    def _worker(self):
        brains = self._brains() if self.options.reuse else None
        try:
            while True:
                plan = self._next_plan()
                if plan is None:
                    break
                if not self.options.reuse:
                    brains = self._brains()
                record = None
                try:
                    record = play_game(plan, self.engines, self.settings, brains, self._chatter(plan))
                except MatchAbort as error:
                    with self.lock:
                        cut_short = self.stopped  # its brains were killed on purpose
                    if not cut_short:
                        self._fail("no game can be played: %s" % error)
                except Exception:  # a fault of the tool: stop the match, say where
                    self._fail("the tool failed in game %d:\n%s" % (plan.number,
                                                                    traceback.format_exc()))
                for e, brain in enumerate(brains):
                    if not self.options.reuse or record is None or record.faulty(e):
                        killed = self._retire(brain)
                        if record is not None:
                            record.killed[e] = killed
                        if self.options.reuse:
                            brains[e] = Brain(brain.argv, brain.name, self.options.stderr)
                            with self.lock:
                                self.live.add(brains[e])
                if record is None:
                    break
                self._finished(record)
        finally:
            if self.options.reuse:
                for brain in brains:
                    self._retire(brain)

    def _fail(self, message):
        with self.lock:
            if self.fatal is None:
                self.fatal = message
            self._stop("stopped by an error")

    def _chatter(self, plan):
        log = self.options.message_log
        if log is None:
            return None

        def write(engine, line):
            with self.lock:
                log.write("game %d %s: %s\n" % (plan.number, self.engines[engine].name, line))
                log.flush()

        return write

    def _finished(self, record):
        with self.lock:
            if self.stopped:
                return
            self.records.append(record)
            self._progress(record)
            if self.options.game_log:
                self._log_game(record)
            if self.options.sprt and self.options.sprt_stop:
                test = sprt_of(self.records, self.options.sprt)
                if test.verdict != "continue":
                    self._stop("SPRT: %s accepted (LLR %.2f)" % (test.verdict, test.llr))
                    self.out.write("%s: the match stops; games in play do not count\n"
                                   % self.stop_note)

    def _progress(self, record):
        plan = record.plan
        scores = [r.score() for r in self.records]
        wins = scores.count(1.0)
        losses = scores.count(0.0)
        first = self.engines[plan.first].name
        second = self.engines[1 - plan.first].name
        why = record.reason
        if record.winner is not None and record.reason != "five":
            why += " by %s" % self.engines[1 - record.winner].name
        if record.detail:
            why += " (%s)" % record.detail
        self.out.write("game %d/%d (pair %d) %s vs %s: %s %s, %d moves | %s %d-%d-%d\n" % (
            plan.number, len(self.plans), plan.pair, first, second, result_text(record), why,
            len(record.moves), self.engines[0].name, wins, losses, len(scores) - wins - losses))
        self.out.flush()

    def _log_game(self, record):
        plan = record.plan
        log = self.options.game_log
        first, second = self.engines[plan.first], self.engines[1 - plan.first]
        tags = [("Game", plan.number), ("Pair", plan.pair), ("First", first.name),
                ("Second", second.name), ("Board", self.settings.size),
                ("Rule", self.settings.rule),
                ("TimeControl", "%d/%d %d/%d" % (first.turn_ms, first.match_ms,
                                                 second.turn_ms, second.match_ms)),
                ("Opening", format_opening(plan.opening)), ("OpeningLine", plan.opening_line),
                ("Result", result_text(record)), ("Reason", record.reason)]
        if record.winner is not None:
            tags.append(("Winner", self.engines[record.winner].name))
        if record.detail:
            tags.append(("Detail", record.detail))
        if record.line:
            tags.append(("Five", " ".join("%d,%d" % cell for cell in record.line)))
        for name, value in tags:
            log.write('[%s "%s"]\n' % (name, str(value).replace('"', "'")))
        # Each move with the milliseconds its reply took; opening stones first.
        words = ["%d,%d" % move for move in plan.opening]
        words += ["%d,%d {%.0f}" % (m.x, m.y, m.ms) for m in record.moves]
        line = ""
        for word in words:
            if len(line) + len(word) > 96:
                log.write(line.rstrip() + "\n")
                line = ""
            line += word + " "
        log.write(line + result_text(record) + "\n\n")
        log.flush()
