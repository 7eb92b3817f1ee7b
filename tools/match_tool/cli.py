"""Command line of the match tool: options, checks, the run, the report."""

import argparse
import json
import os
import shlex
import signal
import sys

from .board import MAX_SIZE, MIN_SIZE, rule_error
from .game import EngineConfig, GameSettings
from .openings import OpeningError, default_openings_path, load_openings
from .report import build_summary, format_summary
from .runner import Match, MatchOptions, program_error, schedule

GOMOCUP_MEMORY = 350 * 1024 * 1024  # the Gomocup leagues' limit, in bytes
# Programs that start the brain named by their first argument.
LAUNCHERS = ("python", "wine", "valgrind", "env", "nice")

DESCRIPTION = """\
Plays two Gomocup brains against each other through the brain protocol and
reports the result from engine1's view: W-L-D, score, Elo difference with its
95% interval, the SPRT, losses by reason, the longest replies.

Each opening is played twice with the colours swapped (a game pair: engine1
moves first in the pair's first game, engine2 in the second); the pairs are
the unit of the statistics. Every game starts both brains afresh (or, with
--reuse, sends START again to the running ones), sends START n, INFO
timeout_turn, timeout_match, max_memory, game_type 1 and rule, lays the
opening, then asks for moves: BOARD ... DONE with the stones so far for a
brain's first move (BEGIN when the board is empty), TURN x,y afterwards, each
request after INFO time_left. MESSAGE and DEBUG lines are skipped.

A game ends by a five (under --rule), a full board, --draw-after, or a fault
of the brain to move, which loses: an illegal move (off the board or on a
taken cell), a reply later than its turn limit + --tolerance, a total past its
match limit, a crash (end of its output), a malformed reply, a START answered
by anything but OK, or (with --enforce-memory) memory above --max-memory.

An openings file holds one opening a line: its stones in the order of play,
the first player's first, as absolute protocol coordinates x,y separated by
spaces; '#' starts a comment, '-' alone is the empty opening.
"""

EPILOG = """\
examples:
  python3 tools/match.py --engine1 build/release/pbrain-zelvora-plus \\
      --engine2 build/release/pbrain-zelvora --tc 1000/30000 --concurrency 4 \\
      --games 400 --sprt 0,10 --sprt-stop --pgn games.txt --json summary.json
  python3 tools/match.py --engine1 "wine brains/pbrain-x.exe" --engine2 ./pbrain-y \\
      --board 15 --rule 1 --tc1 5000/120000 --tc2 2000/60000
"""


def _time_control(text):
    """TURN_MS or TURN_MS/MATCH_MS."""
    parts = text.split("/")
    try:
        if len(parts) > 2:
            raise ValueError
        turn = int(parts[0])
        match = int(parts[1]) if len(parts) == 2 else 0
    except ValueError:
        raise argparse.ArgumentTypeError("%r is not TURN_MS/MATCH_MS" % text) from None
    if turn <= 0 or match < 0:
        raise argparse.ArgumentTypeError("%r: the turn limit must be above 0, the match "
                                         "limit 0 (none) or above" % text)
    return turn, match


def _sprt_bounds(text):
    """elo0,elo1[,alpha,beta]."""
    try:
        values = [float(v) for v in text.split(",")]
    except ValueError:
        values = []
    if len(values) == 2:
        values += [0.05, 0.05]
    if len(values) != 4:
        raise argparse.ArgumentTypeError("%r is not elo0,elo1[,alpha,beta]" % text)
    elo0, elo1, alpha, beta = values
    if not elo0 < elo1 or not 0 < alpha < 0.5 or not 0 < beta < 0.5:
        raise argparse.ArgumentTypeError("%r: elo0 must be below elo1, alpha and beta in "
                                         "(0, 0.5)" % text)
    return tuple(values)


def _positive(text):
    value = int(text)
    if value < 1:
        raise argparse.ArgumentTypeError("%r: must be 1 or more" % text)
    return value


def _not_negative(text):
    value = int(text)
    if value < 0:
        raise argparse.ArgumentTypeError("%r: must be 0 or more" % text)
    return value


