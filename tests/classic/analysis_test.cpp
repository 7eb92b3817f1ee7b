// The line scan and ScoreBoard, checked against positions worked out by hand
// from the template table and the ranking rules, and against properties that
// must hold on any position a game can reach.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "classic/analysis.h"
#include "classic/board.h"
#include "classic/geometry.h"
#include "classic/patterns.h"
#include "drawn_board.h"
#include "score_board.h"

namespace classic {

namespace {

// Template rows the cases name: the engine's shapes; the opponent's copy of
// row r is row r + BaseTemplateRows.
constexpr int32_t RowEdgeFourOpen = 43;   // EBBBBS
constexpr int32_t RowFourEdge = 44;       // SBBBBE
constexpr int32_t RowBrokenFourEdge = 45; // BBBSBE
constexpr int32_t RowLoneStone = 65;      // SSBSSS

// A filed match, as the scan reports it.
struct Found {
    int32_t x;
    int32_t y;
    int32_t direction;
    int32_t row;
    auto operator<=>(const Found&) const = default;
};

void PrintTo(const Found& f, std::ostream* os) {
    *os << "(" << f.x << "," << f.y << " dir " << f.direction << " row " << f.row << ")";
}

// A selected candidate: the fields ScoreBoard hands back.
struct Move {
    int32_t x;
    int32_t y;
    int32_t score;
    bool operator==(const Move&) const = default;
};

void PrintTo(const Move& m, std::ostream* os) {
    *os << "(" << m.x << "," << m.y << ":" << m.score << ")";
}

std::vector<Found> Bucket(const ScoreBuckets& buckets, int32_t score) {
    std::vector<Found> found;
    const ScoreBucket& bucket = buckets[score];
    for (int32_t slot = 1; slot <= bucket.count; ++slot) {
        const PatternMatch& m = bucket.entries[slot];
        found.push_back({m.x, m.y, m.direction, m.templateRow});
    }
    return found;
}

int32_t MatchCount(const ScoreBuckets& buckets) {
    int32_t total = 0;
    for (const int32_t score : TemplateScores)
        total += buckets[score].count;
    return total;
}

std::vector<Move> Moves(const MoveList& list) {
    std::vector<Move> moves;
    for (int32_t i = 1; i <= MoveCount(list) && i < static_cast<int32_t>(list.size()); ++i)
        moves.push_back({list[i].x, list[i].y, list[i].score});
    return moves;
}

// The same position with the engine's and the opponent's stones exchanged.
Board SwapColours(Board board) {
    for (int32_t x = PlayFirst; x <= PlayLast; ++x)
        for (int32_t y = PlayFirst; y <= PlayLast; ++y)
            if (board[x][y] == CellOwn || board[x][y] == CellOpponent)
                board[x][y] = CellOwn + CellOpponent - board[x][y];
    return board;
}

// A position of `stones` stones on `board` as play leaves it: the colours
// alternate and most stones go near earlier ones, so that lines form. The
// generator is seeded by the caller, so every run sees the same positions.
Board PlayedPosition(std::mt19937& rng, int32_t stones, Board board) {
    std::vector<std::array<int32_t, 2>> played;
    int32_t colour = CellOwn;
    while (static_cast<int32_t>(played.size()) < stones) {
        int32_t x = 1 + static_cast<int32_t>(rng() % 20);
        int32_t y = 1 + static_cast<int32_t>(rng() % 20);
        if (!played.empty() && rng() % 4 != 0) {
            const auto& near = played[rng() % played.size()];
            x = near[0] + static_cast<int32_t>(rng() % 5) - 2;
            y = near[1] + static_cast<int32_t>(rng() % 5) - 2;
        }
        if (!InPlayingArea(x, y) || board[x][y] != CellEmpty)
            continue;
        board[x][y] = colour;
        played.push_back({x, y});
        colour = CellOwn + CellOpponent - colour;
    }
    return board;
}

// Stone counts from the opening to a nearly full board.
constexpr std::array<int32_t, 12> Densities = {1, 2, 3, 5, 8, 13, 21, 40, 80, 150, 250, 390};

class Analysis : public ::testing::Test {
protected:
    void SetUp() override { BuildPatternTables(); }

