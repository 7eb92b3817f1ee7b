"""Elo from match results, its 95% interval, and the sequential probability
ratio test (SPRT), all under the logistic Elo model: a rating difference D
gives the expected score 1 / (1 + 10^(-D / 400)).

Results come in two shapes. Per game (trinomial): wins, losses and draws,
game scores 1, 0 and 1/2. Per game pair (pentanomial): the two games of an
opening with colours swapped, the pair's score 0, 1/2, 1, 3/2 or 2 (counted
in five bins), as the mean game score 0, 1/4, 1/2, 3/4 or 1. The pairs'
variance takes out what the opening adds to both games, so it is the one to
use when the games come in pairs."""

import math
from dataclasses import dataclass

Z95 = 1.959963984540054  # two-sided 95% quantile of the normal distribution
TRINOMIAL_VALUES = (1.0, 0.0, 0.5)  # win, loss, draw
PENTANOMIAL_VALUES = (0.0, 0.25, 0.5, 0.75, 1.0)  # pair score 0 .. 2, per game


def expected_score(elo):
    return 1.0 / (1.0 + 10.0 ** (-elo / 400.0))


def elo_from_score(score):
    """The Elo difference that expects `score`; infinite at 0 and 1."""
    if score <= 0.0:
        return -math.inf
    if score >= 1.0:
        return math.inf
    return -400.0 * math.log10(1.0 / score - 1.0) + 0.0  # + 0.0: no "-0.0" at a score of 1/2


def _mean_variance(counts, values):
    n = float(sum(counts))
    mean = sum(c * v for c, v in zip(counts, values)) / n
    variance = sum(c * (v - mean) ** 2 for c, v in zip(counts, values)) / n
    return n, mean, variance


@dataclass
class Estimate:
    model: str  # "pentanomial" (units: game pairs) or "trinomial" (units: games)
    units: int
    score: float
    elo: float
    elo_low: float
    elo_high: float
    los: float  # likelihood of superiority: P(true Elo > 0)


def estimate(counts, values, model):
    """Score, Elo and its 95% interval from outcome counts; None without any."""
    if sum(counts) == 0:
        return None
    n, mean, variance = _mean_variance(counts, values)
    error = math.sqrt(variance / n)
    if error > 0:
        los = 0.5 * (1.0 + math.erf((mean - 0.5) / error / math.sqrt(2.0)))
    else:
        los = 1.0 if mean > 0.5 else 0.0 if mean < 0.5 else 0.5
    return Estimate(model, int(n), mean, elo_from_score(mean),
                    elo_from_score(mean - Z95 * error), elo_from_score(mean + Z95 * error), los)


@dataclass
class Sprt:
    elo0: float
    elo1: float
    alpha: float
    beta: float
    llr: float
    lower: float
    upper: float
    verdict: str  # "H0", "H1" or "continue"


def sprt_bounds(alpha, beta):
    """Wald's bounds: below the lower one H0 is accepted, above the upper H1."""
    return math.log(beta / (1.0 - alpha)), math.log((1.0 - beta) / alpha)


def sprt(counts, values, elo0, elo1, alpha=0.05, beta=0.05):
    """The generalised SPRT's log-likelihood ratio in its normal
    approximation: with s0, s1 the scores expected at elo0 and elo1, and
    the sample's mean s and variance v over N units,
        LLR = N (s1 - s0) (2 s - s0 - s1) / (2 v).
    While every unit has had the same outcome (all wins, all draws) the
    variance is not measured yet, and the LLR stays 0: a variance near 0
    would let one or two lucky pairs decide the test."""
    lower, upper = sprt_bounds(alpha, beta)
    llr = 0.0
    if sum(1 for c in counts if c > 0) >= 2:
        n, mean, variance = _mean_variance(counts, values)
        s0, s1 = expected_score(elo0), expected_score(elo1)
        llr = n * (s1 - s0) * (2.0 * mean - s0 - s1) / (2.0 * variance)
    verdict = "H1" if llr >= upper else "H0" if llr <= lower else "continue"
    return Sprt(elo0, elo1, alpha, beta, llr, lower, upper, verdict)


def trinomial_counts(scores):
    """[wins, losses, draws] of game scores 1, 0, 0.5."""
    return [sum(1 for s in scores if s == 1.0), sum(1 for s in scores if s == 0.0),
            sum(1 for s in scores if s == 0.5)]


def pentanomial_counts(pair_scores):
    """Five bins of pair scores 0, 0.5, 1, 1.5, 2."""
    counts = [0] * 5
    for s in pair_scores:
        counts[int(round(s * 2))] += 1
    return counts
