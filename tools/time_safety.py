#!/usr/bin/env python3
"""Time safety of the engine, measured through the real binary over a pipe.

Plays positions and whole games against a simple scripted opponent under
several turn limits and reports, for each limit, the longest reply to a move
request as a fraction of timeout_turn (the manager's view: from the moment
the request is written to the moment the whole reply line has arrived). Then
plays one whole game under a turn limit of 30 s and a match limit of 180 s and
reports the engine's total thinking time against the match limit.

    python3 tools/time_safety.py build/release/pbrain-zelvora [SESSION ...]
        [--limits 100,1000,5000] [--games 3] [--random-positions 30]
        [--match-game | --no-match-game] [--self-play] [--match-probe SESSION]
        [--no-time-left]

Besides the sessions it plays --random-positions BOARD blocks of 10 to 60
stones scattered over the middle of the board (no five among them, fixed
seed): such crowded positions give the longest searches, so they show whether
the clock checks stop a search in time.

A SESSION file holds protocol lines that set up a position (for instance a
BOARD block ending in DONE, as in bench/positions/); each is played after
START and the INFO lines of every limit, and its move requests are timed.
Every reply is checked: a move must name an empty cell of the board. Exits 1
when a reply is late (0.9 of timeout_turn or more), malformed or illegal, or
when the engine dies or stops answering.
"""

import argparse
import os
import random
import select
import subprocess
import sys
import time

SIZE = 20
LATE_FRACTION = 0.9
STEPS = ((1, 0), (0, 1), (1, 1), (1, -1))


class EngineError(Exception):
    pass


class Engine:
    """The brain as a child process, spoken to line by line."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        bufsize=0)
        self.pending = b""

    def send(self, line):
        self.process.stdin.write(line.encode() + b"\r\n")

    def reply(self, deadline_s):
        """The next reply line and the seconds it took from the request.
        MESSAGE and DEBUG lines before it are read past, as managers do."""
        start = time.monotonic()
        while True:
            while b"\r\n" not in self.pending:
                left = deadline_s - (time.monotonic() - start)
                if left <= 0:
                    raise EngineError("no reply within %.1f s" % deadline_s)
                ready, _, _ = select.select([self.process.stdout], [], [], left)
                if ready:
                    chunk = os.read(self.process.stdout.fileno(), 4096)
                    if not chunk:
                        raise EngineError("the engine closed its output (exit code %s)"
                                          % self.process.poll())
                    self.pending += chunk
            line, self.pending = self.pending.split(b"\r\n", 1)
            text = line.decode(errors="replace")
            if not text.startswith(("MESSAGE ", "DEBUG ")):
                return text, time.monotonic() - start

    def request(self, line, deadline_s):
        self.send(line)
        return self.reply(deadline_s)

    def close(self):
        try:
            self.send("END")
            self.process.stdin.close()
            code = self.process.wait(timeout=10)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.process.kill()
            raise EngineError("the engine did not end on END")
        if code != 0:
            raise EngineError("exit code %d after END" % code)


class Game:
    """The tool's own record of the board: 0 empty, 1 engine, 2 opponent."""

    def __init__(self):
        self.cells = [[0] * SIZE for _ in range(SIZE)]

    def empty(self):
        return [(x, y) for x in range(SIZE) for y in range(SIZE) if self.cells[x][y] == 0]

    def run(self, x, y, dx, dy, who):
        n = 0
        x += dx
        y += dy
        while 0 <= x < SIZE and 0 <= y < SIZE and self.cells[x][y] == who:
            n += 1
            x += dx
            y += dy
        return n, 0 <= x < SIZE and 0 <= y < SIZE and self.cells[x][y] == 0

    def makes_five(self, x, y, who):
        return any(1 + self.run(x, y, dx, dy, who)[0] + self.run(x, y, -dx, -dy, who)[0] >= 5
                   for dx, dy in STEPS)

    def line_value(self, x, y, who):
        value = 0
        for dx, dy in STEPS:
            a, open_a = self.run(x, y, dx, dy, who)
            b, open_b = self.run(x, y, -dx, -dy, who)
            length = min(a + b + 1, 5)
            value += (10 ** length) * (1 + open_a + open_b) if open_a or open_b or length == 5 else 0
        return value

    def near_stones(self, x, y):
        return any(0 <= x + i < SIZE and 0 <= y + j < SIZE and self.cells[x + i][y + j] != 0
                   for i in range(-2, 3) for j in range(-2, 3))