    ScoreBuckets& Scan(const Board& board) {
        ScanLines(board, *buckets);
        return *buckets;
    }

    // Large enough to keep off the stack; reused, as the engine may reuse it.
    std::unique_ptr<ScoreBuckets> buckets = std::make_unique<ScoreBuckets>();
};

using LineScan = Analysis;
using Candidates = Analysis;

// ---------------------------------------------------------------- line scan

TEST_F(LineScan, EmptyBoardMatchesNothingEvenAfterABusyOne) {
    // Every template holds a stone letter, so an empty playing area spells none.
    EXPECT_EQ(MatchCount(Scan(RingedBoard())), 0);

    // The buckets of one scan never leak into the next.
    std::mt19937 rng(7);
    EXPECT_GT(MatchCount(Scan(PlayedPosition(rng, 60, RingedBoard()))), 0);
    EXPECT_EQ(MatchCount(Scan(RingedBoard())), 0);
}

TEST_F(LineScan, LoneStoneGivesFourMatchesInScanOrder) {
    // "SSBSSS" holds the stone at offset 2 in each direction; in direction 4
    // cell k is (x - k, y + k), so that window starts at (12, 8). Scan order is
    // start x, then start y, then direction.
    for (const int32_t colour : {CellOwn, CellOpponent}) {
        SCOPED_TRACE(colour);
        const int32_t row = RowLoneStone + (colour == CellOwn ? 0 : BaseTemplateRows);
        Board board = RingedBoard();
        PlaceStones(board, colour, {{10, 10}});
        const ScoreBuckets& found = Scan(board);
        EXPECT_EQ(Bucket(found, 30),
                  (std::vector<Found>{
                      {8, 8, 3, row}, {8, 10, 1, row}, {10, 8, 2, row}, {12, 8, 4, row}}));
        EXPECT_EQ(MatchCount(found), 4);
    }
}

TEST_F(LineScan, FoursAgainstTheRingAreFoundInEveryDirection) {
    // Four stones whose line runs into the ring: the window that holds the ring
    // cell at one end is the only score-80 match. The anti-diagonal fours that
    // end on the ring at second index 21 must be found like their mirror images
    // along the diagonal (first index mirrored), or the engine misses a win
    // there or fails to block one.
    struct Case {
        const char* name;
        std::vector<std::array<int32_t, 2>> stones;
        Found four;
    };
    const std::vector<Case> cases = {
        {"direction 1 toward first index 21",
         {{17, 10}, {18, 10}, {19, 10}, {20, 10}},
         {16, 10, 1, RowFourEdge}},
        {"direction 1 from the ring at first index 0",
         {{1, 10}, {2, 10}, {3, 10}, {4, 10}},
         {0, 10, 1, RowEdgeFourOpen}},
        {"direction 2 toward second index 21",
         {{10, 17}, {10, 18}, {10, 19}, {10, 20}},
         {10, 16, 2, RowFourEdge}},
        {"direction 2 from the ring at second index 0",
         {{10, 1}, {10, 2}, {10, 3}, {10, 4}},
         {10, 0, 2, RowEdgeFourOpen}},
        {"direction 3 from the ring at first index 0",
         {{1, 6}, {2, 7}, {3, 8}, {4, 9}},
         {0, 5, 3, RowEdgeFourOpen}},
        {"direction 3 toward second index 21",
         {{7, 17}, {8, 18}, {9, 19}, {10, 20}},
         {6, 16, 3, RowFourEdge}},
        {"direction 4 toward second index 21, the mirror of the one above",
         {{10, 17}, {9, 18}, {8, 19}, {7, 20}},
         {11, 16, 4, RowFourEdge}},
        {"broken four in direction 3 toward second index 21",
         {{9, 16}, {10, 17}, {11, 18}, {13, 20}},
         {9, 16, 3, RowBrokenFourEdge}},
        {"broken four in direction 4 toward second index 21, its mirror",
         {{12, 16}, {11, 17}, {10, 18}, {8, 20}},
         {12, 16, 4, RowBrokenFourEdge}},
        {"direction 4 from the ring at first index 21",
         {{20, 6}, {19, 7}, {18, 8}, {17, 9}},
         {21, 5, 4, RowEdgeFourOpen}},
        {"direction 4 from the ring at second index 0",
         {{10, 1}, {9, 2}, {8, 3}, {7, 4}},
         {11, 0, 4, RowEdgeFourOpen}},
        {"direction 4 toward first index 0",
         {{4, 10}, {3, 11}, {2, 12}, {1, 13}},
         {5, 9, 4, RowFourEdge}},
    };
    for (const Case& c : cases) {
        for (const int32_t colour : {CellOwn, CellOpponent}) {
            SCOPED_TRACE(std::string(c.name) + (colour == CellOwn ? ", engine" : ", opponent"));
            Board board = RingedBoard();
            PlaceStones(board, colour, c.stones);
            Found four = c.four;
            if (colour == CellOpponent)
                four.row += BaseTemplateRows;
            EXPECT_EQ(Bucket(Scan(board), 80), std::vector<Found>{four});
        }
    }
}

TEST_F(LineScan, BucketsKeepScanOrder) {
    // Three lone-stone windows share the start (8, 8) in directions 1, 2 and 3;
    // the pairs (8,10)-(10,10), (10,8)-(10,10) and (10,8)-(8,10) make the 50s.
    // Within a bucket the matches run by start x, then start y, then direction:
    // (11, 7) comes before (12, 6) although its y is larger.
    const Board board = DiagramBoard(8, 8,
                                     {
                                         "..X",
                                         "...",
                                         "X.X",
                                     });
    const ScoreBuckets& found = Scan(board);
    EXPECT_EQ(Bucket(found, 30), (std::vector<Found>{{6, 8, 3, RowLoneStone},
                                                     {8, 6, 3, RowLoneStone},
                                                     {8, 8, 1, RowLoneStone},
                                                     {8, 8, 2, RowLoneStone},
                                                     {8, 8, 3, RowLoneStone},
                                                     {12, 8, 4, RowLoneStone}}));
    // Rows 33 "SSBSBS" and 34 "SBSBSS".
    EXPECT_EQ(Bucket(found, 50), (std::vector<Found>{{6, 10, 1, 33},
                                                     {7, 10, 1, 34},
                                                     {10, 6, 2, 33},
                                                     {10, 7, 2, 34},
                                                     {11, 7, 4, 34},
                                                     {12, 6, 4, 33}}));
    EXPECT_EQ(MatchCount(found), 12);
}

TEST_F(LineScan, NoMatchIsDroppedFromAFullBucket) {
    // The engine's stones on every even first index: each line across the
    // columns alternates empty cell and stone, so every window of six that lies
    // wholly in the playing area spells "SBSBSB" or "BSBSBS" (both 70). That is
    // 15 windows on each of the 20 lines of direction 1 and 15 x 15 on each
    // diagonal direction: 750 matches in one bucket. The full columns end on
    // the ring as "EBBBBB" and "BBBBBE" (200), 2 for each of 10 columns.
    Board board = RingedBoard();
    for (int32_t x = 2; x <= PlayLast; x += 2)
        for (int32_t y = PlayFirst; y <= PlayLast; ++y)
            board[x][y] = CellOwn;
    const ScoreBuckets& found = Scan(board);
    EXPECT_EQ(found[70].count, 750);
    EXPECT_EQ(found[200].count, 20);
}

// Cell k of a window in direction d is (x + k * Steps[d][0], y + k * Steps[d][1]).
constexpr int32_t Steps[5][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {-1, 1}};

// Every window of the grid, in every direction, that spells a template text,
// in scan order. Letters are compared with the template texts, not looked up
// through the pattern index.
std::vector<std::pair<int32_t, Found>> SpelledWindows(const Board& board) {
    std::map<std::string, int32_t> rowOfText;
    for (int32_t r = 1; r <= TemplateRows; ++r)
        rowOfText[TemplateTable[r].pattern] = r;
    std::vector<std::pair<int32_t, Found>> spelled;
    for (int32_t x = 0; x <= RingFar; ++x) {
        for (int32_t y = 0; y <= RingFar; ++y) {
            for (int32_t direction = 1; direction <= 4; ++direction) {
                std::string text;
                for (int32_t k = 0; k < 6; ++k) {
                    const int32_t cx = x + k * Steps[direction][0];
                    const int32_t cy = y + k * Steps[direction][1];
                    if (cx < 0 || cx >= BoardCells || cy >= BoardCells)
                        break;
                    text += "SEBW"[board[cx][cy]];
                }
                const auto it = rowOfText.find(text);
                if (it != rowOfText.end())
                    spelled.push_back(
                        {TemplateTable[it->second].score, {x, y, direction, it->second}});
            }
        }
    }
    return spelled;
}

TEST_F(LineScan, FilesEveryWindowThatSpellsATemplateAndNothingElse) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 5; ++round) {
        for (const int32_t stones : Densities) {
            const Board board = PlayedPosition(rng, stones, RingedBoard());
            const auto spelled = SpelledWindows(board);
            const ScoreBuckets& found = Scan(board);
            SCOPED_TRACE(testing::Message() << stones << " stones, round " << round);
            for (const int32_t score : TemplateScores) {
                std::vector<Found> expected;
                for (const auto& [s, f] : spelled)
                    if (s == score)
                        expected.push_back(f);
                EXPECT_EQ(Bucket(found, score), expected) << "bucket " << score;
            }
            // With the ring laid no template reaches into the margin, so no
            // match and no candidate lies beyond index 21.
            for (const auto& [s, f] : spelled) {
                EXPECT_LE(f.x + 5 * Steps[f.direction][0], RingFar);
                EXPECT_LE(f.y + 5 * Steps[f.direction][1], RingFar);
            }
        }
    }
}