def parser():
    p = argparse.ArgumentParser(prog="python3 tools/match.py", description=DESCRIPTION,
                                epilog=EPILOG, formatter_class=argparse.RawDescriptionHelpFormatter)
    g = p.add_argument_group("engines")
    g.add_argument("--engine1", required=True, metavar="CMD",
                   help="command line of engine1, split like a shell would (shlex) but never "
                   "run through a shell")
    g.add_argument("--engine2", required=True, metavar="CMD", help="command line of engine2")
    g.add_argument("--name1", metavar="NAME", help="engine1's name in the report (default: its file name)")
    g.add_argument("--name2", metavar="NAME", help="engine2's name in the report")
    g.add_argument("--reuse", action="store_true",
                   help="keep each brain's process from game to game and send START again "
                   "(default: a new process for every game); a brain that lost by a fault "
                   "is started anew")
    g = p.add_argument_group("games")
    g.add_argument("--openings", metavar="FILE",
                   help="openings file (default: tools/openings/openings_N.txt for board N "
                   "when it exists, else the empty board); 'empty' for the empty board alone")
    g.add_argument("--repeat", type=_positive, metavar="K",
                   help="game pairs per opening (default 1, or as many rounds as --games needs)")
    g.add_argument("--games", type=_positive, metavar="N", help="play at most N games")
    g.add_argument("--seed", type=int, default=1,
                   help="seed of the order in which the openings are played (default 1)")
    g.add_argument("--concurrency", type=_positive, default=1, metavar="N",
                   help="games played at the same time (default 1)")
    g.add_argument("--board", type=int, default=20, metavar="N",
                   help="board size, %d to %d (default 20)" % (MIN_SIZE, MAX_SIZE))
    g.add_argument("--rule", type=int, default=0,
                   help="INFO rule: 0 freestyle (five or more wins, the default), 1 exactly "
                   "five, 4 renju (the first player: exactly five, and a forbidden point "
                   "loses), 8 caro (more than five, or exactly five not closed at both ends "
                   "by the opponent)")
    g.add_argument("--draw-after", type=_not_negative, default=0, metavar="N",
                   help="a draw once the board holds N stones, opening included (default 0: "
                   "only a full board draws)")
    g = p.add_argument_group("time and memory")
    g.add_argument("--tc", type=_time_control, default=(1000, 0), metavar="TURN_MS/MATCH_MS",
                   help="both engines' limits per move and per game in ms; match 0 = none "
                   "(default 1000/0)")
    g.add_argument("--tc1", type=_time_control, metavar="TURN_MS/MATCH_MS",
                   help="engine1's limits (default --tc)")
    g.add_argument("--tc2", type=_time_control, metavar="TURN_MS/MATCH_MS",
                   help="engine2's limits (default --tc)")
    g.add_argument("--tolerance", type=_not_negative, default=1000, metavar="MS",
                   help="a reply later than the turn limit + MS loses (default 1000, as "
                   "GomocupJudge)")
    g.add_argument("--match-tolerance", type=_not_negative, default=0, metavar="MS",
                   help="an engine whose total time passes its match limit + MS loses "
                   "(default 0)")
    g.add_argument("--start-timeout", type=float, default=30.0, metavar="S",
                   help="seconds a brain may take to answer START (default 30)")
    g.add_argument("--max-memory", type=_not_negative, default=GOMOCUP_MEMORY, metavar="BYTES",
                   help="sent as INFO max_memory (default %d, the Gomocup limit; 0: none)"
                   % GOMOCUP_MEMORY)
    g.add_argument("--memory-probe", action="store_true",
                   help="sample each brain's unique set size (Private_Clean + Private_Dirty of "
                   "/proc/PID/smaps_rollup, its descendants included) after every move")
    g.add_argument("--enforce-memory", action="store_true",
                   help="a brain above --max-memory loses (reason memory); implies "
                   "--memory-probe")
    g = p.add_argument_group("statistics")
    g.add_argument("--sprt", type=_sprt_bounds, metavar="ELO0,ELO1[,ALPHA,BETA]",
                   help="report the SPRT of H0: Elo = ELO0 against H1: Elo = ELO1 (logistic "
                   "Elo; alpha and beta default 0.05)")
    g.add_argument("--sprt-stop", action="store_true",
                   help="end the match once the SPRT accepts H0 or H1: no game starts, and "
                   "the games in play are cut short and left out")
    g = p.add_argument_group("output")
    g.add_argument("--pgn", "--log", dest="pgn", metavar="FILE",
                   help="write each game (tags, moves with the ms of each reply, result, "
                   "reason) to FILE")
    g.add_argument("--log-messages", metavar="FILE",
                   help="write the brains' MESSAGE and DEBUG lines to FILE")
    g.add_argument("--stderr", metavar="FILE",
                   help="append the brains' standard error to FILE (default: discarded)")
    g.add_argument("--json", metavar="FILE", help="write the summary as JSON to FILE")
    g.add_argument("--fail-on-fault", action="store_true",
                   help="exit with 1 when any game ended by a fault (illegal move, time, "
                   "crash, malformed reply, refused board, memory)")
    g = p.add_argument_group("cluster (Dask's distributed, see the README, 'Matches on many machines')")
    g.add_argument("--cluster", action="store_true",
                   help="play each game pair as a task on a Dask cluster: a local one of "
                   "--concurrency worker processes, or the running one of --scheduler; the "
                   "brains' files must be at the same path on every worker")
    g.add_argument("--scheduler", metavar="tcp://HOST:PORT",
                   help="the running cluster's scheduler (implies --cluster)")
    return p


