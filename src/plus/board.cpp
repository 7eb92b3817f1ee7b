#include "plus/board.h"

#include <utility>

#include "plus/eval.h"
#include "plus/zobrist.h"

namespace plus {

namespace {

// Which line of each direction a square lies on and where in its key. The
// numbering does not depend on the board size: a smaller board's lines are
// the same keys with more wall in them.
struct LineGeometry {
    uint8_t line[DirectionCount][GridCells];
    uint8_t position[DirectionCount][GridCells];
};

constexpr LineGeometry MakeLineGeometry() {
    LineGeometry g{};
    for (int y = 0; y < MaxBoardSize; ++y) {
        for (int x = 0; x < MaxBoardSize; ++x) {
            const Square s = MakeSquare(x, y);
            const int lines[DirectionCount] = {y, x, x - y + MaxBoardSize - 1, x + y};
            const int positions[DirectionCount] = {x, y, x, x};
            for (int d = 0; d < DirectionCount; ++d) {
                g.line[d][s] = static_cast<uint8_t>(lines[d]);
                g.position[d][s] = static_cast<uint8_t>(positions[d] + LineOffset);
            }
        }
    }
    return g;
}

constexpr LineGeometry geometry = MakeLineGeometry();

// The pattern window of the cell at key position `position`: the `half`
// cells on each side of it, the cell itself left out.
inline uint32_t Neighbours(uint64_t lineKey, int position, int half) {
    const uint64_t key = lineKey >> (2 * (position - half));
    const uint32_t lowMask = (1u << (2 * half)) - 1;
    return static_cast<uint32_t>(key & lowMask) |
           (static_cast<uint32_t>((key >> (2 * half + 2)) & lowMask) << (2 * half));
}

// What a move reads and gathers while it refreshes its cells: each side's
// worths by combination and the combination of four patterns, the line
// table, where the saved patterns go, and the change of each side's worth
// words (CellWorth), added to the sums once at the end.
struct MoveRefresh {
    // The stone's own cell and each refreshed one: one change a side each.
    static_assert(1 + DirectionCount * 2 * MaxHalfWindow <= MaxWorthTerms);
    const CellWorth* worth[2];
    const uint16_t* combo;
    const uint8_t* lineBoth;
    PatternSave* save;
    uint64_t sum[2] = {0, 0};
};

// Each side's class counts and sums lose the cell `s`, which a stone takes:
// its worths give way to none (and the biases cancel as in a change).
void TakeCell(Board& b, Square s, MoveRefresh& r) {
    constexpr CellWorth nothing = MakeCellWorth(0, 0, ClassNone);
    for (Color c : {Black, White}) {
        const CellWorth worth = r.worth[c][r.combo[b.pattern[c][static_cast<size_t>(s)]]];
        --b.classCount[c][WorthClass(worth)];
        r.sum[c] += nothing - worth;
    }
}

void AddSums(Board& b, const MoveRefresh& r) {
    for (Color c : {Black, White}) {
        const WorthChange change = WorthChangeOf(r.sum[c]);
        for (int k = 0; k < SumKinds; ++k)
            b.scoreSum[c][k] += change.score[k];
    }
}

// Sets the side's pattern of the cell in direction D to `line`, given the
// patterns it has, moving its class count and worth with it when the
// pattern changes.
template <int D>
inline void SetLinePattern(Board& b, MoveRefresh& r, Color c, size_t t, Pattern4 old,
                           uint32_t line) {
    const auto next = static_cast<Pattern4>((old & ~(0xFu << (4 * D))) | (line << (4 * D)));
    if (next == old)
        return;
    const CellWorth before = r.worth[c][r.combo[old]];
    const CellWorth after = r.worth[c][r.combo[next]];
    --b.classCount[c][WorthClass(before)];
    ++b.classCount[c][WorthClass(after)];
    r.sum[c] += after - before;
    b.pattern[c][t] = next;
}

// The cell K steps from s in direction D, given its window of the line key
// (2 * Half + 1 cells from bit 0, the cell itself in the middle): if it is
// empty, its patterns are saved, for UndoMove, and looked up again.
template <int Half, int D, int K>
inline void RefreshCell(Board& b, Square s, uint64_t window, MoveRefresh& r) {
    constexpr int sideBits = 2 * Half;
    constexpr uint64_t sideMask = (uint64_t{1} << sideBits) - 1;
    if ((window & (uint64_t{3} << sideBits)) != 0)
        return; // a stone or the wall
    const auto t = static_cast<size_t>(s + K * DirectionStep[D]);
    const Pattern4 oldBlack = b.pattern[Black][t];
    const Pattern4 oldWhite = b.pattern[White][t];
    *r.save++ = {static_cast<Square>(t), {oldBlack, oldWhite}};
    const uint32_t both =
        r.lineBoth[(window & sideMask) | ((window >> 2) & (sideMask << sideBits))];
    SetLinePattern<D>(b, r, Black, t, oldBlack, both & 0xF);
    SetLinePattern<D>(b, r, White, t, oldWhite, both >> 4);
}

// The cells within Half of s along its line in direction D. Two shifts of
// the line key by the stone's position line up the windows of the cells
// past it and before it; each cell's window is then a shift by a constant.
// The refresh is worked on in a copy, which the compiler keeps in
// registers.
template <int Half, int D, int... K>
inline void RefreshLine(Board& b, Square s, MoveRefresh& out, std::integer_sequence<int, K...>) {
    constexpr int windowBits = 2 * (2 * Half + 1);
    MoveRefresh r = out;
    const uint64_t key = b.lineKey[D][geometry.line[D][s]];
    const int position = geometry.position[D][s];
    // Past the stone: the window of the cell at K + 1 from bit 2 * K (the
    // first board cell of a key lies at LineOffset >= Half, so the shift is
    // never negative and each window's middle lies in the key).
    const uint64_t past = key >> (2 * (position + 1 - Half));
    // Before it: the window of the cell at -(K + 1) ends 2 * K bits below
    // the top bit; the last board cell lies at most 32 - Half into the key.
    const uint64_t before = key << (2 * (32 - position - Half));
    (RefreshCell<Half, D, K + 1>(b, s, past >> (2 * K), r), ...);
    (RefreshCell<Half, D, -(K + 1)>(b, s, before >> (64 - windowBits - 2 * K), r), ...);
    out = r;
}

// Every empty cell whose pattern window holds s, in every direction; each
// cell's patterns are saved first, for UndoMove. Whether a cell is empty is
// read from the line key, which holds the stone already.
template <int Half> void RefreshAround(Board& b, Square s, MoveRefresh& r) {
    static_assert(LineOffset >= Half && MaxBoardSize + LineOffset + Half <= 33);
    const auto cells = std::make_integer_sequence<int, Half>{};
    RefreshLine<Half, 0>(b, s, r, cells);
    RefreshLine<Half, 1>(b, s, r, cells);
    RefreshLine<Half, 2>(b, s, r, cells);
    RefreshLine<Half, 3>(b, s, r, cells);
}

// Adds the empty cells of the stone's 5 x 5 area to the candidate set and
// takes its own cell out, saving the rows it changes.
void AddCandidates(Board& b, Square s, MoveSave& save) {
    const int x = SquareX(s);
    const int y = SquareY(s);
    const uint32_t area = ((0x1Fu << x) >> CandidateMargin) & b.columns;
    // Row y of the board is row y + CandidateMargin of the masks.
    b.occupied[static_cast<size_t>(y + CandidateMargin)] |= 1u << x;
    for (int r = 0; r <= 2 * CandidateMargin; ++r) {
        uint32_t& row = b.candidates[static_cast<size_t>(y + r)];
        save.candidates[static_cast<size_t>(r)] = row;
        row = (row | area) & ~b.occupied[static_cast<size_t>(y + r)];
    }
}

void RemoveCandidates(Board& b, Square s, const MoveSave& save) {
    const int x = SquareX(s);
    const int y = SquareY(s);
    b.occupied[static_cast<size_t>(y + CandidateMargin)] &= ~(1u << x);
    for (int r = 0; r <= 2 * CandidateMargin; ++r)
        b.candidates[static_cast<size_t>(y + r)] = save.candidates[static_cast<size_t>(r)];
}

void SetCellCode(Board& b, Square s, uint8_t code) {
    b.cell[static_cast<size_t>(s)] = code;
    for (int d = 0; d < DirectionCount; ++d) {
        uint64_t& key = b.lineKey[d][geometry.line[d][s]];
        const int shift = 2 * geometry.position[d][s];
        key = (key & ~(uint64_t{3} << shift)) | (uint64_t{code} << shift);
    }
}

} // namespace

void ResetBoard(Board& board, int size, const RuleTables& tables) {
    board = Board{};
    board.tables = &tables;
    board.size = size;
    board.half = tables.pattern.half;
    board.columns = (1u << size) - 1;
    board.cell.fill(CellWall);
    for (auto& keys : board.lineKey)
        keys.fill(~uint64_t{0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Square s = MakeSquare(x, y);
            board.squares[static_cast<size_t>(board.squareCount++)] = s;
            SetCellCode(board, s, CellEmpty);
        }
    // Every cell's patterns from the line keys, then the counts and sums.
    for (int i = 0; i < board.squareCount; ++i) {
        const Square s = board.squares[static_cast<size_t>(i)];
        for (int d = 0; d < DirectionCount; ++d) {
            const uint32_t both = tables.pattern.lineBoth[Neighbours(
                board.lineKey[d][geometry.line[d][s]], geometry.position[d][s], board.half)];
            for (Color c : {Black, White})
                board.pattern[c][static_cast<size_t>(s)] |=
                    static_cast<Pattern4>((c == Black ? both & 0xF : both >> 4) << (4 * d));
        }
    }
    for (Color c : {Black, White}) {
        const CellWorth* worth = tables.eval.worth[tables.eval.slot[c]];
        for (int i = 0; i < board.squareCount; ++i) {
            const CellWorth w = worth[board.pattern[c][static_cast<size_t>(board.squares[i])]];
            ++board.classCount[c][WorthClass(w)];
            for (int k = 0; k < SumKinds; ++k)
                board.scoreSum[c][k] += WorthScore(w, static_cast<SumKind>(k));
        }
    }
}

void ResetBoard(Board& board, int size) {
    ResetBoard(board, size, board.tables != nullptr ? *board.tables : TablesFor(Rule::Freestyle));
}

void MakeMove(Board& board, Square s) {
    const Color c = board.toMove;
    MoveSave& save = board.undo[static_cast<size_t>(board.moveCount)];
    save.classCount = board.classCount;
    save.scoreSum = board.scoreSum;
    save.firstPattern = board.patternSaveCount;
    const EvalTables& eval = board.tables->eval;
    MoveRefresh refresh{{eval.comboWorth[eval.slot[Black]], eval.comboWorth[eval.slot[White]]},
                        eval.combo,
                        board.tables->pattern.lineBoth.data(),
                        &board.patternSaves[static_cast<size_t>(board.patternSaveCount)]};
    TakeCell(board, s, refresh);
    SetCellCode(board, s, StoneCode(c));
    if (board.half == MaxHalfWindow)
        RefreshAround<MaxHalfWindow>(board, s, refresh);
    else
        RefreshAround<MaxHalfWindow - 1>(board, s, refresh);
    board.patternSaveCount = static_cast<int>(refresh.save - board.patternSaves.data());
    AddSums(board, refresh);
    AddCandidates(board, s, save);
    board.hash = HashAfter(board, s);
    board.toMove = Opponent(c);
    board.history[static_cast<size_t>(board.moveCount++)] = s;
}

void UndoMove(Board& board) {
    const Square s = board.history[static_cast<size_t>(--board.moveCount)];
    const MoveSave& save = board.undo[static_cast<size_t>(board.moveCount)];
    const Color c = Opponent(board.toMove);
    board.toMove = c;
    board.hash ^= zobrist.stone[c][static_cast<size_t>(s)] ^ zobrist.side;
    RemoveCandidates(board, s, save);
    SetCellCode(board, s, CellEmpty);
    for (int i = board.patternSaveCount; i-- > save.firstPattern;) {
        const PatternSave& p = board.patternSaves[static_cast<size_t>(i)];
        board.pattern[Black][static_cast<size_t>(p.cell)] = p.pattern[Black];
        board.pattern[White][static_cast<size_t>(p.cell)] = p.pattern[White];
    }
    board.patternSaveCount = save.firstPattern;
    // The cell's own patterns were left as they stood when the stone came,
    // and the counts and sums come back whole.
    board.classCount = save.classCount;
    board.scoreSum = save.scoreSum;
}

void MakeNullMove(Board& board) {
    board.toMove = Opponent(board.toMove);
    board.hash ^= zobrist.side;
}

void SetToMove(Board& board, Color c) {
    if (board.toMove != c)
        MakeNullMove(board);
}

void PutStone(Board& board, Square s, Color c) {
    SetToMove(board, c);
    MakeMove(board, s);
}

int FindFiveCells(const Board& board, Color c, Square* cells, int limit) {
    int found = 0;
    if (board.classCount[c][ClassFive] == 0)
        return 0;
    for (const Square s : Candidates(board)) {
        if (found >= limit)
            break;
        if (ClassAt(board, c, s) == ClassFive)
            cells[found++] = s;
    }
    return found;
}

Board RecomputedBoard(const Board& board, const RuleTables& tables) {
    Board fresh;
    ResetBoard(fresh, board.size, tables);
    for (int i = 0; i < board.moveCount; ++i) {
        const Square s = board.history[static_cast<size_t>(i)];
        const uint8_t code = board.cell[static_cast<size_t>(s)];
        PutStone(fresh, s, code == CellBlack ? Black : White);
    }
    SetToMove(fresh, board.toMove);
    return fresh;
}

} // namespace plus