// ---------------------------------------------------------------- ScoreBoard

struct PositionCase {
    const char* name;
    int32_t x0; // where the diagram's first character lies
    int32_t y0;
    std::vector<std::string_view> diagram;
    int32_t depth;
    std::vector<Move> moves;
    int32_t value;
};

void ExpectRanked(const std::vector<PositionCase>& cases) {
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        MoveList list = {CandidateMove{}, CandidateMove{1, 1, 99}}; // stale content to discard
        const int32_t value =
            ScoreBoard(DiagramBoard(c.x0, c.y0, c.diagram), list, c.depth, CellOwn, 0);
        EXPECT_EQ(Moves(list), c.moves);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(Candidates, RanksAndValuesHandWorkedPositions) {
    // No tempo here (turn timeout 0). The value is 4E - O or E - 4O from the
    // best engine score E and opponent score O, the tally difference on a tie.
    // Depth 1 runs the crossing bonuses and the stable sort, depth 7 neither.
    const std::vector<PositionCase> cases = {
        {"empty board", 1, 1, {}, 7, {}, 0},
        {"empty board, shallow", 1, 1, {}, 1, {}, 0},
        // Row 65 "SSBSSS" lists 0, 1, 3, 4 in each of four matches: 16 cells of
        // 30, none shared. The list stops after five, taken in collection order
        // (the diagonal match from (8, 8) first, then the row); the stable sort
        // keeps that order at depth 1. Value 4 * 30.
        {"lone engine stone",
         10,
         10,
         {"X"},
         7,
         {{8, 8, 30}, {9, 9, 30}, {11, 11, 30}, {12, 12, 30}, {8, 10, 30}},
         120},
        {"lone engine stone, shallow",
         10,
         10,
         {"X"},
         1,
         {{8, 8, 30}, {9, 9, 30}, {11, 11, 30}, {12, 12, 30}, {8, 10, 30}},
         120},
        {"lone opponent stone",
         10,
         10,
         {"O"},
         7,
         {{8, 8, 30}, {9, 9, 30}, {11, 11, 30}, {12, 12, 30}, {8, 10, 30}},
         -120},
        {"lone opponent stone, shallow",
         10,
         10,
         {"O"},
         1,
         {{8, 8, 30}, {9, 9, 30}, {11, 11, 30}, {12, 12, 30}, {8, 10, 30}},
         -120},
        // "SSSBBS", "SSBBSS", "SBBSSS" from (7..9, 10) list (8, 10), (9, 10),
        // (12, 10) and (13, 10): four cells of 50, then the first lone-stone
        // cell, (8, 8).
        {"two engine stones",
         10,
         10,
         {"XX"},
         7,
         {{8, 10, 50}, {9, 10, 50}, {12, 10, 50}, {13, 10, 50}, {8, 8, 30}},
         200},
        // Shallow: lone-stone cells listed from two directions rise to 40. The
        // first of them in collection order is (11, 11), listed by the diagonal
        // match of (10, 10) and the column match of (11, 10).
        {"two engine stones, shallow",
         10,
         10,
         {"XX"},
         1,
         {{8, 10, 50}, {9, 10, 50}, {12, 10, 50}, {13, 10, 50}, {11, 11, 40}},
         200},
        // (12, 10) is listed by three 50s along the row and three down the
        // column: each meets a 50 of the other direction and becomes 70, the
        // only 70. The 50s that meet a lone-stone 30 of another direction rise
        // to 60: (10, 9), (13, 12), (11, 11), (13, 10), (12, 9), in collection
        // order. With a 70 on top the 50s are shut out.
        {"crossing of two twos",
         10,
         10,
         {
             "XX.",
             "..X",
             "..X",
         },
         1,
         {{12, 10, 70}, {10, 9, 60}, {13, 12, 60}, {11, 11, 60}, {13, 10, 60}, {12, 9, 60}},
         280},
        // Deep, nothing rises: the eleven two-stone matches (the row, the
        // column and two diagonals) give 16 cells of 50. Every one ties
        // with the first score taken from the band, so all pass the limit of
        // five; the 30s after them do not.
        {"crossing of two twos, deep",
         10,
         10,
         {
             "XX.",
             "..X",
             "..X",
         },
         7,
         {{8, 10, 50},
          {9, 10, 50},
          {12, 10, 50},
          {9, 8, 50},
          {10, 9, 50},
          {13, 12, 50},
          {8, 8, 50},
          {9, 9, 50},
          {11, 11, 50},
          {13, 13, 50},
          {13, 10, 50},
          {14, 13, 50},
          {14, 14, 50},
          {12, 9, 50},
          {12, 13, 50},
          {12, 14, 50}},
         200},
        // "SBBBBS" (90) lists (9, 10) and (14, 10). Shallow, lone-stone cells
        // shared by two directions rise to 40; the first three in collection
        // order are (11, 11), (12, 12) (diagonal of (10, 10)) and (10, 9)
        // (diagonal of (11, 10)).
        {"open four, shallow",
         10,
         10,
         {"XXXX"},
         1,
         {{9, 10, 90}, {14, 10, 90}, {11, 11, 40}, {12, 12, 40}, {10, 9, 40}},
         360},
        {"open four",
         10,
         10,
         {"XXXX"},
         7,
         {{9, 10, 90}, {14, 10, 90}, {8, 8, 30}, {9, 9, 30}, {11, 11, 30}},
         360},
        // The opponent's open three gives 70s, which a 90 on top shuts out;
        // value 4 * 90 - 70.
        {"open four against an open three",
         10,
         10,
         {
             "XXXX",
             "",
             "",
             "",
             "",
             "OOO",
         },
         7,
         {{9, 10, 90}, {14, 10, 90}},
         290},
        // (12, 10): three engine 50s along the row, three opponent 50s down the
        // column; each meets the other colour once and rises to 55, which sets
        // the band floor, so after five moves the next 50, (12, 13), stops the
        // list. Both sides' best is 55 and the tallies are equal (the position
        // is its own colour-exchanged mirror across x + y = 22): value 0.
        {"crossing of two colours",
         10,
         10,
         {
             "XX.",
             "..O",
             "..O",
         },
         1,
         {{12, 10, 55}, {8, 10, 50}, {9, 10, 50}, {13, 10, 50}, {12, 9, 50}},
         0},
        // (12, 10) is listed by the opponent's "BWWWSS" down the column (60),
        // the engine's "WBBBSS" along the anti-diagonal (60, later in scan
        // order) and the engine's two along the row (50). The engine's 60 first
        // meets the opponent's and rises to 65, already combined; it then meets
        // the engine's 50 of the row and still becomes 70, as the row's 50s do
        // after it. The opponent's 60 rises once, to 65. Value 4 * 70 - 65.
        {"a combined candidate still rises to 70",
         10,
         5,
         {
             "..X....O",
             "..O...X.",
             "..O..X..",
             "..O.X...",
             "",
             "XX",
         },
         1,
         {{12, 10, 70}, {12, 9, 60}, {13, 9, 60}},
         215},
        // Three 40s list (10, 10): "WBBSSS" along the row, "SSSBBW" down the
        // column, "WBBSSS" along the anti-diagonal, in that collection order.
        // The row's rises to 50 against the column's, the column's to 50
        // against the row's; the anti-diagonal's rises to 50 against the row's
        // and then, meeting the column's already raised to 50, to 70. The
        // diagonal twos give 50s; those that meet a lone-stone 30 become 60.
        // The opponent's best is a lone-stone 30. Value 4 * 70 - 30.
        {"a raised candidate lifts the next one at once",
         6,
         6,
         {
             "........O",
             ".......X",
             "......X",
             "",
             "OXX",
             "",
             "....X",
             "....X",
             "....O",
         },
         1,
         {{10, 10, 70}, {7, 9, 60}, {11, 13, 60}, {8, 11, 60}, {9, 12, 60}},
         250},
    };
    ExpectRanked(cases);
}

TEST_F(Candidates, SelectionStopsByScoreBand) {
    const std::vector<PositionCase> cases = {
        // Candidates of 80 or more are never cut: four open fours far apart
        // give eight cells of 90.
        {"fours are all taken",
         8,
         4,
         {"XXXX", "", "", "", "XXXX", "", "", "", "XXXX", "", "", "", "XXXX"},
         7,
         {{7, 4, 90},
          {12, 4, 90},
          {7, 8, 90},
          {12, 8, 90},
          {7, 12, 90},
          {12, 12, 90},
          {7, 16, 90},
          {12, 16, 90}},
         360},
        // With a 70 on top no 50 is taken, even with only four moves listed.
        // Value 4 * 70 - 50.
        {"an open three shuts out the twos",
         10,
         10,
         {"XXX", "", "", "", "", "OO"},
         7,
         {{8, 10, 70}, {9, 10, 70}, {13, 10, 70}, {14, 10, 70}},
         230},
        // "SBBSSB" and "BBSSBS" (60) list (9, 15), (12, 15), (13, 15), (12, 15),
        // (13, 15), (15, 15). With a 70 on top the band stops at seven moves:
        // the second (12, 15) stops it although that cell is already listed.
        {"with a three on the board the closed threes stop at seven moves",
         10,
         10,
         {"XXX", "", "", "", "", "XX..X"},
         7,
         {{8, 10, 70},
          {9, 10, 70},
          {13, 10, 70},
          {14, 10, 70},
          {9, 15, 60},
          {12, 15, 60},
          {13, 15, 60}},
         280},
        // (15, 15) is an engine 60 ("BBSSBS") and an opponent 50 down the
        // column: it rises to 65, the top score, and sets the band floor. After
        // (9, 15), (12, 15), (13, 15) from the row and (16, 5) from the
        // opponent's closed three "BWWWSS", five moves are listed and the 60 at
        // (17, 5) stops the list. Value 4 * 65 - 60.
        {"a raised closed three sets the floor for the others",
         10,
         5,
         {
             "..XOOO",
             "",
             "",
             "",
             "",
             "",
             "",
             ".....O",
             ".....O",
             "",
             "XX..X.",
         },
         1,
         {{15, 15, 65}, {9, 15, 60}, {12, 15, 60}, {13, 15, 60}, {16, 5, 60}},
         200},
    };
    ExpectRanked(cases);
}

TEST_F(Candidates, TempoBonusGoesToTheSideToMove) {
    // Above 6000 ms per turn the side that did not move last gets 20 on its
    // best score; the candidates are left alone.
    struct Case {
        const char* name;
        std::vector<std::string_view> diagram;
        int32_t turnTimeout;
        int32_t movedColour;
        int32_t value;
    };
    const std::vector<Case> cases = {
        {"empty, engine to move", {}, 7000, CellOpponent, 80}, // E = 20
        {"empty, opponent to move", {}, 7000, CellOwn, -80},   // O = 20
        {"empty, 6000 ms is no long turn", {}, 6000, CellOpponent, 0},
        {"empty, 6001 ms is", {}, 6001, CellOwn, -80},
        {"engine stone, engine to move", {"X"}, 7000, CellOpponent, 200},    // 4 * 50
        {"engine stone, opponent to move", {"X"}, 7000, CellOwn, 100},       // 4 * 30 - 20
        {"opponent stone, engine to move", {"O"}, 7000, CellOpponent, -100}, // 20 - 4 * 30
        {"opponent stone, opponent to move", {"O"}, 7000, CellOwn, -200},    // -4 * 50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Board board = DiagramBoard(10, 10, c.diagram);
        MoveList withTempo;
        MoveList without;
        EXPECT_EQ(ScoreBoard(board, withTempo, 1, c.movedColour, c.turnTimeout), c.value);
        ScoreBoard(board, without, 1, c.movedColour, 0);
        EXPECT_EQ(Moves(withTempo), Moves(without));
    }
}

TEST_F(Candidates, FivesBetweenOpponentStonesCountInTheTallyOnly) {
    // "WBBBBB" and "BBBBBW" (200) list no space. The fifteen lone-stone matches
    // of the five engine stones (columns and diagonals) give the engine 30, the
    // six of the two opponent stones give it 30 too, and "BWSSSS" 20: both best
    // scores are 30, so the value is the tally difference,
    // 2 * 200 + 15 * 30 - (20 + 6 * 30) = 650.
    const Board board = DiagramBoard(4, 10, {"OXXXXXO"});
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "colours exchanged" : "engine's five");
        MoveList list;
        EXPECT_EQ(ScoreBoard(swapped ? SwapColours(board) : board, list, 7, CellOwn, 0),
                  swapped ? -650 : 650);
        for (const Move& m : Moves(list))
            EXPECT_LT(m.score, 200);
    }
}

