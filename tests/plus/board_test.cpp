// The incremental board against one worked out from its stones alone and
// against the line tables read cell by cell, after random sequences of moves
// and take-backs on every kind of board; and each take-back against the
// board as it stood before that move.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "plus/zobrist.h"
#include "plus_fixtures.h"

namespace plus {
namespace {

uint64_t HashOfStones(const Board& board) {
    uint64_t hash = board.toMove == White ? zobrist.side : 0;
    for (int i = 0; i < board.squareCount; ++i) {
        const Square s = board.squares[static_cast<size_t>(i)];
        if (board.cell[s] == CellBlack)
            hash ^= zobrist.stone[Black][s];
        else if (board.cell[s] == CellWhite)
            hash ^= zobrist.stone[White][s];
    }
    return hash;
}

// Everything of a board that a reader may look at, occupied cells' patterns
// included: a take-back must give all of it back to the byte.
struct Observed {
    explicit Observed(const Board& b)
        : hash(b.hash), toMove(b.toMove), moveCount(b.moveCount), cell(b.cell),
          candidates(b.candidates), occupied(b.occupied), pattern(b.pattern), lineKey(b.lineKey),
          classCount(b.classCount), scoreSum(b.scoreSum) {}
    uint64_t hash;
    Color toMove;
    int moveCount;
    std::array<uint8_t, GridCells> cell;
    std::array<uint32_t, CandidateRows> candidates;
    std::array<uint32_t, CandidateRows> occupied;
    std::array<std::array<Pattern4, GridCells>, 2> pattern;
    std::array<std::array<uint64_t, LineSlots>, DirectionCount> lineKey;
    std::array<std::array<int32_t, ClassCount>, 2> classCount;
    std::array<std::array<int32_t, 2>, 2> scoreSum;
};

// The stones, the hash, the side to move, the candidate area, the line keys,
// the class counts, the sums and the patterns agree: every cell's, or only
// the empty cells' when `emptyOnly` (the patterns of occupied cells are read
// by nothing).
void ExpectSameState(const Observed& now, const Observed& other, const std::string& where,
                     bool emptyOnly = false) {
    EXPECT_EQ(now.hash, other.hash) << where;
    EXPECT_EQ(now.toMove, other.toMove) << where;
    EXPECT_EQ(now.moveCount, other.moveCount) << where;
    EXPECT_EQ(now.cell, other.cell) << where;
    EXPECT_EQ(now.candidates, other.candidates) << where;
    EXPECT_EQ(now.occupied, other.occupied) << where;
    EXPECT_EQ(now.lineKey, other.lineKey) << where;
    EXPECT_EQ(now.classCount, other.classCount) << where;
    EXPECT_EQ(now.scoreSum, other.scoreSum) << where;
    for (Color c : {Black, White}) {
        for (size_t s = 0; s < GridCells; ++s) {
            if (!emptyOnly || now.cell[s] == CellEmpty) {
                ASSERT_EQ(now.pattern[c][s], other.pattern[c][s])
                    << where << " at " << SquareName(static_cast<Square>(s));
            }
        }
    }
}

// The candidate set is the empty cells with a stone in their 5 x 5 square,
// walked in board order.
void ExpectCandidatesNearStones(const Board& board, const std::string& where) {
    std::vector<Square> expected;
    for (int i = 0; i < board.squareCount; ++i) {
        const Square s = board.squares[static_cast<size_t>(i)];
        if (!IsEmpty(board, s))
            continue;
        bool nearStone = false;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const uint8_t code = board.cell[static_cast<size_t>(s + dy * GridStride + dx)];
                nearStone = nearStone || code == CellBlack || code == CellWhite;
            }
        }
        if (nearStone)
            expected.push_back(s);
    }
    std::vector<Square> walked;
    for (const Square s : Candidates(board))
        walked.push_back(s);
    EXPECT_EQ(walked, expected) << where;
}

