// The evaluation tuner: game records read as the match tool writes them,
// features counted on boards drawn as text and held to the engine's own
// evaluation, and the fit's maths on small made-up data sets whose answer
// is known.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <random>
#include <sstream>

#include "../common/regex_checks.h"
#include "plus_fixtures.h"
#include "tuner/tuner.h"

namespace tuner {
namespace {

using namespace plus;

// Each test builds its boards with the tables of the rule it is about
// (freestyle's unless it says otherwise).
class Tuner : public ::testing::Test {};

// Three games as `tools/match.py --pgn` writes them: a five, a time-out and
// a draw.
constexpr const char* Record = R"([Game "1"]
[Pair "1"]
[Board "15"]
[Rule "0"]
[Opening "7,7 8,7"]
[Result "1-0"]
[Reason "five"]
7,7 8,7 7,8 {17} 8,8 {27} 7,9 {32} 8,9 {12} 7,10 {0} 8,10 {13} 7,11 {0} 1-0

[Game "2"]
[Board "20"]
[Rule "1"]
[Opening "-"]
[Result "0-1"]
[Reason "time-out"]
10,10 {5} 11,11 {3} 0-1

[Game "3"]
[Board "20"]
[Rule "4"]
[Opening "10,10"]
[Result "1/2-1/2"]
[Reason "draw"]
10,10 11,11 {3} 12,12 {4}
13,13 {3} 1/2-1/2
)";

TEST_F(Tuner, ReadsDecidedGamesAndLeavesFaultsOut) {
    std::istringstream in(Record);
    const std::vector<GameRecord> games = ReadGames(in);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].size, 15);
    EXPECT_EQ(games[0].rule, Rule::Freestyle);
    EXPECT_EQ(games[0].openingStones, 2);
    EXPECT_EQ(games[0].firstScore, 1.0);
    ASSERT_EQ(games[0].moves.size(), 9u);
    EXPECT_EQ(games[0].moves[2], std::make_pair(7, 8));
    EXPECT_EQ(games[0].moves[8], std::make_pair(7, 11));
    EXPECT_EQ(games[1].rule, Rule::Renju);
    EXPECT_EQ(games[1].openingStones, 1);
    EXPECT_EQ(games[1].firstScore, 0.5);
    EXPECT_EQ(games[1].moves.size(), 4u); // moves over two lines
}

// Which combinations hold a given pattern in one of their lines.
std::vector<bool> CombosWith(Pattern p) {
    std::vector<bool> with(PatternComboCount, false);
    for (int i = 0; i < Pattern4Count; ++i) {
        const auto p4 = static_cast<Pattern4>(i);
        bool valid = true, has = false;
        for (int d = 0; d < DirectionCount; ++d) {
            valid = valid && PatternIn(p4, d) < PatternCount;
            has = has || PatternIn(p4, d) == p;
        }
        if (valid && has)
            with[static_cast<size_t>(PatternCombo(p4))] = true;
    }
    return with;
}

// Cells counted for the side to move (kind SumToMove) or the other side
// whose combination holds the pattern.
int CellsWith(const Sample& sample, SumKind kind, Pattern p) {
    const std::vector<bool> with = CombosWith(p);
    int cells = 0;
    for (const Term& t : sample.terms) {
        const int base = KindBase(Black, kind, false);
        const int combo = t.feature - base;
        if (combo >= 0 && combo < PatternComboCount && with[static_cast<size_t>(combo)])
            cells += std::abs(t.count);
    }
    return cells;
}

