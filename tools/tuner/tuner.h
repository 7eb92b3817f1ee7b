// The evaluation tuner's pieces: games read from the match tool's game
// records, positions replayed on Plus's own board and turned into the
// evaluation's features (the cells of each pattern combination, for the
// side to move and for the side that waits), and a logistic (Texel) fit
// of the worths to the games' results, held towards a prior.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "plus/board.h"
#include "plus/eval.h"
#include "plus/rules.h"

namespace tuner {

// One game of a match tool record (`--pgn`): the board, the rule, every
// stone in the order of play (the opening's first) and the first player's
// score.
struct GameRecord {
    int size = 20;
    plus::Rule rule = plus::Rule::Freestyle;
    std::vector<std::pair<int, int>> moves;
    int openingStones = 0;
    double firstScore = 0.5;
    std::string reason;
};

// The rule of the protocol's (and the match tool's) `rule` number.
plus::Rule RuleOfNumber(int number);

// The games in a record, those decided by a five or drawn; games lost by a
// fault (time, an illegal or malformed reply, a crash) say nothing about a
// position and are left out.
std::vector<GameRecord> ReadGames(std::istream& in);

// The parameters, in one vector: for each colour's block the worth of each
// combination to the side to move, then to the side that waits; then the
// tempo for Black to move and for White. Where the colours share their
// tables (every rule but renju, whose Black has its own) both colours read
// Black's block and the first tempo, and White's block stays unused.
constexpr int ComboBlock = plus::PatternComboCount;
constexpr int TempoIndex = 4 * ComboBlock;
constexpr int ParameterCount = TempoIndex + 2;

// Whether the colours have tables of their own under a rule's tables.
bool ColoursSplit(const plus::RuleTables& tables);

// Where a colour's worths of a kind begin, and the tempo of a side to move.
int KindBase(plus::Color c, plus::SumKind kind, bool split);
int TempoOf(plus::Color toMove, bool split);

// The combinations in which the side has no stone of its own in reach of
// the cell (no line above a flex one): the first C(PatF1 + 4, 4) indices.
// They are worth the same to the side to move and to the side that waits,
// so that the empty board's cells, as many as the board is large, give
// neither side an edge; what being to move is worth is the tempo's.
constexpr int BackgroundCombos =
    (plus::PatF1 + 4) * (plus::PatF1 + 3) * (plus::PatF1 + 2) * (plus::PatF1 + 1) / 24;
static_assert(BackgroundCombos == 15);

// The parameter of a colour's worth of a combination as `kind`: the
// background combinations' waiting worth is their worth to move.
int ParameterOf(plus::Color c, plus::SumKind kind, int combo, bool split);

// A feature and how often it counts, signed: the side to move's cells add,
// the waiting side's cells subtract.
struct Term {
    uint16_t feature;
    int16_t count;
};

// A position: its features and the side to move's score in the game.
struct Sample {
    std::vector<Term> terms;
    float result = 0.5f;
};

// The features of a position: for each empty cell the combination of its
// four patterns for the side to move (+1) and for the other side (-1), and
// the side to move's tempo (+1) Read under the board's tables.
Sample FeaturesOf(const plus::Board& board, bool split);

// A position the evaluation is asked about: no five to be made by either
// side and no flex four for the side to move, which the search settles
// before it evaluates.
bool Quiet(const plus::Board& board);

// The quiet positions of a game after its opening, each with the side to
// move's result, replayed under the tables of the game's rule.
std::vector<Sample> SamplesOf(const GameRecord& game, bool split);

std::vector<double> ToVector(const plus::EvalWeights& black, const plus::EvalWeights& white);

// Where a fit starts and what it is held towards: the hand-set worths, or
// the ones the engine plays with now (its fitted data file), so that a fit
// on fewer games keeps what the games of the earlier fits taught.
enum class Prior { HandSet, Current };
std::vector<double> PriorOf(const plus::RuleTables& tables, Prior prior);
// A colour's worths, rounded to whole units as the engine's tables hold them.
plus::EvalWeights ToWeights(const std::vector<double>& parameters, plus::Color c, bool split);

double ValueOf(const Sample& sample, const std::vector<double>& parameters);

// The mean squared error of sigmoid(scale * value) against the results.
double Loss(const std::vector<Sample>& samples, const std::vector<double>& parameters,
            double scale);

// The scale that minimises the loss with the parameters as they are.
double FitScale(const std::vector<Sample>& samples, const std::vector<double>& parameters);

struct FitOptions {
    double scale = 0.0;  // K, fitted first and then held
    double lambda = 0.0; // weight of the pull towards the prior, per parameter
    int iterations = 1000;
    double rate = 1.0; // Adam's step, in value units
};

// The parameters that minimise the loss plus lambda times the squared
// distance to the prior, by full-batch Adam from the prior.
std::vector<double> Fit(const std::vector<Sample>& samples, const std::vector<double>& prior,
                        const FitOptions& options);

// The data file the engine compiles in: `header` as comment lines, then
// each named weights as a constexpr EvalWeights.
std::string WeightsFile(const std::vector<std::pair<std::string, plus::EvalWeights>>& weights,
                        const std::string& header);

} // namespace tuner