TEST_F(Candidates, FourAgainstTheFarRingIsPlayedInBothDiagonals) {
    // The cell that completes (or blocks) a four whose line ends on the ring at
    // second index 21 tops the list, along the anti-diagonal exactly as along
    // the diagonal. Value 4 * 80, or -4 * 80 for the opponent's four.
    struct Case {
        const char* name;
        int32_t x0;
        std::vector<std::string_view> diagram; // rows 16 to 20
        Move top;
    };
    const std::vector<Case> cases = {
        {"anti-diagonal four", 7, {".....", "...X.", "..X..", ".X...", "X...."}, {11, 16, 80}},
        {"diagonal four", 6, {".....", ".X...", "..X..", "...X.", "....X"}, {6, 16, 80}},
        {"anti-diagonal broken four",
         8,
         {"....X", "...X.", "..X..", ".....", "X...."},
         {9, 19, 80}},
        {"diagonal broken four", 9, {"X....", ".X...", "..X..", ".....", "....X"}, {12, 19, 80}},
    };
    for (const Case& c : cases) {
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (swapped ? ", opponent's" : ", engine's"));
            const Board drawn = DiagramBoard(c.x0, 16, c.diagram);
            MoveList list;
            const int32_t value =
                ScoreBoard(swapped ? SwapColours(drawn) : drawn, list, 1, CellOwn, 0);
            ASSERT_GE(MoveCount(list), 1);
            EXPECT_EQ(Moves(list)[0], c.top);
            EXPECT_EQ(value, swapped ? -320 : 320);
        }
    }
}