TEST_F(Tuner, FeaturesCountEachEmptyCellOncePerSide) {
    // Black's open three on row 2 and a White stone below it.
    const Board board = DrawBoard(9,
                                  {
                                      ".........",
                                      ".........",
                                      "...XXX...",
                                      ".........",
                                      "....O....",
                                  },
                                  Black);
    const Sample sample = FeaturesOf(board, false);
    // Each empty cell once for each side: +1 for the side to move, -1 for
    // the other; the waiting side's features are no background ones, which
    // share the to-move parameter.
    int cells = 0, tempo = 0;
    for (const Term& t : sample.terms) {
        EXPECT_NE(t.count, 0);
        if (t.feature >= TempoIndex)
            tempo += t.feature == TempoIndex ? t.count : 100;
        else
            cells += t.count;
        if (t.feature >= ComboBlock && t.feature < 2 * ComboBlock) {
            EXPECT_GE(t.feature - ComboBlock, BackgroundCombos);
        }
    }
    EXPECT_EQ(cells, 0);
    EXPECT_EQ(tempo, 1);
    // The flex four's two cells (2,2 and 6,2), the broken fours' two (1,2
    // and 7,2); White has no line of three.
    EXPECT_EQ(CellsWith(sample, SumToMove, PatF4), 2);
    EXPECT_EQ(CellsWith(sample, SumToMove, PatB4), 2);
    EXPECT_EQ(CellsWith(sample, SumWaiting, PatF4), 0);
    EXPECT_EQ(CellsWith(sample, SumWaiting, PatB3), 0);
    // With White to move the same cells count for the waiting side.
    Board swapped = board;
    SetToMove(swapped, White);
    const Sample other = FeaturesOf(swapped, false);
    EXPECT_EQ(CellsWith(other, SumWaiting, PatF4), 2);
    EXPECT_EQ(CellsWith(other, SumToMove, PatF4), 0);
}

// On an empty board each cell is background for both sides: the cells
// cancel, whatever the board's size, and only the tempo is left.
TEST_F(Tuner, EmptyBoardHasNothingButTheTempo) {
    for (int size = MinBoardSize; size <= MaxBoardSize; ++size) {
        Board board;
        ResetBoard(board, size);
        const Sample sample = FeaturesOf(board, false);
        ASSERT_EQ(sample.terms.size(), 1u) << size;
        EXPECT_EQ(sample.terms[0].feature, TempoIndex);
        EXPECT_EQ(sample.terms[0].count, 1);
    }
}

// The model the tuner fits is the engine's evaluation: with the engine's
// own worths, the features give Evaluate's value on any position, under a
// rule whose colours share their tables and under renju, where Black has
// its own and may not play two fours.
TEST_F(Tuner, FeaturesWithTheEnginesWorthsGiveItsEvaluation) {
    for (Rule rule : {Rule::Freestyle, Rule::Renju}) {
        const RuleTables& tables = TablesFor(rule);
        const bool split = ColoursSplit(tables);
        EXPECT_EQ(split, rule == Rule::Renju);
        const std::vector<double> weights =
            ToVector(CurrentWeights(tables.pattern, Black), CurrentWeights(tables.pattern, White));
        std::mt19937 random(7);
        for (int size : {9, 15, 20}) {
            Board board;
            ResetBoard(board, size, tables);
            for (int n = 0; n < 60 && !BoardFull(board); ++n) {
                Square s = NoSquare;
                do {
                    s = board.squares[random() % static_cast<unsigned>(board.squareCount)];
                } while (!IsEmpty(board, s));
                MakeMove(board, s);
                const double v = ValueOf(FeaturesOf(board, split), weights);
                if (std::abs(v) < ValueProven / 2) {
                    ASSERT_EQ(v, Evaluate(board)) << "size " << size << " move " << n;
                }
            }
        }
    }
}

TEST_F(Tuner, QuietLeavesOutWhatTheSearchSettles) {
    struct Case {
        std::vector<std::string_view> rows;
        Color toMove;
        bool quiet;
    };
    const Case cases[] = {
        {{"..XX.O...", "........."}, Black, true},  // a two
        {{"..XXX....", "........."}, White, true},  // the other side's open three
        {{"..XXX....", "........."}, Black, false}, // a flex four to make
        {{"OXXXX....", "........."}, White, false}, // the other side's four
        {{"OXXXX....", "........."}, Black, false}, // a five to make
        {{"OXXX.....", "....OO..."}, Black, true},  // a blocked three
    };
    for (const Case& c : cases) {
        const Board board = DrawBoard(9, c.rows, c.toMove);
        EXPECT_EQ(Quiet(board), c.quiet) << c.rows[0] << " / " << c.rows[1];
    }
}

TEST_F(Tuner, SamplesAfterTheOpeningScoredForTheSideToMove) {
    GameRecord game;
    game.size = 15;
    game.moves = {{7, 7}, {8, 8}, {7, 3}, {3, 8}, {10, 10}, {2, 2}, {12, 4}};
    game.openingStones = 3;
    game.firstScore = 1.0;
    const std::vector<Sample> samples = SamplesOf(game, false);
    // After stones 3 to 6; the last position is the game's end.
    ASSERT_EQ(samples.size(), 4u);
    // After 3 stones the second player moves: it lost.
    EXPECT_EQ(samples[0].result, 0.0f);
    EXPECT_EQ(samples[1].result, 1.0f);
    EXPECT_EQ(samples[2].result, 0.0f);
    EXPECT_EQ(samples[3].result, 1.0f);
    game.firstScore = 0.5;
    for (const Sample& s : SamplesOf(game, false))
        EXPECT_EQ(s.result, 0.5f);
}

