#include "plus/pattern.h"

#include <algorithm>

namespace plus {

namespace {

// Cells of a line as the classifier sees them for one side.
constexpr uint8_t LineEmpty = 0;
constexpr uint8_t LineOwn = 1;
constexpr uint8_t LineBlocked = 2; // the other side's stone, or the edge
constexpr uint8_t LineEdge = 3;    // the edge where it is not a stone: caro's five may end there
constexpr int FiveLength = 5;

// Cell states a line is read in: caro tells the edge from a stone.
int LineStates(FiveRule five) {
    return five == FiveRule::FiveOrMoreUnshut ? 4 : 3;
}

struct LineClassifier {
    FiveRule five;
    int half;
    int length;                // 2 * half + 1, the cell itself in the middle
    int states;                // cell states, the base of the line index
    std::vector<uint8_t> memo; // by line index; PatternCount while unknown

    LineClassifier(FiveRule f, int h) : five(f), half(h), length(2 * h + 1), states(LineStates(f)) {
        int count = 1;
        for (int i = 0; i < length; ++i)
            count *= states;
        memo.assign(static_cast<size_t>(count), PatternCount);
    }

    // A five through the middle cell that wins under the rule. Windows are
    // those that hold the middle cell, so every five counted uses it.
    bool HasFive(const uint8_t* line) const {
        for (int s = half - (FiveLength - 1); s <= half; ++s) {
            if (s < 0 || s + FiveLength > length)
                continue;
            bool all = true;
            for (int k = s; k < s + FiveLength && all; ++k)
                all = line[k] == LineOwn;
            if (!all)
                continue;
            if (five == FiveRule::FiveOrMore)
                return true;
            const uint8_t before = s > 0 ? line[s - 1] : LineBlocked;
            const uint8_t after = s + FiveLength < length ? line[s + FiveLength] : LineBlocked;
            if (before == LineOwn || after == LineOwn) {
                if (five == FiveRule::FiveOrMoreUnshut)
                    return true; // caro's overline wins whatever shuts it
                continue;        // an overline is nothing
            }
            if (five == FiveRule::FiveOrMoreUnshut && before == LineBlocked && after == LineBlocked)
                continue; // a five shut at both ends by the other side's stones
            return true;
        }
        return false;
    }

