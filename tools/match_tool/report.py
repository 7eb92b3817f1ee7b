"""The match's summary: results from engine1's view, Elo with its interval,
the SPRT, losses by reason, the longest replies and the memory peaks; as
text and as a dictionary for the JSON file."""

import math

from . import stats
from .board import RULE_NAMES
from .game import FIVE
from .openings import format_opening


def pair_scores(records):
    """Engine1's score summed over both games of each complete pair."""
    games = {}
    for record in records:
        games.setdefault(record.plan.pair, []).append(record.score())
    return [sum(scores) for scores in games.values() if len(scores) == 2]


def elo_estimate(records):
    """From the game pairs (pentanomial) when there is a complete one, else
    from the games (trinomial)."""
    pairs = pair_scores(records)
    if pairs:
        return stats.estimate(stats.pentanomial_counts(pairs), stats.PENTANOMIAL_VALUES,
                              "pentanomial")
    return stats.estimate(stats.trinomial_counts([r.score() for r in records]),
                          stats.TRINOMIAL_VALUES, "trinomial")


def sprt_of(records, bounds):
    """The SPRT for bounds (elo0, elo1, alpha, beta), on the same model as
    the Elo estimate."""
    pairs = pair_scores(records)
    if pairs:
        counts, values = stats.pentanomial_counts(pairs), stats.PENTANOMIAL_VALUES
    else:
        counts = stats.trinomial_counts([r.score() for r in records])
        values = stats.TRINOMIAL_VALUES
    return stats.sprt(counts, values, *bounds)


def _number(value):
    """A float for the JSON file: infinite values as the strings "inf" and
    "-inf" (an Elo difference at a score of 0 or 1)."""
    if math.isfinite(value):
        return value
    return "inf" if value > 0 else "-inf"


def _estimate_dict(estimate):
    if estimate is None:
        return None
    return {"model": estimate.model, "units": estimate.units, "score": estimate.score,
            "elo": _number(estimate.elo), "elo_low": _number(estimate.elo_low),
            "elo_high": _number(estimate.elo_high), "los": estimate.los}


def build_summary(records, engines, settings, match_info):
    """Everything the text report and the JSON file say. `match_info` holds
    the schedule's facts (openings file, seed, scheduled games, ...)."""
    scores = [r.score() for r in records]
    wins, losses, draws = stats.trinomial_counts(scores)
    names = [engine.name for engine in engines]
    pairs = pair_scores(records)
    trinomial = stats.estimate([wins, losses, draws], stats.TRINOMIAL_VALUES, "trinomial")
    pentanomial = (stats.estimate(stats.pentanomial_counts(pairs), stats.PENTANOMIAL_VALUES,
                                  "pentanomial") if pairs else None)
    reasons = {"losses": {name: {} for name in names}, "draws": {}}
    first_player = {"wins": 0, "losses": 0, "draws": 0}
    longest = [None, None]
    memory = [None, None]
    killed = [0, 0]
    for record in records:
        if record.winner is None:
            reasons["draws"][record.reason] = reasons["draws"].get(record.reason, 0) + 1
            first_player["draws"] += 1
        else:
            counts = reasons["losses"][names[1 - record.winner]]
            counts[record.reason] = counts.get(record.reason, 0) + 1
            first_player["wins" if record.winner == record.plan.first else "losses"] += 1
        for e in (0, 1):
            reply = record.longest[e]
            if reply and (longest[e] is None or reply.fraction > longest[e]["fraction"]):
                longest[e] = {"ms": reply.ms, "fraction": reply.fraction,
                              "game": record.plan.number, "stone": reply.move}
            peak = record.memory_peak[e]
            if peak is not None and (memory[e] is None or peak > memory[e]):
                memory[e] = peak
            killed[e] += record.killed[e]
    summary = {
        "engines": [{"name": e.name, "command": e.argv, "turn_ms": e.turn_ms,
                     "match_ms": e.match_ms} for e in engines],
        "settings": {"board": settings.size, "rule": settings.rule,
                     "rule_name": RULE_NAMES[settings.rule], "max_memory": settings.max_memory,
                     "tolerance_ms": settings.tolerance_ms,
                     "match_tolerance_ms": settings.match_tolerance_ms,
                     "draw_after": settings.draw_after, "memory_probe": settings.memory_probe,
                     "enforce_memory": settings.enforce_memory},
        "match": match_info,
        "games": len(records), "wins": wins, "losses": losses, "draws": draws,
        "score": trinomial.score if trinomial else None,
        "first_player": first_player,
        "elo": _estimate_dict(pentanomial or trinomial),
        "trinomial": _estimate_dict(trinomial),
        "pentanomial": dict(_estimate_dict(pentanomial),
                            counts=stats.pentanomial_counts(pairs)) if pentanomial else None,
        "unpaired_games": len(records) - 2 * len(pairs),
        "sprt": None,
        "reasons": reasons,
        "longest_reply": [dict(reply, engine=names[e]) if reply else None
                          for e, reply in enumerate(longest)],
        "memory_peak": [{"engine": names[e], "bytes": memory[e],
                         "over_limit": bool(settings.max_memory and memory[e] is not None
                                            and memory[e] > settings.max_memory)}
                        for e in (0, 1)] if settings.memory_probe else None,
        "killed_after_end": killed,
        "game_list": [_game_dict(r, names) for r in records],
    }
    bounds = match_info.get("sprt_bounds")
    if bounds:
        test = sprt_of(records, bounds)
        summary["sprt"] = {"elo0": test.elo0, "elo1": test.elo1, "alpha": test.alpha,
                           "beta": test.beta, "llr": test.llr, "lower": test.lower,
                           "upper": test.upper, "verdict": test.verdict,
                           "model": "pentanomial" if pairs else "trinomial"}
    return summary