def _engine_argv(p, text, option):
    try:
        argv = shlex.split(text)
    except ValueError as error:
        p.error("%s: %s" % (option, error))
    if not argv:
        p.error("%s is empty" % option)
    error = program_error(argv)
    if error:
        p.error("%s: %s" % (option, error))
    return argv


def _interrupt(signum, frame):
    raise KeyboardInterrupt


def default_name(argv):
    """The brain's file name; past a launcher (python3, wine, ...) the name
    of the first argument that is not an option."""
    name = os.path.basename(argv[0])
    if name.startswith(LAUNCHERS):
        for word in argv[1:]:
            if not word.startswith("-"):
                return os.path.basename(word)
    return name


def main(argv=None):
    p = parser()
    args = p.parse_args(argv)
    if not MIN_SIZE <= args.board <= MAX_SIZE:
        p.error("--board must be %d to %d" % (MIN_SIZE, MAX_SIZE))
    error = rule_error(args.rule)
    if error:
        p.error(error)
    if args.sprt_stop and not args.sprt:
        p.error("--sprt-stop needs --sprt")

    argvs = [_engine_argv(p, args.engine1, "--engine1"), _engine_argv(p, args.engine2, "--engine2")]
    names = [args.name1 or default_name(argvs[0]), args.name2 or default_name(argvs[1])]
    if names[0] == names[1]:
        names = [names[0] + "#1", names[1] + "#2"]
    limits = [args.tc1 or args.tc, args.tc2 or args.tc]
    engines = [EngineConfig(names[i], argvs[i], *limits[i]) for i in (0, 1)]
    settings = GameSettings(size=args.board, rule=args.rule, max_memory=args.max_memory,
                            tolerance_ms=args.tolerance, match_tolerance_ms=args.match_tolerance,
                            draw_after=args.draw_after, start_timeout_s=args.start_timeout,
                            memory_probe=args.memory_probe or args.enforce_memory,
                            enforce_memory=args.enforce_memory)

    path = args.openings if args.openings is not None else default_openings_path(args.board)
    if path is None or path == "empty":
        openings = [(0, [])]
        path = "empty"
    else:
        try:
            openings = load_openings(path, args.board, args.rule)
        except (OSError, OpeningError) as error:
            p.error(str(error))
    repeat = args.repeat
    if repeat is None:
        repeat = 1 if args.games is None else -(-args.games // (2 * len(openings)))
    plans = schedule(openings, repeat, args.games, args.seed)

    cluster = args.cluster or args.scheduler is not None
    if cluster:
        # Imported here: the local mode needs the standard library alone.
        from .cluster import (ClusterMatch, ClusterUnavailable, require_distributed,
                              version_mismatches)
        try:
            require_distributed()
        except ClusterUnavailable as error:
            print("error: %s" % error, file=sys.stderr)
            return 2
        for line in version_mismatches():
            print("warning: %s" % line, file=sys.stderr)

    files = []

    def open_output(name, mode="w"):
        if name is None:
            return None
        f = open(name, mode, encoding="utf-8")
        files.append(f)
        return f

    options = MatchOptions(concurrency=args.concurrency, reuse=args.reuse, sprt=args.sprt,
                           sprt_stop=args.sprt_stop, game_log=open_output(args.pgn),
                           message_log=open_output(args.log_messages),
                           stderr=open_output(args.stderr, "a"))
    if cluster:
        match = ClusterMatch(engines, settings, plans, options, scheduler=args.scheduler,
                             workers=args.concurrency)
        where = "on %s" % match.where()
    else:
        match = Match(engines, settings, plans, options)
        where = "concurrency %d" % args.concurrency
    print("%s vs %s: %d games (openings: %d from %s, %d game pair(s) each), board %d, rule %d, "
          "tc %d/%d vs %d/%d ms, %s%s" % (
              names[0], names[1], len(plans), len(openings), path, repeat, args.board,
              args.rule, limits[0][0], limits[0][1], limits[1][0], limits[1][1], where,
              ", reuse" if args.reuse else ""), flush=True)
    # SIGTERM as Ctrl-C: the brains are killed and the games so far reported.
    signal.signal(signal.SIGTERM, _interrupt)
    records = match.run()
    info = {"openings": path, "openings_count": len(openings), "repeat": repeat,
            "seed": args.seed, "scheduled": len(plans), "concurrency": args.concurrency,
            "reuse": args.reuse, "sprt_bounds": args.sprt, "stop_note": match.stop_note,
            "cluster": match.where() if cluster else None}
    summary = build_summary(records, engines, settings, info)
    print(format_summary(summary), end="", flush=True)
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(summary, f, indent=1)
            f.write("\n")
    for f in files:
        f.close()
    if match.fatal:
        print("error: %s" % match.fatal, file=sys.stderr)
        return 1
    if args.fail_on_fault and any(r.faulty(0) or r.faulty(1) for r in records):
        print("games ended by a fault (--fail-on-fault)", file=sys.stderr)
        return 1
    return 130 if match.interrupted else 0