    int Index(const uint8_t* line) const {
        int index = 0;
        for (int i = 0; i < length; ++i)
            index = index * states + line[i];
        return index;
    }
    // The pattern of a line whose middle cell holds the side's stone.
    Pattern Level(uint8_t* line) {
        uint8_t& known = memo[static_cast<size_t>(Index(line))];
        if (known != PatternCount)
            return static_cast<Pattern>(known);
        Pattern result = PatDead;
        if (HasFive(line)) {
            result = PatF5;
        } else {
            // Two five points make a flex four, as the search takes two five
            // cells for a win. Under caro one stone may answer both (on the
            // left gap of O.XXXX.O or ..XXXX.O: it takes one and shuts the
            // other's five); tables that said so beside a search that does
            // not lost 90 Elo (tools/match_results.md).
            int fivePoints = 0;
            for (int i = 0; i < length; ++i) {
                if (line[i] != LineEmpty)
                    continue;
                line[i] = LineOwn;
                fivePoints += HasFive(line) ? 1 : 0;
                line[i] = LineEmpty;
            }
            if (fivePoints >= 2) {
                result = PatF4;
            } else if (fivePoints == 1) {
                result = PatB4;
            } else {
                // A level below the best that one more stone reaches; dead
                // when no stone ever leads to a five.
                int best = -1;
                for (int i = 0; i < length; ++i) {
                    if (line[i] != LineEmpty)
                        continue;
                    line[i] = LineOwn;
                    const Pattern below = Level(line);
                    line[i] = LineEmpty;
                    if (below != PatDead)
                        best = std::max(best, static_cast<int>(below));
                }
                if (best >= 0)
                    result = static_cast<Pattern>(std::max(best - 2, static_cast<int>(PatB1)));
            }
        }
        memo[static_cast<size_t>(Index(line))] = result;
        return result;
    }
};

// Whether the key's edge cells lie at its ends, as on a board, where the
// cells of a line are one unbroken run; caro, which tells the edge from a
// stone, classifies only such keys.
bool EdgesAtEnds(uint32_t key, int half) {
    bool inside = false;
    for (int i = 0; i < half; ++i) { // the low side, farthest cell first
        const bool edge = ((key >> (2 * i)) & 3) == CellWall;
        if (edge && inside)
            return false;
        inside = inside || !edge;
    }
    inside = false;
    for (int i = 2 * half - 1; i >= half; --i) { // the high side, farthest first
        const bool edge = ((key >> (2 * i)) & 3) == CellWall;
        if (edge && inside)
            return false;
        inside = inside || !edge;
    }
    return true;
}

uint8_t LineCell(uint32_t code, Color c, FiveRule five) {
    if (code == CellEmpty)
        return LineEmpty;
    if (code == CellWall && five == FiveRule::FiveOrMoreUnshut)
        return LineEdge;
    return code == StoneCode(c) ? LineOwn : LineBlocked;
}

} // namespace

FiveRule FiveRuleOf(Rule rule, Color c) {
    switch (rule) {
        case Rule::Freestyle: return FiveRule::FiveOrMore;
        case Rule::Standard: return FiveRule::ExactFive;
        case Rule::Caro: return FiveRule::FiveOrMoreUnshut;
        case Rule::Renju: return c == Black ? FiveRule::ExactFive : FiveRule::FiveOrMore;
    }
    return FiveRule::FiveOrMore;
}

int RuleHalfWindow(Rule rule) {
    return rule == Rule::Freestyle ? 4 : 5;
}

CellClass ClassifyCell(const Pattern (&patterns)[DirectionCount]) {
    int count[PatternCount] = {};
    for (Pattern p : patterns)
        ++count[p];
    if (count[PatF5] > 0)
        return ClassFive;
    if (count[PatF4] > 0 || count[PatB4] >= 2)
        return ClassFlexFour;
    if (count[PatB4] > 0)
        return count[PatF3] > 0 ? ClassFourThree : ClassFour;
    if (count[PatF3] >= 2)
        return ClassDoubleThree;
    if (count[PatF3] > 0)
        return ClassThree;
    if (count[PatB3] > 0)
        return ClassBlockThree;
    if (count[PatF2] >= 2)
        return ClassTwoTwo;
    return ClassNone;
}

namespace {

// Fours (a flex four counts one) and fives among the four patterns.
bool TwoFoursNoFive(const Pattern (&patterns)[DirectionCount]) {
    int fours = 0;
    for (Pattern p : patterns) {
        if (p == PatF5)
            return false;
        fours += p == PatB4 || p == PatF4 ? 1 : 0;
    }
    return fours >= 2;
}

bool PatternsOf(Pattern4 p4, Pattern (&patterns)[DirectionCount]) {
    bool valid = true;
    for (int d = 0; d < DirectionCount; ++d) {
        patterns[d] = PatternIn(p4, d);
        valid = valid && patterns[d] < PatternCount;
    }
    return valid;
}

} // namespace

CellClass ClassifyRenjuBlackCell(const Pattern (&patterns)[DirectionCount]) {
    if (TwoFoursNoFive(patterns))
        return ClassNone;
    const CellClass cls = ClassifyCell(patterns);
    int threes = 0;
    for (Pattern p : patterns)
        threes += p == PatF3 ? 1 : 0;
    if (cls == ClassDoubleThree)
        return ClassThree;
    if (cls == ClassFourThree && threes >= 2)
        return ClassFour;
    return cls;
}

bool ForbiddenByLines(const PatternTables& t, Color c, Pattern4 p4) {
    Pattern patterns[DirectionCount];
    return c == Black && t.knowledge == Rule::Renju && PatternsOf(p4, patterns) &&
           TwoFoursNoFive(patterns);
}

void BuildPatternTables(PatternTables& t, Rule rule, Rule knowledge) {
    t.rule = rule;
    t.knowledge = knowledge;
    t.half = RuleHalfWindow(knowledge);
    const int neighbours = 2 * t.half;
    const uint32_t keys = 1u << (2 * neighbours);
    std::vector<uint8_t> line(static_cast<size_t>(2 * t.half + 1));
    // One classifier per five rule: under renju the colours differ, and the
    // other side's table reuses the first one's memo when they do not.
    std::vector<LineClassifier> classifiers;
    for (Color c : {Black, White}) {
        const FiveRule five = FiveRuleOf(knowledge, c);
        if (classifiers.empty() || classifiers.back().five != five)
            classifiers.emplace_back(five, t.half);
        LineClassifier& classifier = classifiers.back();
        // A key's classifier index is the sum of its two halves' parts (each
        // cell's digit times its power of the base), so each half is worked
        // out once per side rather than once per key.
        const uint32_t halfKeys = 1u << (2 * t.half);
        std::vector<int> power(static_cast<size_t>(classifier.length));
        for (int i = classifier.length - 1, p = 1; i >= 0; --i, p *= classifier.states)
            power[static_cast<size_t>(i)] = p;
        std::vector<int> low(halfKeys);
        std::vector<int> high(halfKeys);
        for (uint32_t k = 0; k < halfKeys; ++k) {
            for (int i = 0; i < t.half; ++i) {
                const uint8_t cell = LineCell((k >> (2 * i)) & 3, c, five);
                low[k] += cell * power[static_cast<size_t>(i)];
                high[k] += cell * power[static_cast<size_t>(i + t.half + 1)];
            }
        }
        const int centre = LineOwn * power[static_cast<size_t>(t.half)];
        t.line[c].assign(keys, PatDead);
        const bool edgesMatter = five == FiveRule::FiveOrMoreUnshut;
        for (uint32_t key = 0; key < keys; ++key) {
            if (edgesMatter && !EdgesAtEnds(key, t.half))
                continue;
            const int index = low[key & (halfKeys - 1)] + high[key >> (2 * t.half)] + centre;
            uint8_t known = classifier.memo[static_cast<size_t>(index)];
            if (known == PatternCount) {
                for (int i = classifier.length - 1, rest = index; i >= 0;
                     --i, rest /= classifier.states)
                    line[static_cast<size_t>(i)] = static_cast<uint8_t>(rest % classifier.states);
                known = classifier.Level(line.data());
            }
            t.line[c][key] = known;
        }
    }
    t.lineBoth.resize(keys);
    for (uint32_t key = 0; key < keys; ++key)
        t.lineBoth[key] = static_cast<uint8_t>(t.line[Black][key] | (t.line[White][key] << 4));
    t.classSlot[White] = LineClassSlot;
    t.classSlot[Black] = knowledge == Rule::Renju ? 1 : LineClassSlot;
    for (Color c : {White, Black}) {
        if (c == Black && t.classSlot[Black] == t.classSlot[White])
            break; // the colours share the first slot
        const bool renjuBlack = c == Black;
        for (int p4 = 0; p4 < Pattern4Count; ++p4) {
            Pattern patterns[DirectionCount];
            CellClass& cls = t.cellClass[t.classSlot[c]][p4];
            if (!PatternsOf(static_cast<Pattern4>(p4), patterns))
                cls = ClassNone;
            else
                cls = renjuBlack ? ClassifyRenjuBlackCell(patterns) : ClassifyCell(patterns);
        }
    }
}

} // namespace plus