def opponent_move(game, rng):
    """Wins when it can, blocks a five, else extends its lines and blocks the
    engine's, with a little noise so that games differ."""
    cells = [c for c in game.empty() if game.near_stones(*c)] or game.empty()
    for who in (2, 1):
        for x, y in cells:
            if game.makes_five(x, y, who):
                return x, y
    return max(cells, key=lambda c: game.line_value(c[0], c[1], 2)
               + 0.9 * game.line_value(c[0], c[1], 1) + rng.random())


def parse_move(text, game):
    parts = text.split(",")
    if len(parts) != 2 or not all(p.isdigit() for p in parts):
        raise EngineError("malformed move reply %r" % text)
    x, y = int(parts[0]), int(parts[1])
    if not (0 <= x < SIZE and 0 <= y < SIZE) or game.cells[x][y] != 0:
        raise EngineError("illegal move %r" % text)
    return x, y


class Limit:
    """The longest reply seen under one turn limit, and where it was. The reply
    to the first TURN after BEGIN is kept apart: the engine pauses 100 ms after
    answering BEGIN before it reads on, so an opponent that answers at once
    finds that pause added to the engine's next reply."""

    def __init__(self, turn_ms):
        self.turn_ms = turn_ms
        self.replies = 0
        self.longest_s = 0.0
        self.where = ""
        self.after_begin = None

    def note(self, seconds, where):
        self.replies += 1
        if seconds > self.longest_s:
            self.longest_s = seconds
            self.where = where

    def note_after_begin(self, seconds, where):
        if self.after_begin is None:
            self.after_begin = Limit(self.turn_ms)
        self.after_begin.note(seconds, where)

    def fraction(self):
        return self.longest_s * 1000.0 / self.turn_ms

    def report(self):
        late = self.fraction() >= LATE_FRACTION
        text = ("timeout_turn %5d ms: %4d replies, longest %7.1f ms = %.3f of the limit (%s)%s"
                % (self.turn_ms, self.replies, self.longest_s * 1000, self.fraction(), self.where,
                   "  LATE" if late else ""))
        if self.after_begin:
            b = self.after_begin
            text += ("\n  first replies after BEGIN: %d, longest %.1f ms = %.3f of the limit (%s)"
                     % (b.replies, b.longest_s * 1000, b.fraction(), b.where))
        return text, late


def deadline(turn_ms):
    return 3.0 * turn_ms / 1000.0 + 10.0


def set_up(engine, turn_ms, match_ms):
    ok, _ = engine.request("START 20", 10.0)
    if ok != "OK":
        raise EngineError("START answered %r" % ok)
    engine.send("INFO timeout_turn %d" % turn_ms)
    engine.send("INFO timeout_match %d" % match_ms)


def read_session(path):
    """A session file's lines without the START, INFO and END lines, which the
    tool sends itself."""
    with open(path, newline="") as f:
        return [l for l in f.read().splitlines() if l and l[:4] not in ("STAR", "INFO", "END")]


def random_position(rng):
    """A BOARD block of scattered stones, alternating colours, without a five."""
    game = Game()
    lines = ["BOARD"]
    who = 2
    stones = rng.randrange(10, 61)
    while stones > 0:
        x, y = rng.randrange(3, 17), rng.randrange(3, 17)
        if game.cells[x][y] == 0 and not game.makes_five(x, y, who):
            game.cells[x][y] = who
            lines.append("%d,%d,%d" % (x, y, 1 if who == 1 else 2))
            who = 3 - who
            stones -= 1
    return lines + ["DONE"]


