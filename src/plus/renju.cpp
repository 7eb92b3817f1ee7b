#include "plus/renju.h"

#include <array>
#include <vector>

namespace plus {

namespace {

// A line through the cell as the judge reads it: the cell and this many on
// each side. An exact five through the cell lies within four cells of it, and
// the cells just beyond its ends tell it from an overline.
constexpr int JudgeHalf = 5;
constexpr int JudgeLength = 2 * JudgeHalf + 1;
constexpr int JudgeNeighbours = 2 * JudgeHalf;

// Black's view of a cell: empty, Black, or shut (a White stone or the edge).
constexpr uint8_t JudgeEmpty = 0;
constexpr uint8_t JudgeBlack = 1;
constexpr uint8_t JudgeShut = 2;
constexpr int JudgeStates = 3;

constexpr int PowerOf(int base, int exponent) {
    int p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= base;
    return p;
}
constexpr int JudgeLineCount = PowerOf(JudgeStates, JudgeNeighbours);

// The offset of neighbour i along the line: the low half first, the cell
// itself left out (the layout of the pattern keys).
constexpr int NeighbourOffset(int i) {
    return i < JudgeHalf ? i - JudgeHalf : i - JudgeHalf + 1;
}

// What Black's stone on the cell makes along one line.
struct RenjuLine {
    bool five = false;     // exactly five through the cell
    bool overline = false; // six or more through the cell
    uint8_t fours = 0;     // distinct fours through the cell
    // Neighbours (bit i: neighbour i) where a further stone makes a straight
    // four through the cell and itself: the line's three, if one of them is
    // no forbidden point. Only for a line with no four.
    uint16_t straightFourCells = 0;
};

// The unbroken row of Black through the middle of the line: its ends.
void RunThroughMiddle(const uint8_t* line, int& low, int& high) {
    low = high = JudgeHalf;
    while (low > 0 && line[low - 1] == JudgeBlack)
        --low;
    while (high < JudgeLength - 1 && line[high + 1] == JudgeBlack)
        ++high;
}

// Each four through the middle as the set of its stones (bit per line
// position), and how many empty cells make it five; returns the number of
// distinct fours.
int FoursThroughMiddle(uint8_t* line, uint16_t* fourSets, int* fiveCells) {
    int count = 0;
    for (int t = 0; t < JudgeLength; ++t) {
        if (line[t] != JudgeEmpty)
            continue;
        line[t] = JudgeBlack;
        int low = 0;
        int high = 0;
        RunThroughMiddle(line, low, high);
        line[t] = JudgeEmpty;
        if (high - low + 1 != 5 || t < low || t > high)
            continue;
        uint16_t set = 0;
        for (int k = low; k <= high; ++k)
            if (k != t)
                set = static_cast<uint16_t>(set | (1u << k));
        int i = 0;
        while (i < count && fourSets[i] != set)
            ++i;
        if (i == count) {
            fourSets[count] = set;
            fiveCells[count++] = 0;
        }
        ++fiveCells[i];
    }
    return count;
}

RenjuLine JudgeLine(uint8_t* line) {
    RenjuLine result;
    int low = 0;
    int high = 0;
    RunThroughMiddle(line, low, high);
    const int run = high - low + 1;
    if (run == 5) {
        result.five = true;
        return result;
    }
    if (run > 5) {
        result.overline = true;
        return result;
    }
    uint16_t sets[JudgeLength];
    int cells[JudgeLength];
    result.fours = static_cast<uint8_t>(FoursThroughMiddle(line, sets, cells));
    if (result.fours > 0)
        return result;
    for (int i = 0; i < JudgeNeighbours; ++i) {
        const int t = JudgeHalf + NeighbourOffset(i);
        if (line[t] != JudgeEmpty)
            continue;
        line[t] = JudgeBlack;
        const int fours = FoursThroughMiddle(line, sets, cells);
        line[t] = JudgeEmpty;
        for (int k = 0; k < fours; ++k)
            if (cells[k] >= 2 && (sets[k] & (1u << t)) != 0)
                result.straightFourCells =
                    static_cast<uint16_t>(result.straightFourCells | (1u << i));
    }
    return result;
}

struct RenjuTables {
    std::vector<RenjuLine> line; // by the base-3 index of the neighbours
};

RenjuTables MakeRenjuTables() {
    RenjuTables t;
    t.line.resize(JudgeLineCount);
    uint8_t line[JudgeLength];
    for (int index = 0; index < JudgeLineCount; ++index) {
        int rest = index;
        for (int i = 0; i < JudgeNeighbours; ++i, rest /= JudgeStates)
            line[JudgeHalf + NeighbourOffset(i)] = static_cast<uint8_t>(rest % JudgeStates);
        line[JudgeHalf] = JudgeBlack;
        t.line[static_cast<size_t>(index)] = JudgeLine(line);
    }
    return t;
}

const RenjuTables& Tables() {
    static const RenjuTables tables = MakeRenjuTables();
    return tables;
}

constexpr uint8_t JudgeCell(uint8_t code) {
    return code == CellEmpty ? JudgeEmpty : code == CellBlack ? JudgeBlack : JudgeShut;
}

const RenjuLine& LineAt(const RenjuTables& t, const uint8_t* cell, Square s, int d) {
    const int step = DirectionStep[d];
    int index = 0;
    for (int i = JudgeNeighbours - 1; i >= 0; --i)
        index = index * JudgeStates + JudgeCell(cell[s + NeighbourOffset(i) * step]);
    return t.line[static_cast<size_t>(index)];
}

using Cells = std::array<uint8_t, GridCells>;

// The judgement on a cell array that the three test lays stones on.
Forbidden Judge(const RenjuTables& t, Cells& cell, Square s, int depth) {
    const RenjuLine* lines[DirectionCount];
    bool overline = false;
    int fours = 0;
    int threeLines = 0;
    for (int d = 0; d < DirectionCount; ++d) {
        lines[d] = &LineAt(t, cell.data(), s, d);
        if (lines[d]->five)
            return Forbidden::None;
        overline = overline || lines[d]->overline;
        fours += lines[d]->fours;
        threeLines += lines[d]->straightFourCells != 0 ? 1 : 0;
    }
    if (overline)
        return Forbidden::Overline;
    if (fours >= 2)
        return Forbidden::DoubleFour;
    if (threeLines < 2 || depth > MaxThreeDepth)
        return Forbidden::None;
    cell[static_cast<size_t>(s)] = CellBlack;
    int threes = 0;
    for (int d = 0; d < DirectionCount && threes < 2; ++d) {
        for (int i = 0; i < JudgeNeighbours; ++i) {
            if ((lines[d]->straightFourCells & (1u << i)) == 0)
                continue;
            const Square four = static_cast<Square>(s + NeighbourOffset(i) * DirectionStep[d]);
            if (Judge(t, cell, four, depth + 1) == Forbidden::None) {
                ++threes;
                break;
            }
        }
    }
    cell[static_cast<size_t>(s)] = CellEmpty;
    return threes >= 2 ? Forbidden::DoubleThree : Forbidden::None;
}

// Black's unbroken stones next to `s` along direction d, both ways.
int BlackRunBeside(const Board& board, Square s, int d) {
    int run = 0;
    for (int sign : {-1, 1})
        for (Square t = static_cast<Square>(s + sign * DirectionStep[d]);
             board.cell[static_cast<size_t>(t)] == CellBlack;
             t = static_cast<Square>(t + sign * DirectionStep[d]))
            ++run;
    return run;
}

} // namespace

void PrepareRenjuTables() {
    Tables();
}

Forbidden ForbiddenReason(const Board& board, Square s) {
    if (!IsEmpty(board, s))
        return Forbidden::None;
    Cells cell = board.cell;
    return Judge(Tables(), cell, s, 0);
}

bool IsForbidden(const Board& board, Square s) {
    // Every four and three of Black's stone shows in Black's line pattern as
    // at least a flex three, under renju's tables and freestyle's alike; a
    // double four in one line as a flex four (or a five, where an overline
    // counts as one); an overline as a five, or under renju's tables as a
    // dead line with five stones beside the cell.
    const Pattern4 p4 = board.pattern[Black][static_cast<size_t>(s)];
    int threats = 0;
    bool suspect = false;
    for (int d = 0; d < DirectionCount; ++d) {
        const Pattern p = PatternIn(p4, d);
        threats += p >= PatF3 ? 1 : 0;
        suspect = suspect || p >= PatF4 || (p == PatDead && BlackRunBeside(board, s, d) >= 5);
    }
    if (!suspect && threats < 2)
        return false;
    return ForbiddenReason(board, s) != Forbidden::None;
}

Square FirstPlayable(const Board& board, Color c, CellClass cls) {
    for (int i = 0; i < board.squareCount; ++i) {
        const Square s = board.squares[static_cast<size_t>(i)];
        if (IsEmpty(board, s) && ClassAt(board, c, s) == cls && MayPlay(board, c, s))
            return s;
    }
    return NoSquare;
}

int ForbiddenPoints(const Board& board, Square* points) {
    int n = 0;
    for (int i = 0; i < board.squareCount; ++i) {
        const Square s = board.squares[static_cast<size_t>(i)];
        if (IsEmpty(board, s) && IsForbidden(board, s))
            points[n++] = s;
    }
    return n;
}

} // namespace plus