// Checks what every list ScoreBoard returns must satisfy: a header holding n,
// then n different empty cells of the playing area with falling scores and
// only x, y and score set.
void ExpectWellFormed(const Board& board, const MoveList& list) {
    ASSERT_FALSE(list.empty());
    const int32_t n = list[0].score;
    ASSERT_GE(n, 0);
    ASSERT_EQ(static_cast<int32_t>(list.size()), n + 1);
    const CandidateMove& header = list[0];
    EXPECT_EQ((std::array<int32_t, 6>{header.x, header.y, header.direction, header.depthLimit,
                                      header.colour, header.combined}),
              (std::array<int32_t, 6>{}));
    for (int32_t i = 1; i <= n; ++i) {
        const CandidateMove& c = list[i];
        ASSERT_TRUE(InPlayingArea(c.x, c.y)) << "entry " << i << " at " << c.x << "," << c.y;
        EXPECT_EQ(board[c.x][c.y], CellEmpty) << "entry " << i;
        EXPECT_GT(c.score, 0);
        EXPECT_EQ((std::array<int32_t, 4>{c.direction, c.depthLimit, c.colour, c.combined}),
                  (std::array<int32_t, 4>{}));
        if (i > 1) {
            EXPECT_LE(c.score, list[i - 1].score) << "entry " << i;
        }
        for (int32_t j = 1; j < i; ++j)
            EXPECT_FALSE(list[j].x == c.x && list[j].y == c.y) << "entries " << j << ", " << i;
    }
}