def _game_dict(record, names):
    plan = record.plan
    return {"number": plan.number, "pair": plan.pair, "first": names[plan.first],
            "opening_line": plan.opening_line, "opening": format_opening(plan.opening),
            "score": record.score(),
            "winner": names[record.winner] if record.winner is not None else None,
            "reason": record.reason, "detail": record.detail,
            "moves": " ".join("%d,%d" % (m.x, m.y) for m in record.moves),
            "five": " ".join("%d,%d" % cell for cell in record.line) if record.line else None,
            "total_ms": [round(t, 1) for t in record.total_ms]}


def format_summary(summary):
    names = [e["name"] for e in summary["engines"]]
    lines = []
    match = summary["match"]
    lines.append("Games: %d of %d scheduled%s" % (
        summary["games"], match["scheduled"],
        " (%s)" % match["stop_note"] if match.get("stop_note") else ""))
    if summary["games"] == 0:
        return "\n".join(lines) + "\n"
    lines.append("Score of %s vs %s: %d - %d - %d  [%.3f]" % (
        names[0], names[1], summary["wins"], summary["losses"], summary["draws"],
        summary["score"]))
    fp = summary["first_player"]
    lines.append("First player: %d wins, %d losses, %d draws" % (fp["wins"], fp["losses"],
                                                                 fp["draws"]))
    elo = summary["elo"]
    if elo["model"] == "pentanomial":
        basis = "%d game pairs, pentanomial %s" % (
            elo["units"], "-".join(str(c) for c in summary["pentanomial"]["counts"]))
        if summary["unpaired_games"]:
            basis += "; %d unpaired games left out" % summary["unpaired_games"]
    else:
        basis = "%d games, trinomial (no complete game pair)" % elo["units"]
    value, low, high = float(elo["elo"]), float(elo["elo_low"]), float(elo["elo_high"])
    spread = " +- %.1f" % ((high - low) / 2) if math.isfinite(low) and math.isfinite(high) else ""
    lines.append("Elo difference: %+.1f%s (95%%: %+.1f .. %+.1f), from %s; LOS %.1f%%" % (
        value, spread, low, high, basis, 100 * elo["los"]))
    test = summary["sprt"]
    if test:
        lines.append("SPRT elo0 %g, elo1 %g (alpha %g, beta %g), %s: LLR %.2f, bounds %.2f .. "
                     "%.2f: %s" % (test["elo0"], test["elo1"], test["alpha"], test["beta"],
                                   test["model"], test["llr"], test["lower"], test["upper"],
                                   {"H0": "H0 accepted", "H1": "H1 accepted",
                                    "continue": "continue"}[test["verdict"]]))
    lines.append("Losses by reason:")
    for name in names:
        counts = summary["reasons"]["losses"][name]
        text = ", ".join("%s %d" % (reason, n) for reason, n in
                         sorted(counts.items(), key=lambda item: (item[0] != FIVE, item[0])))
        lines.append("  %s: %s" % (name, text or "none"))
    if summary["reasons"]["draws"]:
        lines.append("Draws by reason: %s" % ", ".join(
            "%s %d" % item for item in sorted(summary["reasons"]["draws"].items())))
    lines.append("Longest reply:")
    for e, reply in enumerate(summary["longest_reply"]):
        engine = summary["engines"][e]
        if reply:
            lines.append("  %s: %.0f ms = %.3f of its turn limit %d ms (game %d, stone %d)" % (
                names[e], reply["ms"], reply["fraction"], engine["turn_ms"], reply["game"],
                reply["stone"]))
        else:
            lines.append("  %s: no reply" % names[e])
    if summary["memory_peak"]:
        limit = summary["settings"]["max_memory"]
        lines.append("Memory peak (unique set size):")
        for peak in summary["memory_peak"]:
            if peak["bytes"] is None:
                lines.append("  %s: not measured" % peak["engine"])
            else:
                lines.append("  %s: %.1f MiB%s" % (
                    peak["engine"], peak["bytes"] / 2 ** 20,
                    "" if not limit else " (limit %.1f MiB: %s)" % (
                        limit / 2 ** 20, "OVER" if peak["over_limit"] else "within")))
    if any(summary["killed_after_end"]):
        lines.append("Killed after END (no exit within 1 s): %s" % ", ".join(
            "%s %d" % (names[e], summary["killed_after_end"][e]) for e in (0, 1)))
    return "\n".join(lines) + "\n"
