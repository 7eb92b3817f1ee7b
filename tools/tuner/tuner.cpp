/*
 * Fits evaluation worths to game results as a linear model seen through a logistic curve.
 * ReadGames turns text into records, SamplesOf replays each one into sparse feature counts with a
 * result, FitScale chooses K, Fit moves the worths by gradient descent, and ToWeights and
 * WeightsFile turn them back into integer tables and source text. These steps share one parameter
 * layout, set by KindBase, TempoOf and ParameterOf, so the same split flag has to be used for
 * making samples and for reading the fitted vector. The scale must be chosen before Fit runs,
 * because Fit takes it from its options and holds it fixed.
 */
#include "tuner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <istream>
#include <sstream>

namespace tuner {

using namespace plus;

namespace {

// `[Key "Value"]` into key and value; false for any other line.
bool ReadTag(const std::string& line, std::string& key, std::string& value) {
    if (line.size() < 4 || line.front() != '[' || line.back() != ']')
        return false;
    const size_t space = line.find(' ');
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    // A single quote mark gives close == open and is refused, so the length taken for the value
    // below cannot wrap around. `[Rule "4"]` has its blank at 5 and quotes at 6 and 8, giving
    // `Rule` and `4`.
    if (space == std::string::npos || open == std::string::npos || close <= open)
        return false;
    key = line.substr(1, space - 1);
    value = line.substr(open + 1, close - open - 1);
    return true;
}

// Accepts digits, one comma, digits, so `10,7` becomes {10, 7}. Results such as `1-0` and other
// words in the move text fail here and are passed over; a second comma fails the digit test.
bool ReadMove(const std::string& word, std::pair<int, int>& move) {
    const size_t comma = word.find(',');
    if (comma == std::string::npos || comma == 0 || comma + 1 == word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (i != comma && (word[i] < '0' || word[i] > '9'))
            return false;
    move = {std::stoi(word.substr(0, comma)), std::stoi(word.substr(comma + 1))};
    return true;
}

double Sigmoid(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

} // namespace

// The number is read as flags, and the order of the tests settles combinations: 5 (4 + 1) is Renju
// and 9 (8 + 1) is Caro. With none of the three bits set the rule is Freestyle.
Rule RuleOfNumber(int number) {
    if (number & 4)
        return Rule::Renju;
    if (number & 8)
        return Rule::Caro;
    if (number & 1)
        return Rule::Standard;
    return Rule::Freestyle;
}

std::vector<GameRecord> ReadGames(std::istream& in) {
    std::vector<GameRecord> games;
    GameRecord game;
    std::string result;
    bool inGame = false;
    // Closes the record being read. A game is kept if it ended in a five or a draw and has moves;
    // others are dropped, since their result is not settled by the board. It runs at each Game tag
    // and once after the last line, as nothing else marks a record's end, and resets the state so
    // no tag leaks into the next game.
    auto finish = [&] {
        const bool decided = game.reason == "five" || result == "1/2-1/2";
        if (inGame && decided && !game.moves.empty()) {
            game.firstScore = result == "1-0" ? 1.0 : result == "0-1" ? 0.0 : 0.5;
            games.push_back(game);
        }
        game = GameRecord{};
        result.clear();
        inGame = false;
    };
    std::string line;
    while (std::getline(in, line)) {
        // ReadTag wants `]` as the last character, so the CR of a CR LF file has to go first.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string key, value;
        if (ReadTag(line, key, value)) {
            if (key == "Game")
                finish();
            inGame = true;
            if (key == "Board")
                game.size = std::stoi(value);
            else if (key == "Rule")
                game.rule = RuleOfNumber(std::stoi(value));
            else if (key == "Result")
                result = value;
            else if (key == "Reason")
                game.reason = value;
            else if (key == "Opening" && value != "-")
                game.openingStones = static_cast<int>(std::count(value.begin(), value.end(), ','));
            continue;
        }
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            std::pair<int, int> move;
            if (ReadMove(word, move))
                game.moves.push_back(move);
        }
    }
    finish();
    return games;
}

bool ColoursSplit(const RuleTables& tables) {
    return tables.eval.slot[Black] != tables.eval.slot[White];
}

// Blocks lie in the order Black to move, Black waiting, White to move, White waiting, each
// ComboBlock long. Without a split, White falls onto Black's blocks.
int KindBase(Color c, SumKind kind, bool split) {
    return (split && c == White ? 2 * ComboBlock : 0) + (kind == SumWaiting ? ComboBlock : 0);
}

int TempoOf(Color toMove, bool split) {
    return TempoIndex + (split && toMove == White ? 1 : 0);
}

// Combos below BackgroundCombos have a single parameter for both kinds, kept in the to-move block;
// their slots in the waiting block are not addressed through here.
int ParameterOf(Color c, SumKind kind, int combo, bool split) {
    return KindBase(c, combo < BackgroundCombos ? SumToMove : kind, split) + combo;
}

// Counts are from the side to move: its cells add, the opponent's subtract. Where both sides land
// on the same parameter, as background combos do without a split, equal numbers cancel and the
// term is left out. The tempo term is added last with count 1, outside the array, which covers
// cell parameters alone.
Sample FeaturesOf(const Board& board, bool split) {
    std::array<int16_t, TempoIndex> counts{};
    const Color us = board.toMove;
    const Color them = Opponent(us);
    const PatternTables& patterns = board.tables->pattern;
    for (int i = 0; i < board.squareCount; ++i) {
        const Square s = board.squares[static_cast<size_t>(i)];
        if (!IsEmpty(board, s))
            continue;
        // A cell a side may never play (renju's Black on two fours) is
        // worth nothing to it: the engine's tables hold 0 there.
        const Pattern4 mine = board.pattern[us][s];
        const Pattern4 other = board.pattern[them][s];
        if (!ForbiddenByLines(patterns, us, mine))
            ++counts[static_cast<size_t>(ParameterOf(us, SumToMove, PatternCombo(mine), split))];
        if (!ForbiddenByLines(patterns, them, other))
            --counts[static_cast<size_t>(
                ParameterOf(them, SumWaiting, PatternCombo(other), split))];
    }
    Sample sample;
    for (size_t f = 0; f < counts.size(); ++f)
        if (counts[f] != 0)
            sample.terms.push_back({static_cast<uint16_t>(f), counts[f]});
    sample.terms.push_back({static_cast<uint16_t>(TempoOf(us, split)), 1});
    return sample;
}

// Leaves out positions where a five is at hand for either side or the side to move has a flex
// four: there the immediate tactics decide the game rather than the cell worths. A flex four of
// the opponent alone does not exclude a position.
bool Quiet(const Board& board) {
    const Color us = board.toMove;
    return board.classCount[us][ClassFive] == 0 && board.classCount[Opponent(us)][ClassFive] == 0 &&
           board.classCount[us][ClassFlexFour] == 0;
}

std::vector<Sample> SamplesOf(const GameRecord& game, bool split) {
    std::vector<Sample> samples;
    Board board;
    ResetBoard(board, game.size, TablesFor(game.rule));
    for (size_t i = 0; i < game.moves.size(); ++i) {
        const auto [x, y] = game.moves[i];
        const bool onBoard = x >= 0 && y >= 0 && x < board.size && y < board.size;
        if (!onBoard || !IsEmpty(board, MakeSquare(x, y)))
            break; // a record that does not replay ends here
        // The move is played before any filter below, so that the board stays in step with the
        // record even when the position gives no sample.
        MakeMove(board, MakeSquare(x, y));
        // i + 1 stones are now on the board. With a three-stone opening, the positions after one
        // and two stones are skipped and the one after the third can count. The final position is
        // skipped too, as the game is over there.
        if (static_cast<int>(i) + 1 < game.openingStones || i + 1 == game.moves.size())
            continue;
        if (!Quiet(board))
            continue;
        Sample sample = FeaturesOf(board, split);
        // The first player moves after an even number of stones.
        const bool firstToMove = (i + 1) % 2 == 0;
        // The result has to be from the same side as the features, the side to move. If the first
        // player won, a position with the second player to move gets 0.0; a draw gives 0.5 either
        // way.
        sample.result = static_cast<float>(firstToMove ? game.firstScore : 1.0 - game.firstScore);
        samples.push_back(std::move(sample));
    }
    return samples;
}

// Always fills the split layout. A fit without a split reads just the Black half and Black's
// tempo, so the same vector serves both cases.
std::vector<double> ToVector(const EvalWeights& black, const EvalWeights& white) {
    std::vector<double> v(ParameterCount);
    for (Color c : {Black, White}) {
        const EvalWeights& w = c == Black ? black : white;
        for (int kind = 0; kind < SumKinds; ++kind)
            for (int i = 0; i < PatternComboCount; ++i)
                v[static_cast<size_t>(KindBase(c, static_cast<SumKind>(kind), true) + i)] =
                    w.cell[kind][i];
        v[static_cast<size_t>(TempoOf(c, true))] = w.tempo;
    }
    return v;
}

std::vector<double> PriorOf(const RuleTables& tables, Prior prior) {
    const auto weights = prior == Prior::Current ? CurrentWeights : HandSetWeights;
    return ToVector(weights(tables.pattern, Black), weights(tables.pattern, White));
}

// Without a split, both colours read the same indices and get equal tables. Values are held to
// 32000 either way before rounding, so that they fit in int16_t.
EvalWeights ToWeights(const std::vector<double>& parameters, Color c, bool split) {
    EvalWeights w{};
    auto whole = [&](int index) {
        const double v = std::clamp(parameters[static_cast<size_t>(index)], -32000.0, 32000.0);
        return static_cast<int16_t>(std::lround(v));
    };
    for (int kind = 0; kind < SumKinds; ++kind)
        for (int i = 0; i < PatternComboCount; ++i)
            w.cell[kind][i] = whole(ParameterOf(c, static_cast<SumKind>(kind), i, split));
    w.tempo = whole(TempoOf(c, split));
    return w;
}

double ValueOf(const Sample& sample, const std::vector<double>& parameters) {
    double v = 0.0;
    for (const Term& t : sample.terms)
        v += t.count * parameters[t.feature];
    return v;
}

// Mean squared error between predicted and real results: a value of 0 predicts 0.5, which costs
// 0.25 against a win. No samples give 0 rather than a division by zero.
double Loss(const std::vector<Sample>& samples, const std::vector<double>& parameters,
            double scale) {
    double sum = 0.0;
    for (const Sample& s : samples) {
        const double e = Sigmoid(scale * ValueOf(s, parameters)) - s.result;
        sum += e * e;
    }
    return samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
}

double FitScale(const std::vector<Sample>& samples, const std::vector<double>& parameters) {
    // Golden-section search over log K: the loss is unimodal in K.
    double lo = std::log(1e-6);
    double hi = std::log(1.0);
    // About 0.618. Since g * g = 1 - g, the inner point that survives a step is already in place
    // for the next, so each step needs one new Loss, not two.
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = hi - g * (hi - lo);
    double b = lo + g * (hi - lo);
    double fa = Loss(samples, parameters, std::exp(a));
    double fb = Loss(samples, parameters, std::exp(b));
    for (int i = 0; i < 80; ++i) {
        // A smaller loss at a puts the minimum below b; otherwise it lies above a. Ties go the
        // second way, so with no samples, where each loss is 0, the search ends at K near 1.
        if (fa < fb) {
            hi = b;
            b = a;
            fb = fa;
            a = hi - g * (hi - lo);
            fa = Loss(samples, parameters, std::exp(a));
        } else {
            lo = a;
            a = b;
            fa = fb;
            b = lo + g * (hi - lo);
            fb = Loss(samples, parameters, std::exp(b));
        }
    }
    return std::exp((lo + hi) / 2.0);
}

// Adam over the whole sample set in each iteration. The running means m and v start at zero and
// are corrected for it, which makes the first step about `rate` in size for each parameter with a
// gradient. A parameter that no sample uses keeps a zero gradient and stays exactly at its prior.
std::vector<double> Fit(const std::vector<Sample>& samples, const std::vector<double>& prior,
                        const FitOptions& options) {
    std::vector<double> w = prior;
    std::vector<double> m(w.size()), v(w.size()), grad(w.size());
    const double beta1 = 0.9, beta2 = 0.999, epsilon = 1e-12;
    const double n = std::max<double>(1.0, static_cast<double>(samples.size()));
    const double k = options.scale;
    for (int it = 1; it <= options.iterations; ++it) {
        std::fill(grad.begin(), grad.end(), 0.0);
        for (const Sample& s : samples) {
            const double p = Sigmoid(k * ValueOf(s, w));
            // Derivative of the mean squared error by the position's value. With p = 0.5 and a win
            // it is -0.25 * k / n, so worths with a positive count rise.
            const double d = 2.0 * (p - s.result) * p * (1.0 - p) * k / n;
            for (const Term& t : s.terms)
                grad[t.feature] += d * t.count;
        }
        for (size_t j = 0; j < w.size(); ++j) {
            // Gradient of lambda * (w - prior)^2; it is zero in the first iteration, where w still
            // equals the prior.
            grad[j] += 2.0 * options.lambda * (w[j] - prior[j]);
            m[j] = beta1 * m[j] + (1 - beta1) * grad[j];
            v[j] = beta2 * v[j] + (1 - beta2) * grad[j] * grad[j];
            const double mh = m[j] / (1 - std::pow(beta1, it));
            const double vh = v[j] / (1 - std::pow(beta2, it));
            w[j] -= options.rate * mh / (std::sqrt(vh) + epsilon);
        }
    }
    return w;
}

std::string WeightsFile(const std::vector<std::pair<std::string, EvalWeights>>& weights,
                        const std::string& header) {
    std::ostringstream out;
    std::istringstream lines(header);
    std::string line;
    // Comment lines of at most 100 columns, broken at blanks; a word too long
    // stands alone.
    constexpr size_t Width = 100 - 3;
    while (std::getline(lines, line)) {
        // Continuation lines keep the line's own indent plus four blanks.
        const std::string indent = line.substr(0, line.find_first_not_of(' ')) + "    ";
        while (line.size() > Width) {
            size_t cut = line.rfind(' ', Width);
            // A cut inside the indent would yield the same line again and the loop would not end,
            // so the first blank from Width on is used instead, leaving the long word whole.
            if (cut == std::string::npos || cut <= indent.size())
                cut = line.find(' ', Width);
            if (cut == std::string::npos)
                break;
            out << "// " << line.substr(0, cut) << "\n";
            line = indent + line.substr(cut + 1);
        }
        out << "// " << line << "\n";
    }
    out << "// clang-format off\n";
    for (const auto& [name, w] : weights) {
        out << "constexpr EvalWeights " << name << " = {{\n";
        for (int kind = 0; kind < SumKinds; ++kind) {
            out << "    {" << (kind == SumToMove ? " // to move" : " // waiting") << "\n";
            // Sixteen values to a row; std::min ends the last row early when the count is not a
            // multiple of 16.
            for (int i = 0; i < PatternComboCount; i += 16) {
                out << "       ";
                for (int j = i; j < std::min(i + 16, PatternComboCount); ++j)
                    out << " " << w.cell[kind][j] << ",";
                out << "\n";
            }
            out << "    },\n";
        }
        out << "}, " << w.tempo << "};\n";
    }
    out << "// clang-format on\n";
    return out.str();
}

} // namespace tuner