// A made-up data set whose results follow known worths exactly; each
// position has the first tempo.
std::vector<Sample> MadeUpSamples(const std::vector<double>& truth, double scale,
                                  const std::vector<uint16_t>& features, int count) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> cells(-6, 6);
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        Sample s;
        for (uint16_t f : features) {
            const int n = cells(random);
            if (n != 0)
                s.terms.push_back({f, static_cast<int16_t>(n)});
        }
        s.terms.push_back({static_cast<uint16_t>(TempoIndex), 1});
        s.result = static_cast<float>(1.0 / (1.0 + std::exp(-scale * ValueOf(s, truth))));
        samples.push_back(s);
    }
    return samples;
}

TEST_F(Tuner, FitRecoversKnownWorthsAndScale) {
    std::vector<double> truth(ParameterCount, 0.0);
    const std::vector<uint16_t> features = {3, 40, ComboBlock + 40, 700};
    truth[3] = 30;
    truth[40] = -45;
    truth[ComboBlock + 40] = 25;
    truth[700] = 60;
    truth[TempoIndex] = 15;
    const double scale = 0.01;
    const std::vector<Sample> samples = MadeUpSamples(truth, scale, features, 2000);
    EXPECT_NEAR(FitScale(samples, truth), scale, scale * 1e-3);

    const std::vector<double> prior(ParameterCount, 0.0);
    FitOptions options;
    options.scale = scale;
    options.iterations = 3000;
    options.rate = 0.5;
    const std::vector<double> fitted = Fit(samples, prior, options);
    for (int f : {3, 40, ComboBlock + 40, 700, TempoIndex})
        EXPECT_NEAR(fitted[static_cast<size_t>(f)], truth[static_cast<size_t>(f)], 1.0)
            << "feature " << f;
    // A feature no position has keeps its prior.
    EXPECT_EQ(fitted[100], 0.0);
    EXPECT_LT(Loss(samples, fitted, scale), 1e-5);
}

TEST_F(Tuner, RegularisationHoldsTheWorthsAtThePrior) {
    std::vector<double> truth(ParameterCount, 0.0);
    truth[3] = 30;
    const std::vector<Sample> samples = MadeUpSamples(truth, 0.01, {3}, 500);
    std::vector<double> prior(ParameterCount, 0.0);
    prior[3] = 10;
    FitOptions options;
    options.scale = 0.01;
    options.iterations = 2000;
    options.rate = 0.5;
    double last = 30.5;
    // The stronger the pull, the nearer the prior: from the truth to it.
    for (double lambda : {0.0, 1e-5, 1e-4, 1e-3, 1.0}) {
        options.lambda = lambda;
        const double w = Fit(samples, prior, options)[3];
        EXPECT_LT(w, last) << "lambda " << lambda;
        EXPECT_GE(w, 10.0 - 0.1) << "lambda " << lambda;
        last = w;
    }
    EXPECT_NEAR(last, 10.0, 0.1);
}

