#include "plus/board.h"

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

void Tally(Board& b, Square s, int sign) {
    const RuleTables& t = *b.tables;
    for (Color c : {Black, White}) {
        const Pattern4 p4 = b.pattern[c][static_cast<size_t>(s)];
        const CellWorth& worth = t.eval.worth[t.eval.slot[c]][p4];
        b.classCount[c][worth.cls] += sign;
        for (int k = 0; k < SumKinds; ++k)
            b.scoreSum[c][k] += sign * worth.score[k];
    }
}

// The pattern window of the cell at key position `position`: the `half`
// cells on each side of it, the cell itself left out.
inline uint32_t Neighbours(uint64_t lineKey, int position, int half) {
    const uint64_t key = lineKey >> (2 * (position - half));
    const uint32_t lowMask = (1u << (2 * half)) - 1;
    return static_cast<uint32_t>(key & lowMask) |
           (static_cast<uint32_t>((key >> (2 * half + 2)) & lowMask) << (2 * half));
}

// Each side's table of worths, read once per move.
struct SideWorth {
    explicit SideWorth(const EvalTables& eval)
        : of{eval.worth[eval.slot[Black]], eval.worth[eval.slot[White]]} {}
    const CellWorth* of[2];
};

// The score sums' changes while a move's cells are refreshed, added to the
// board's once at the end.
struct SumChange {
    int32_t of[2][SumKinds] = {};
};

// Sets the cell's pattern in direction d for both sides from `both` (the
// line table's entry: Black's pattern in the low nibble, White's above),
// given the patterns it has, and moves the class counts and `sums` with it.
inline void SetLinePatterns(Board& b, const SideWorth& worth, Square t, int d, uint32_t both,
                            const Pattern4 (&old)[2], SumChange& sums) {
    const int shift = 4 * d;
    const uint32_t others = ~(0xFu << shift);
    for (Color c : {Black, White}) {
        const uint32_t line = c == Black ? (both & 0xF) : (both >> 4);
        const Pattern4 next = static_cast<Pattern4>((old[c] & others) | (line << shift));
        if (next == old[c])
            continue;
        const CellWorth before = worth.of[c][old[c]];
        const CellWorth after = worth.of[c][next];
        --b.classCount[c][before.cls];
        ++b.classCount[c][after.cls];
        for (int k = 0; k < SumKinds; ++k)
            sums.of[c][k] += after.score[k] - before.score[k];
        b.pattern[c][static_cast<size_t>(t)] = next;
    }
}

void AddSums(Board& b, const SumChange& sums) {
    for (Color c : {Black, White})
        for (int k = 0; k < SumKinds; ++k)
            b.scoreSum[c][k] += sums.of[c][k];
}

// Looks the cell's pattern in direction d up again from its line key.
void RefreshCell(Board& b, const RuleTables& tables, Square t, int d) {
    const uint32_t neighbours =
        Neighbours(b.lineKey[d][geometry.line[d][t]], geometry.position[d][t], b.half);
    const Pattern4 old[2] = {b.pattern[Black][static_cast<size_t>(t)],
                             b.pattern[White][static_cast<size_t>(t)]};
    SumChange sums;
    SetLinePatterns(b, SideWorth(tables.eval), t, d, tables.pattern.lineBoth[neighbours], old,
                    sums);
    AddSums(b, sums);
}

// Every empty cell whose pattern window holds s, in every direction; each
// cell's patterns are saved first, for UndoMove. The window half is a
// constant here, so the walk along each line unrolls; whether a cell is
// empty is read from the line key, which holds the stone already.
template <int Half> void RefreshAround(Board& b, Square s) {
    const RuleTables& tables = *b.tables;
    const uint8_t* lineBoth = tables.pattern.lineBoth.data();
    const SideWorth worth(tables.eval);
    PatternSave* save = &b.patternSaves[static_cast<size_t>(b.patternSaveCount)];
    SumChange sums;
    for (int d = 0; d < DirectionCount; ++d) {
        const uint64_t key = b.lineKey[d][geometry.line[d][s]];
        const int position = geometry.position[d][s];
        const int step = DirectionStep[d];
        const auto refresh = [&](int k) {
            const int at = position + k;
            if (((key >> (2 * at)) & 3) != CellEmpty)
                return;
            const Square t = static_cast<Square>(s + k * step);
            const Pattern4 old[2] = {b.pattern[Black][static_cast<size_t>(t)],
                                     b.pattern[White][static_cast<size_t>(t)]};
            *save++ = {t, {old[Black], old[White]}};
            SetLinePatterns(b, worth, t, d, lineBoth[Neighbours(key, at, Half)], old, sums);
        };
        for (int k = 1; k <= Half; ++k) {
            refresh(k);
            refresh(-k);
        }
    }
    b.patternSaveCount = static_cast<int>(save - b.patternSaves.data());
    AddSums(b, sums);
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
    for (Color c : {Black, White}) {
        board.classCount[c][ClassOf(tables, c, 0)] = board.squareCount;
        for (int k = 0; k < SumKinds; ++k)
            board.scoreSum[c][k] =
                board.squareCount * CellScore(tables.eval, c, 0, static_cast<SumKind>(k));
    }
    for (int i = 0; i < board.squareCount; ++i)
        for (int d = 0; d < DirectionCount; ++d)
            RefreshCell(board, tables, board.squares[static_cast<size_t>(i)], d);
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
    Tally(board, s, -1);
    SetCellCode(board, s, StoneCode(c));
    if (board.half == MaxHalfWindow)
        RefreshAround<MaxHalfWindow>(board, s);
    else
        RefreshAround<MaxHalfWindow - 1>(board, s);
    AddCandidates(board, s, save);
    board.hash ^= zobrist.stone[c][static_cast<size_t>(s)] ^ zobrist.side;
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