def play_session(engine_path, path, lines, turn_ms, limit):
    """Plays one session; times and checks every move request in it. Returns
    the longest reply in seconds."""
    longest = 0.0
    engine = Engine(engine_path)
    game = Game()
    set_up(engine, turn_ms, 0)
    board_mode = False
    for number, line in enumerate(lines, 1):
        key = line[:4]
        if key == "BOAR":
            board_mode = True
        elif key in ("TURN", "DONE"):
            board_mode = board_mode and key == "TURN"
            if key == "TURN":
                x, y = (int(v) for v in line.split()[1].split(","))
                game.cells[x][y] = 2
            reply, seconds = engine.request(line, deadline(turn_ms))
            x, y = parse_move(reply, game)
            game.cells[x][y] = 1
            limit.note(seconds, "%s line %d" % (path, number))
            longest = max(longest, seconds)
            continue
        elif board_mode and key not in ("STAR", "BEGI", "INFO", "END", "ABOU"):
            fields = line.split(",")
            if len(fields) == 3 and fields[2].strip() in ("1", "2"):
                game.cells[int(fields[0])][int(fields[1])] = 1 if fields[2].strip() == "1" else 2
        engine.send(line)
    engine.close()
    return longest


def play_game(engine_path, turn_ms, match_ms, seed, limit, log=None, start=None,
              rival_path=None):
    """One whole game to a five or a full board, from the empty board or from
    the BOARD block `start`, against the scripted opponent or against a second
    engine process (`rival_path`, under the same limits); returns the engine's
    total thinking time in seconds, the number of its moves and the requests
    sent."""
    rng = random.Random(seed)
    engine = Engine(engine_path)
    game = Game()
    set_up(engine, turn_ms, match_ms)
    rival = None
    if rival_path:
        rival = Engine(rival_path)
        set_up(rival, turn_ms, match_ms)
    sent = []
    total_s = 0.0
    engine_moves = 0
    if start:
        for line in start[:-1]:
            engine.send(line)
            if line != "BOARD":
                x, y, owner = (int(v) for v in line.split(","))
                game.cells[x][y] = owner
        request = start[-1]
    elif seed % 2 == 0:
        request = "BEGIN"
    else:
        if rival:
            x, y = parse_move(rival.request("BEGIN", deadline(turn_ms))[0], game)
        else:
            x, y = rng.randrange(6, 14), rng.randrange(6, 14)
        game.cells[x][y] = 2
        request = "TURN %d,%d" % (x, y)
    while True:
        sent.append(request)
        reply, seconds = engine.request(request, deadline(turn_ms))
        x, y = parse_move(reply, game)
        game.cells[x][y] = 1
        total_s += seconds
        engine_moves += 1
        if engine_moves == 2 and sent[0] == "BEGIN":
            limit.note_after_begin(seconds, "game %d move 2" % seed)
        else:
            limit.note(seconds, "game %d move %d" % (seed, engine_moves))
        if log:
            log("  move %d: %s in %.0f ms (total %.1f s)" % (engine_moves, reply,
                                                         seconds * 1000, total_s))
        if game.makes_five(x, y, 1) or not game.empty():
            break
        if rival:
            x, y = parse_move(rival.request("TURN %d,%d" % (x, y), deadline(turn_ms))[0], game)
        else:
            x, y = opponent_move(game, rng)
        game.cells[x][y] = 2
        if game.makes_five(x, y, 2) or not game.empty():
            break
        request = "TURN %d,%d" % (x, y)
    engine.close()
    if rival:
        rival.close()
    return total_s, engine_moves, sent


def play_match_game(engine_path, name, start, rival_path=None):
    turn_ms, match_ms = 30000, 180000
    limit = Limit(turn_ms)
    print("whole game from %s%s at timeout_turn %d, timeout_match %d:"
          % (name, " against a second engine" if rival_path else "", turn_ms, match_ms),
          flush=True)
    total_s, moves, _ = play_game(engine_path, turn_ms, match_ms, 1, limit,
                                  log=lambda text: print(text, flush=True), start=start,
                                  rival_path=rival_path)
    late = limit.fraction() >= LATE_FRACTION
    print("  %d engine moves, longest reply %.1f ms = %.3f of timeout_turn%s"
          % (moves, limit.longest_s * 1000, limit.fraction(), "  LATE" if late else ""))
    print("  engine time %.1f s = %.3f of timeout_match%s"
          % (total_s, total_s * 1000 / match_ms,
             "  OVER THE MATCH LIMIT" if total_s * 1000 > match_ms else ""), flush=True)
    return late