// A fit starts from its prior: read back as the engine's tables, the
// current prior is what the engine plays with under each rule, each colour
// its own under renju (the background combinations' waiting worths, which
// the tuner ties to their worths to move, included), and the hand-set prior
// the hand-set worths.
TEST_F(Tuner, PriorReadsBackAsTheEnginesWorths) {
    auto same = [](const EvalWeights& a, const EvalWeights& b) {
        for (int kind = 0; kind < SumKinds; ++kind)
            for (int i = 0; i < PatternComboCount; ++i)
                if (a.cell[kind][i] != b.cell[kind][i])
                    return false;
        return a.tempo == b.tempo;
    };
    for (Rule rule : {Rule::Freestyle, Rule::Standard, Rule::Renju, Rule::Caro}) {
        const RuleTables& tables = TablesFor(rule);
        const bool split = ColoursSplit(tables);
        const std::vector<double> current = PriorOf(tables, Prior::Current);
        const std::vector<double> hand = PriorOf(tables, Prior::HandSet);
        for (Color c : {Black, White}) {
            EXPECT_TRUE(same(ToWeights(current, c, split), CurrentWeights(tables.pattern, c)))
                << "rule " << static_cast<int>(rule) << " colour " << static_cast<int>(c);
            EXPECT_TRUE(same(ToWeights(hand, c, split), HandSetWeights(tables.pattern, c)))
                << "rule " << static_cast<int>(rule) << " colour " << static_cast<int>(c);
        }
        // Each rule has a fitted file, so the two priors differ.
        EXPECT_NE(current, hand) << "rule " << static_cast<int>(rule);
    }
    // Renju's colours differ, so reading White's block for Black shows.
    const RuleTables& renju = TablesFor(Rule::Renju);
    EXPECT_FALSE(same(CurrentWeights(renju.pattern, Black), CurrentWeights(renju.pattern, White)));
}

TEST_F(Tuner, WeightsFileHoldsBothKindsInOrder) {
    EvalWeights w{};
    for (int i = 0; i < PatternComboCount; ++i) {
        w.cell[SumToMove][i] = static_cast<int16_t>(i);
        w.cell[SumWaiting][i] = static_cast<int16_t>(-i - 1);
    }
    w.tempo = 23;
    EvalWeights other{};
    other.tempo = -4;
    const std::vector<double> v = ToVector(w, other);
    EXPECT_EQ(ToWeights(v, White, false).tempo, 23); // shared: White reads Black's
    EXPECT_EQ(ToWeights(v, White, true).tempo, -4);
    EXPECT_EQ(ToWeights(v, White, true).cell[SumWaiting][5], 0);
    EXPECT_EQ(ToWeights(v, Black, true).cell[SumWaiting][BackgroundCombos], -BackgroundCombos - 1);
    // A background combination is worth its to-move worth while waiting.
    EXPECT_EQ(ToWeights(v, Black, true).cell[SumWaiting][5], 5);
    const std::string text =
        WeightsFile({{"SomeWeights", w}, {"OtherWeights", other}}, "made by hand\nfor a test");
    EXPECT_EQ(text.rfind("// made by hand\n// for a test\n", 0), 0u);
    // A long header line is broken at blanks within 100 columns.
    const std::string longLine = "  command --a 1 --b 2 --c 3 --d 4 --e 5 --f 6 --g 7 --h 8 --i 9 "
                                 "--j 10 --k 11 --l 12 --m 13 --n 14";
    const std::string wrapped = WeightsFile({{"W", w}}, longLine);
    EXPECT_EQ(wrapped.rfind("//   command --a 1", 0), 0u);
    std::istringstream wrappedLines(wrapped);
    std::string l;
    int commentLines = 0;
    while (std::getline(wrappedLines, l) && l.rfind("// clang", 0) != 0) {
        EXPECT_LE(l.size(), 100u) << l;
        ++commentLines;
    }
    EXPECT_EQ(commentLines, 2);
    EXPECT_NE(text.find("constexpr EvalWeights SomeWeights = {{"), std::string::npos);
    // The numbers of the first, comments left out: to move, waiting, tempo.
    EXPECT_NE(text.find("constexpr EvalWeights OtherWeights = {{"), std::string::npos);
    const size_t start = text.find("{{");
    const std::string body =
        RegexReplace(text.substr(start, text.find("OtherWeights") - start), "//[^\n]*", "");
    std::vector<int> numbers;
    // Every number, a minus sign kept with the digits after it.
    for (size_t i = 0; i < body.size();) {
        const bool negative = body[i] == '-' && i + 1 < body.size() &&
                              std::isdigit(static_cast<unsigned char>(body[i + 1]));
        if (!negative && !std::isdigit(static_cast<unsigned char>(body[i]))) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < body.size() && std::isdigit(static_cast<unsigned char>(body[end])))
            ++end;
        numbers.push_back(std::stoi(body.substr(i, end - i)));
        i = end;
    }
    ASSERT_EQ(numbers.size(), static_cast<size_t>(2 * PatternComboCount + 1));
    EXPECT_EQ(numbers[5], 5);
    EXPECT_EQ(numbers[PatternComboCount + 5], -6);
    EXPECT_EQ(numbers.back(), 23);
}

} // namespace
} // namespace tuner