// Each empty cell's patterns are the line tables' entries for the cells
// around it, read from the grid cell by cell (not from the line keys the
// board reads them from), and the class counts and sums are a tally of
// every empty cell: a window read from the wrong bits of a key, at the
// edges above all, shows here even when every move reads it alike.
void ExpectPatternsFromGrid(const Board& board, const std::string& where) {
    const RuleTables& tables = *board.tables;
    std::array<std::array<int32_t, ClassCount>, 2> classCount{};
    std::array<std::array<int32_t, 2>, 2> scoreSum{};
    for (int i = 0; i < board.squareCount; ++i) {
        const Square s = board.squares[static_cast<size_t>(i)];
        if (!IsEmpty(board, s))
            continue;
        for (int d = 0; d < DirectionCount; ++d) {
            // The farthest cell below first, two bits each, the cell left out.
            uint32_t key = 0;
            int bit = 0;
            for (int k = -board.half; k <= board.half; ++k) {
                if (k == 0)
                    continue;
                key |= uint32_t{board.cell[static_cast<size_t>(s + k * DirectionStep[d])]} << bit;
                bit += 2;
            }
            for (Color c : {Black, White}) {
                ASSERT_EQ(PatternIn(board.pattern[c][static_cast<size_t>(s)], d),
                          LinePattern(tables.pattern, c, key))
                    << where << " at " << SquareName(s) << " direction " << d;
            }
        }
        for (Color c : {Black, White}) {
            const Pattern4 p4 = board.pattern[c][static_cast<size_t>(s)];
            ++classCount[c][ClassOf(tables, c, p4)];
            for (int k = 0; k < SumKinds; ++k)
                scoreSum[c][k] += CellScore(tables.eval, c, p4, static_cast<SumKind>(k));
        }
    }
    EXPECT_EQ(board.classCount, classCount) << where;
    EXPECT_EQ(board.scoreSum, scoreSum) << where;
}

void ExpectSameAsRecomputed(const Board& board, const std::string& where) {
    ExpectSameState(Observed(board), Observed(RecomputedBoard(board)), where, true);
    ExpectPatternsFromGrid(board, where);
    ExpectCandidatesNearStones(board, where);
}

void RandomWalk(Rule rule, int size, unsigned seed) {
    std::mt19937 random(seed);
    Board board;
    ResetBoard(board, size, TablesFor(rule));
    const Board empty = board;
    // The state before each stone on the board, to compare its take-back with.
    std::vector<Observed> before;
    int steps = 0;
    for (int round = 0; round < 6; ++round) {
        // Mostly forward, near the stones, with take-backs in between.
        for (int k = 0; k < 3 * size && !BoardFull(board); ++k) {
            if (board.moveCount > 0 && random() % 4 == 0) {
                UndoMove(board);
                ExpectSameState(Observed(board), before.back(),
                                "take-back at step " + std::to_string(steps));
                before.pop_back();
            } else {
                Square s = NoSquare;
                do {
                    s = board.squares[random() % static_cast<unsigned>(board.squareCount)];
                } while (!IsEmpty(board, s));
                before.emplace_back(board);
                MakeMove(board, s);
            }
            if (++steps % 7 == 0) {
                ExpectSameAsRecomputed(board, "step " + std::to_string(steps));
                ASSERT_EQ(board.hash, HashOfStones(board));
            }
        }
        ExpectSameAsRecomputed(board, "round " + std::to_string(round));
    }
    while (board.moveCount > 0) {
        UndoMove(board);
        ExpectSameState(Observed(board), before.back(),
                        "final take-back to " + std::to_string(board.moveCount));
        before.pop_back();
    }
    // All taken back: the empty board exactly.
    EXPECT_EQ(board.hash, empty.hash);
    EXPECT_EQ(board.classCount, empty.classCount);
    EXPECT_EQ(board.scoreSum, empty.scoreSum);
    EXPECT_EQ(board.pattern, empty.pattern);
    EXPECT_EQ(board.candidates, empty.candidates);
    EXPECT_EQ(board.occupied, empty.occupied);
}

TEST(PlusBoard, IncrementalEqualsRecomputed) {
    FreshStart();
    const struct {
        Rule rule;
        int size;
    } cases[] = {{Rule::Freestyle, 20}, {Rule::Freestyle, 15}, {Rule::Freestyle, 5},
                 {Rule::Standard, 15},  {Rule::Caro, 15},      {Rule::Freestyle, 7},
                 {Rule::Renju, 15}};
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " rule " +
                     std::to_string(static_cast<int>(c.rule)));
        RandomWalk(c.rule, c.size, seed++);
    }
}

TEST(PlusBoard, NullMoveAndStonesByColour) {
    FreshStart();
    Board board;
    ResetBoard(board, 15);
    const uint64_t start = board.hash;
    MakeNullMove(board);
    EXPECT_EQ(board.toMove, White);
    EXPECT_NE(board.hash, start);
    UndoNullMove(board);
    EXPECT_EQ(board.hash, start);
    // The same stones laid in another order give the same key.
    Board a = DrawBoard(15, {"XO.", ".XO"}, Black);
    Board b;
    ResetBoard(b, 15);
    PutStone(b, MakeSquare(2, 1), White);
    PutStone(b, MakeSquare(1, 1), Black);
    PutStone(b, MakeSquare(1, 0), White);
    PutStone(b, MakeSquare(0, 0), Black);
    SetToMove(b, Black);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.scoreSum, b.scoreSum);
}

} // namespace
} // namespace plus
