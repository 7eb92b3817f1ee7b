"""One game between two brains: start-up, the opening, the move requests,
the clocks and the adjudication."""

import math
import re
import time
from dataclasses import dataclass, field
from typing import List, Optional

from .board import FIRST, RENJU, SECOND, Board, other, winning_line
from .brain import BrainGarbage, BrainGone, BrainTimeout, is_complaint
from .renju import forbidden

UNLIMITED_MS = 2147483647  # time_left when there is no match limit
GAME_TYPE_BRAIN = 1  # INFO game_type: the opponent is a brain

# Why a game ended. A win by five and the draws are the game's own end; the
# rest are faults of the losing brain.
FIVE = "five"
FULL_BOARD = "full board"
MOVE_LIMIT = "move limit"
ILLEGAL = "illegal move"
TIME_OUT = "time-out"
MATCH_TIME = "match time"
CRASH = "crash"
MALFORMED = "malformed reply"
REFUSED = "refused board"
MEMORY = "memory"
FORBIDDEN = "forbidden move"  # renju: the first player on a forbidden point
FAULTS = (ILLEGAL, TIME_OUT, MATCH_TIME, CRASH, MALFORMED, REFUSED, MEMORY, FORBIDDEN)

MOVE_REPLY = re.compile(r"^\s*(-?\d+)\s*,\s*(-?\d+)\s*$")


class MatchAbort(Exception):
    """Neither brain can play: a set-up fault, not a game result."""


@dataclass
class EngineConfig:
    name: str
    argv: List[str]
    turn_ms: int
    match_ms: int  # 0: no match limit


@dataclass
class GameSettings:
    size: int = 20
    rule: int = 0
    max_memory: int = 0  # bytes; 0: no limit
    tolerance_ms: int = 1000  # a reply later than turn_ms + this loses
    match_tolerance_ms: int = 0  # a total past match_ms + this loses
    draw_after: int = 0  # stones on the board; 0: none
    start_timeout_s: float = 30.0
    memory_probe: bool = False
    enforce_memory: bool = False


@dataclass
class GamePlan:
    number: int  # from 1
    pair: int  # from 1; games 2k-1 and 2k share opening and swap colours
    opening_line: int  # line of the openings file, 0 for the empty opening
    opening: list
    first: int  # 0: engine1 plays first, 1: engine2


@dataclass
class Move:
    x: int
    y: int
    engine: int
    ms: float


@dataclass
class Reply:
    """The longest reply of an engine in a game."""
    ms: float
    fraction: float  # of its turn limit
    move: int  # stone number on the board, from 1


@dataclass
class GameRecord:
    plan: GamePlan
    moves: List[Move] = field(default_factory=list)
    winner: Optional[int] = None  # engine index, None for a draw
    reason: str = ""
    detail: str = ""
    line: Optional[list] = None  # the winning five's cells
    longest: List[Optional[Reply]] = field(default_factory=lambda: [None, None])
    total_ms: List[float] = field(default_factory=lambda: [0.0, 0.0])
    memory_peak: List[Optional[int]] = field(default_factory=lambda: [None, None])
    killed: List[bool] = field(default_factory=lambda: [False, False])

    def score(self):
        """Engine1's score: 1, 0.5 or 0."""
        return 0.5 if self.winner is None else (1.0 if self.winner == 0 else 0.0)

    def faulty(self, engine):
        """Whether `engine` lost by its own fault (its process is not to be
        trusted with another game)."""
        return self.winner == 1 - engine and self.reason in FAULTS


def _open(brain, engine, settings):
    """Starts the brain when it is not running and sets up a new game; None
    or (reason, detail) of a failure."""
    if not brain.alive():
        brain.stop()
        try:
            brain.start()
        except OSError as error:
            return CRASH, "cannot start %s: %s" % (engine.argv[0], error.strerror)
    try:
        brain.drain()
        brain.send(["START %d" % settings.size])
        reply, _ = brain.read_reply(time.monotonic() + settings.start_timeout_s)
        if reply.strip() != "OK":
            return REFUSED, "answered START %d with %r" % (settings.size, reply)
        brain.send(["INFO timeout_turn %d" % engine.turn_ms,
                    "INFO timeout_match %d" % engine.match_ms,
                    "INFO max_memory %d" % settings.max_memory,
                    "INFO game_type %d" % GAME_TYPE_BRAIN,
                    "INFO rule %d" % settings.rule])
    except BrainTimeout:
        return REFUSED, "no answer to START within %g s" % settings.start_timeout_s
    except BrainGone as error:
        return CRASH, "at START: %s" % error
    except BrainGarbage as error:
        return REFUSED, "answered START with %s" % error
    return None


def _request(board, stones, asked, colour, last):
    """BEGIN on an empty board, BOARD with the stones so far for a brain's
    first move, TURN with the opponent's last move afterwards."""
    if asked:
        return ["TURN %d,%d" % last]
    if board.stones == 0:
        return ["BEGIN"]
    return (["BOARD"] + ["%d,%d,%d" % (x, y, 1 if owner == colour else 2)
                         for x, y, owner in stones] + ["DONE"])