void ExpectWellFormedOverPlay(const Board& start, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int round = 0; round < 8; ++round) {
        for (const int32_t stones : Densities) {
            const Board board = PlayedPosition(rng, stones, start);
            for (const int32_t depth : {1, 7}) {
                for (const int32_t turnTimeout : {0, 7000}) {
                    for (const int32_t movedColour : {CellOwn, CellOpponent}) {
                        SCOPED_TRACE(testing::Message()
                                     << stones << " stones, round " << round << ", depth " << depth
                                     << ", timeout " << turnTimeout << ", moved " << movedColour);
                        MoveList list(3, CandidateMove{5, 5, 5, 5, 5, 5, 5});
                        ScoreBoard(board, list, depth, movedColour, turnTimeout);
                        ExpectWellFormed(board, list);
                    }
                }
            }
        }
    }
}

TEST_F(Candidates, EveryCandidateIsAnEmptyPlayingCell) {
    ExpectWellFormedOverPlay(RingedBoard(), 42);
}

TEST_F(Candidates, NoCandidateLeavesTheBoardBeforeTheRingIsLaid) {
    // Before the first START the ring cells read as empty, so "SBBBBS" matches
    // from (0, 6) and lists (0, 6), which is off the board ("-1,5"); only
    // (5, 6) may be offered. With the ring the same stones spell "EBBBBS" (80).
    Board bare{};
    DrawStones(bare, 1, 6, {"XXXX"});
    MoveList list;
    ScoreBoard(bare, list, 1, CellOwn, 0);
    ASSERT_GE(MoveCount(list), 1);
    EXPECT_EQ(Moves(list)[0], (Move{5, 6, 90}));
    ExpectWellFormed(bare, list);

    ScoreBoard(DiagramBoard(1, 6, {"XXXX"}), list, 1, CellOwn, 0);
    ASSERT_GE(MoveCount(list), 1);
    EXPECT_EQ(Moves(list)[0], (Move{5, 6, 80}));

    ExpectWellFormedOverPlay(Board{}, 43);
}

} // namespace

} // namespace classic