def match_probe(engine_path, path, lines, send_time_left=True):
    """Plays one session again and again in one engine process, as the moves
    of one match under timeout_turn 30000 and timeout_match 180000, until the
    engine's total passes the match limit or ten replies are in. A position
    whose search runs into the per-move cut shows whether anything but the
    per-move rule bounds the match. As a manager does, the tool tells the
    engine the match time it has left (INFO time_left) before every reply,
    and notes any reply that took longer than that; with send_time_left off
    only the per-move rule is left. Returns True when a reply overran."""
    turn_ms, match_ms = 30000, 180000
    print("the moves of %s, repeated in one match at timeout_turn %d, timeout_match %d%s:"
          % (path, turn_ms, match_ms, ", time_left before each reply" if send_time_left else ""),
          flush=True)
    engine = Engine(engine_path)
    set_up(engine, turn_ms, match_ms)
    total_s = 0.0
    replies = 0
    overran = False
    while total_s * 1000 <= match_ms and replies < 10:
        engine.request("START 20", 10.0)
        for line in lines:
            if line[:4] in ("TURN", "DONE"):
                left_ms = match_ms - int(total_s * 1000)
                if send_time_left:
                    engine.send("INFO time_left %d" % left_ms)
                _, seconds = engine.request(line, deadline(turn_ms))
                total_s += seconds
                replies += 1
                late = seconds * 1000 > left_ms
                overran = overran or late
                print("  reply %d in %.1f s of %.1f s left, total %.1f s = %.3f of timeout_match%s"
                      % (replies, seconds, left_ms / 1000, total_s, total_s * 1000 / match_ms,
                         "  LONGER THAN THE TIME LEFT" if late else ""), flush=True)
                if total_s * 1000 > match_ms:
                    break
            else:
                engine.send(line)
    engine.close()
    print("  %s" % ("OVER THE MATCH LIMIT" if total_s * 1000 > match_ms else "within the match limit"))
    return overran or total_s * 1000 > match_ms


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("engine")
    parser.add_argument("sessions", nargs="*")
    parser.add_argument("--limits", default="100,1000,5000")
    parser.add_argument("--games", type=int, default=3, help="whole games per turn limit")
    parser.add_argument("--random-positions", type=int, default=30)
    parser.add_argument("--match-game", dest="match_game", action="store_true", default=True)
    parser.add_argument("--no-match-game", dest="match_game", action="store_false")
    parser.add_argument("--match-probe", metavar="SESSION",
                        help="repeat this session's moves in one match until past timeout_match")
    parser.add_argument("--no-time-left", action="store_true",
                        help="the match probe sends no INFO time_left (only the per-move rule)")
    parser.add_argument("--self-play", action="store_true",
                        help="also play a match game against a second engine process")
    parser.add_argument("--save-game", help="write the requests of the first game to this file")
    args = parser.parse_args()

    sessions = [(path, read_session(path)) for path in args.sessions]
    rng = random.Random(6)
    for number in range(args.random_positions):
        sessions.append(("random position %d" % (number + 1), random_position(rng)))

    failed = False
    limits = [Limit(int(v)) for v in args.limits.split(",")]
    slowest = None  # the random position with the longest search at the last limit
    try:
        for limit in limits:
            longest = 0.0
            for path, lines in sessions:
                seconds = play_session(args.engine, path, lines, limit.turn_ms, limit)
                if path.startswith("random") and seconds >= longest:
                    longest, slowest = seconds, (path, lines)
            for seed in range(args.games):
                _, _, sent = play_game(args.engine, limit.turn_ms, 0, seed, limit)
                if args.save_game and seed == 0 and limit is limits[0]:
                    with open(args.save_game, "w", newline="") as f:
                        f.write("".join(line + "\r\n" for line in sent))
            text, late = limit.report()
            failed = failed or late
            print(text, flush=True)

        if args.match_game:
            # From the empty board, then from the crowded position that took
            # longest, where the searches are long enough to test the match limit.
            starts = [("the empty board", None)]
            if slowest:
                starts.append(slowest)
            for name, start in starts:
                failed = play_match_game(args.engine, name, start) or failed
            if args.self_play:
                failed = play_match_game(args.engine, "the empty board", None,
                                         rival_path=args.engine) or failed
        if args.match_probe:
            failed = match_probe(args.engine, args.match_probe, read_session(args.match_probe),
                                 not args.no_time_left) or failed
    except EngineError as error:
        print("engine failure: %s" % error)
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