def play_game(plan, engines, settings, brains, chatter=None):
    """Plays the game `plan` with brains[i] for engines[i]; returns the
    GameRecord. `chatter(engine, line)` receives MESSAGE and DEBUG lines, and
    the ERROR and UNKNOWN lines a brain writes before its move.
    The brains are left running; the caller stops them."""
    record = GameRecord(plan)
    board = Board(settings.size)
    stones = []  # (x, y, colour) in the order of play
    for i, (x, y) in enumerate(plan.opening):
        colour = FIRST if i % 2 == 0 else SECOND
        board.place(x, y, colour)
        stones.append((x, y, colour))
    engine_of = {FIRST: plan.first, SECOND: 1 - plan.first}

    failures = {}
    for colour in (FIRST, SECOND):
        failure = _open(brains[engine_of[colour]], engines[engine_of[colour]], settings)
        if failure:
            failures[engine_of[colour]] = failure
    if len(failures) == 2:
        raise MatchAbort("; ".join("%s: %s (%s)" % (engines[e].name, reason, detail)
                                   for e, (reason, detail) in sorted(failures.items())))
    if failures:
        (e, (reason, detail)), = failures.items()
        return _end(record, 1 - e, reason, detail)

    colour = FIRST if len(plan.opening) % 2 == 0 else SECOND
    asked = [False, False]
    last = plan.opening[-1] if plan.opening else None
    while True:
        e = engine_of[colour]
        brain, engine = brains[e], engines[e]
        request = _request(board, stones, asked[e], colour, last)
        asked[e] = True
        used = record.total_ms[e]
        time_left = max(0, engine.match_ms - int(used)) if engine.match_ms else UNLIMITED_MS
        turn_deadline = engine.turn_ms + settings.tolerance_ms
        match_deadline = (engine.match_ms + settings.match_tolerance_ms - used
                          if engine.match_ms else math.inf)
        lost_to_time = TIME_OUT if turn_deadline <= match_deadline else MATCH_TIME
        start = time.monotonic()
        try:
            brain.send(["INFO time_left %d" % time_left] + request)
            while True:
                reply, at = brain.read_reply(start + min(turn_deadline, match_deadline) / 1000.0,
                                             chatter and (lambda line: chatter(e, line)))
                if not is_complaint(reply):
                    break
                # Logged with the chatter; the move is still to come.
                if chatter:
                    chatter(e, reply)
        except BrainTimeout:
            return _end(record, 1 - e, lost_to_time, "no reply to %s within %.0f ms" % (
                request[0], min(turn_deadline, match_deadline)))
        except BrainGone as error:
            return _end(record, 1 - e, CRASH, "at %s: %s" % (request[0], error))
        except BrainGarbage as error:
            return _end(record, 1 - e, MALFORMED, str(error))
        ms = (at - start) * 1000.0
        record.total_ms[e] += ms
        longest = record.longest[e]
        if longest is None or ms > longest.ms:
            record.longest[e] = Reply(ms, ms / engine.turn_ms, board.stones + 1)
        if ms > turn_deadline:
            return _end(record, 1 - e, TIME_OUT, "replied after %.0f ms (limit %d + %d)" % (
                ms, engine.turn_ms, settings.tolerance_ms))
        if engine.match_ms and record.total_ms[e] > engine.match_ms + settings.match_tolerance_ms:
            return _end(record, 1 - e, MATCH_TIME, "%.0f ms in all (limit %d + %d)" % (
                record.total_ms[e], engine.match_ms, settings.match_tolerance_ms))

        match = MOVE_REPLY.match(reply)
        if not match:
            return _end(record, 1 - e, MALFORMED, "replied %r" % reply[:200])
        x, y = int(match.group(1)), int(match.group(2))
        if not board.inside(x, y):
            return _end(record, 1 - e, ILLEGAL, "%d,%d is off the board" % (x, y))
        if board.at(x, y) != 0:
            return _end(record, 1 - e, ILLEGAL, "%d,%d is taken" % (x, y))
        if settings.rule & RENJU and colour == FIRST:
            reason = forbidden(board, x, y)
            if reason:
                return _end(record, 1 - e, FORBIDDEN, "%d,%d is forbidden: %s" % (x, y, reason))
        board.place(x, y, colour)
        stones.append((x, y, colour))
        record.moves.append(Move(x, y, e, ms))
        last = (x, y)

        if settings.memory_probe:
            over = _probe_memory(record, brains, settings, order=(e, 1 - e))
            if over is not None:
                return _end(record, 1 - over, MEMORY, "%d bytes in use, limit %d" % (
                    record.memory_peak[over], settings.max_memory))
        line = winning_line(board, x, y, settings.rule)
        if line:
            record.line = line
            return _end(record, e, FIVE, "")
        if board.full():
            return _end(record, None, FULL_BOARD, "")
        if settings.draw_after and board.stones >= settings.draw_after:
            return _end(record, None, MOVE_LIMIT, "%d stones" % board.stones)
        colour = other(colour)


def _probe_memory(record, brains, settings, order):
    """Samples both brains; the engine over max_memory when that loses."""
    for e in order:
        size = brains[e].unique_set_size()
        if size is None:
            continue
        peak = record.memory_peak[e]
        record.memory_peak[e] = size if peak is None else max(peak, size)
        if settings.enforce_memory and settings.max_memory and size > settings.max_memory:
            return e
    return None


def _end(record, winner, reason, detail):
    record.winner = winner
    record.reason = reason
    record.detail = detail
    return record
