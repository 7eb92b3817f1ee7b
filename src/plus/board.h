// Plus's board: the stones on a walled grid, a line key per line and
// direction (two bits a cell), and for every empty cell and side its four
// line patterns, kept up to date as stones are played and taken back. Each
// move touches the cells within the pattern window along its four lines,
// so the class counts and the evaluation sums follow at that cost.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "plus/pattern.h"
#include "plus/rules.h"
#include "plus/types.h"
#include "plus/zobrist.h"

namespace plus {

// A line of the largest board plus GridPad cells of wall at each end fits in
// one 64-bit key; the four directions use at most 2 * 20 - 1 lines each.
constexpr int LineSlots = 2 * MaxBoardSize - 1;
constexpr int LineOffset = GridPad; // the key position of a line's first board cell
// The longest pattern window half any rule uses (RuleHalfWindow).
constexpr int MaxHalfWindow = 5;

// The candidate rows: a mask of columns per row, with two rows of margin
// above and below the board so that a stone's 5 x 5 area needs no clipping
// at the top and bottom edges.
constexpr int CandidateMargin = 2;
constexpr int CandidateRows = MaxBoardSize + 2 * CandidateMargin;

// A cell's two patterns as they stood before a move changed them.
struct PatternSave {
    Square cell;
    std::array<Pattern4, 2> pattern;
};

// What a move overwrote besides the patterns, for UndoMove to put back.
struct MoveSave {
    std::array<std::array<int32_t, ClassCount>, 2> classCount;
    std::array<std::array<int32_t, 2>, 2> scoreSum;
    // The candidate rows of the stone's 5 x 5 area, top row first.
    std::array<uint32_t, 2 * CandidateMargin + 1> candidates;
    // Where the move's saved patterns begin in Board::patternSaves.
    int32_t firstPattern;
};

// Each move refreshes at most 2 * half cells along each of its four lines.
constexpr int MaxPatternSaves = MaxMoves * DirectionCount * 2 * MaxHalfWindow;

struct Board {
    // The rule's tables the patterns are read from; set by ResetBoard.
    const RuleTables* tables = nullptr;
    int size = 0;
    int half = 4; // pattern window half length, from the rule
    Color toMove = Black;
    int moveCount = 0;
    uint64_t hash = 0;
    std::array<uint8_t, GridCells> cell{};
    // The candidate set: the empty cells with a stone in their 5 x 5 square,
    // a bit per column (x) in a mask per row (y + CandidateMargin); and the
    // occupied cells the same way. Walked by Candidates.
    std::array<uint32_t, CandidateRows> candidates{};
    std::array<uint32_t, CandidateRows> occupied{};
    uint32_t columns = 0; // the board's columns as a mask
    std::array<std::array<Pattern4, GridCells>, 2> pattern{};
    std::array<std::array<uint64_t, LineSlots>, DirectionCount> lineKey{};
    // Empty cells of the board by class, per side.
    std::array<std::array<int32_t, ClassCount>, 2> classCount{};
    // Sum of the evaluation's cell scores over the empty cells, per side and
    // SumKind (the worth to the side to move, to the side that waits).
    std::array<std::array<int32_t, 2>, 2> scoreSum{};
    std::array<Square, MaxMoves + 1> history{};
    // The board's squares in row order, for the scans.
    std::array<Square, MaxMoves> squares{};
    int squareCount = 0;
    // The undo stack: one record per stone on the board, and the patterns
    // each move overwrote, in the order they were saved.
    std::array<MoveSave, MaxMoves> undo{};
    std::array<PatternSave, MaxPatternSaves> patternSaves{};
    int patternSaveCount = 0;
};

// Empties the board for a size (MinBoardSize..MaxBoardSize) under a rule's
// tables; Black to move.
void ResetBoard(Board& board, int size, const RuleTables& tables);
// The same under the tables the board has (freestyle's when it has none).
void ResetBoard(Board& board, int size);

inline bool IsEmpty(const Board& board, Square s) {
    return board.cell[static_cast<size_t>(s)] == CellEmpty;
}
inline CellClass ClassAt(const Board& board, Color c, Square s) {
    return ClassOf(*board.tables, c, board.pattern[c][static_cast<size_t>(s)]);
}
// The candidate set in board order (rows top to bottom, each left to right),
// for `for (const Square s : Candidates(board))`.
class Candidates {
public:
    explicit Candidates(const Board& board)
        : rows_(board.candidates.data() + CandidateMargin), size_(board.size) {}
    struct End {};
    class Iterator {
    public:
        Iterator(const uint32_t* rows, int size) : rows_(rows), size_(size) { NextRow(); }
        Square operator*() const { return MakeSquare(std::countr_zero(bits_), y_); }
        Iterator& operator++() {
            bits_ &= bits_ - 1;
            if (bits_ == 0)
                NextRow();
            return *this;
        }
        bool operator!=(End) const { return y_ < size_; }

    private:
        void NextRow() {
            while (++y_ < size_ && (bits_ = rows_[y_]) == 0) {
            }
        }
        const uint32_t* rows_;
        int size_;
        int y_ = -1;
        uint32_t bits_ = 0;
    };
    Iterator begin() const { return Iterator(rows_, size_); }
    End end() const { return {}; }

private:
    const uint32_t* rows_;
    int size_;
};

// Calls f(s) for each cell of the candidate set, in the same order.
template <typename F> inline void ForEachCandidate(const Board& board, F&& f) {
    for (int y = 0; y < board.size; ++y)
        for (uint32_t bits = board.candidates[static_cast<size_t>(y + CandidateMargin)]; bits != 0;
             bits &= bits - 1)
            f(MakeSquare(std::countr_zero(bits), y));
}

inline bool BoardFull(const Board& board) {
    return board.moveCount >= board.size * board.size;
}

// Puts a stone of the side to move on the empty square and passes the turn.
void MakeMove(Board& board, Square s);
// The key the position will have once the side to move plays `s`: known
// before the move is made, so the table's bucket can be fetched while the
// move's patterns are worked out.
inline uint64_t HashAfter(const Board& board, Square s) {
    return board.hash ^ zobrist.stone[board.toMove][static_cast<size_t>(s)] ^ zobrist.side;
}
// Takes the last stone back, putting back what MakeMove saved.
void UndoMove(Board& board);
// Gives the turn to `c` (a position set up stone by stone).
void SetToMove(Board& board, Color c);
// Puts a stone of `c` on the empty square; then the other side is to move.
void PutStone(Board& board, Square s, Color c);
// Passes the turn without a stone (the threat searches ask what the other
// side could do if it were to move).
void MakeNullMove(Board& board);
inline void UndoNullMove(Board& board) {
    MakeNullMove(board);
}

// The cells where `c` makes five at once, up to `limit` of them.
int FindFiveCells(const Board& board, Color c, Square* cells, int limit);

// The patterns and sums worked out from the stones alone under `tables`:
// the same position under another rule's tables, or (under its own) a check
// of the incremental updates.
Board RecomputedBoard(const Board& board, const RuleTables& tables);
inline Board RecomputedBoard(const Board& board) {
    return RecomputedBoard(board, *board.tables);
}

} // namespace plus
