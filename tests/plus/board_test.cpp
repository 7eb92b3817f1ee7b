// The incremental board against one worked out from its stones alone, after
// random sequences of moves and take-backs on every kind of board.
#include <gtest/gtest.h>

#include <random>

#include "plus/zobrist.h"
#include "plus_fixtures.h"

namespace plus {
namespace {

// The empty cells' patterns, the class counts, the sums, the hash and the
// candidate area agree; occupied cells keep no pattern that anything reads.
void ExpectSameAsRecomputed(const Board& board, const std::string& where) {
    const Board fresh = RecomputedBoard(board);
    EXPECT_EQ(board.hash, fresh.hash) << where;
    EXPECT_EQ(board.toMove, fresh.toMove) << where;
    EXPECT_EQ(board.classCount, fresh.classCount) << where;
    EXPECT_EQ(board.scoreSum, fresh.scoreSum) << where;
    EXPECT_EQ(board.near, fresh.near) << where;
    EXPECT_EQ(board.lineKey, fresh.lineKey) << where;
    for (int i = 0; i < board.squareCount; ++i) {
        const Square s = board.squares[static_cast<size_t>(i)];
        if (!IsEmpty(board, s))
            continue;
        for (Color c : {Black, White})
            ASSERT_EQ(board.pattern[c][s], fresh.pattern[c][s]) << where << " at " << SquareName(s);
    }
}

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

void RandomWalk(Rule rule, int size, unsigned seed) {
    std::mt19937 random(seed);
    Board board;
    ResetBoard(board, size, TablesFor(rule));
    const Board empty = board;
    int steps = 0;
    for (int round = 0; round < 6; ++round) {
        // Mostly forward, near the stones, with take-backs in between.
        for (int k = 0; k < 3 * size && !BoardFull(board); ++k) {
            if (board.moveCount > 0 && random() % 4 == 0) {
                UndoMove(board);
            } else {
                Square s = NoSquare;
                do {
                    s = board.squares[random() % static_cast<unsigned>(board.squareCount)];
                } while (!IsEmpty(board, s));
                MakeMove(board, s);
            }
            if (++steps % 7 == 0) {
                ExpectSameAsRecomputed(board, "step " + std::to_string(steps));
                ASSERT_EQ(board.hash, HashOfStones(board));
            }
        }
        ExpectSameAsRecomputed(board, "round " + std::to_string(round));
    }
    while (board.moveCount > 0)
        UndoMove(board);
    // All taken back: the empty board exactly.
    EXPECT_EQ(board.hash, empty.hash);
    EXPECT_EQ(board.classCount, empty.classCount);
    EXPECT_EQ(board.scoreSum, empty.scoreSum);
    EXPECT_EQ(board.pattern, empty.pattern);
    EXPECT_EQ(board.near, empty.near);
}

TEST(PlusBoard, IncrementalEqualsRecomputed) {
    FreshStart();
    const struct {
        Rule rule;
        int size;
    } cases[] = {{Rule::Freestyle, 20}, {Rule::Freestyle, 15}, {Rule::Freestyle, 5},
                 {Rule::Standard, 15},  {Rule::Caro, 15},      {Rule::Freestyle, 7}};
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
