// The engine's analysis and search against the straightforward reference
// kept in src/reference/: on random and game-like boards, with and without
// the ring, the lists, values, root values and node counts must be the same
// to the last field.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "classic/analysis.h"
#include "classic/board.h"
#include "classic/game_record.h"
#include "classic/patterns.h"
#include "classic/position.h"
#include "classic/protocol.h"
#include "classic/search.h"
#include "common/platform.h"
#include "common/scripted.h"
#include "reference/reference_analysis.h"
#include "reference/reference_search.h"
#include "score_board.h"

namespace classic {

namespace {

enum class Ring {
    Laid,    // as after START
    Missing, // as before the first START: ring and margin all empty
    Wild,    // ring cells holding any code, as no game ever leaves them
};

const char* RingName(Ring ring) {
    switch (ring) {
        case Ring::Laid: return "laid";
        case Ring::Missing: return "missing";
        default: return "wild";
    }
}

int32_t RandomInt(std::mt19937& random, int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
}

Board EmptyBoard(std::mt19937& random, Ring ring) {
    Board board{};
    if (ring != Ring::Missing)
        ResetBoard(board);
    if (ring == Ring::Wild) {
        for (int32_t i = 0; i <= RingFar; ++i)
            for (const int32_t j : {0, RingFar}) {
                board[i][j] = RandomInt(random, 0, 3);
                board[j][i] = RandomInt(random, 0, 3);
            }
    }
    return board;
}

// Stones scattered anywhere on the playing area.
Board ScatteredBoard(std::mt19937& random, Ring ring, int32_t stones) {
    Board board = EmptyBoard(random, ring);
    for (int32_t i = 0; i < stones; ++i)
        board[RandomInt(random, PlayFirst, PlayLast)][RandomInt(random, PlayFirst, PlayLast)] =
            RandomInt(random, CellOwn, CellOpponent);
    return board;
}

struct Placed {
    Board board;
    CandidateMove lastOpponent; // the last colour-3 stone placed
};

// Stones in alternating colours, each next to an earlier one, as in a game:
// twos, threes and fours and their crossings arise.
Placed GameLikeBoard(std::mt19937& random, Ring ring, int32_t stones) {
    Placed placed{EmptyBoard(random, ring), {}};
    std::vector<CandidateMove> played;
    int32_t colour = CellOpponent;
    for (int32_t tries = 0; static_cast<int32_t>(played.size()) < stones && tries < 20 * stones;
         ++tries) {
        CandidateMove cell;
        if (played.empty()) {
            cell.x = RandomInt(random, 4, 17);
            cell.y = RandomInt(random, 4, 17);
        } else {
            const CandidateMove& near = played[RandomInt(random, 0, int32_t(played.size()) - 1)];
            cell.x = near.x + RandomInt(random, -2, 2);
            cell.y = near.y + RandomInt(random, -2, 2);
        }
        if (!InPlayingArea(cell.x, cell.y) || placed.board[cell.x][cell.y] != CellEmpty)
            continue;
        placed.board[cell.x][cell.y] = colour;
        if (colour == CellOpponent)
            placed.lastOpponent = cell;
        played.push_back(cell);
        colour = OtherColour(colour);
    }
    return placed;
}

// Every kind of call the search makes (interior depths 1 to 5 with the
// crossing bonuses and the sort, deeper ones without, leaves at depth + 100),
// without the tempo bonus and with it for either side.
void ExpectSameAnalysis(const Board& board, const std::string& label) {
    struct Turn {
        int32_t turnTimeout;
        int32_t movedColour;
    };
    const Turn turns[] = {{5000, CellOpponent}, {7000, CellOwn}, {7000, CellOpponent}};
    for (const int32_t depth : {1, 5, 6, 107}) {
        for (const Turn& turn : turns) {
            MoveList fast;
            MoveList slow;
            const int32_t fastValue =
                ScoreBoard(board, fast, depth, turn.movedColour, turn.turnTimeout);
            const int32_t slowValue =
                reference::ScoreBoard(board, slow, depth, turn.movedColour, turn.turnTimeout);
            const std::string where = label + " depth " + std::to_string(depth) + " turn " +
                                      std::to_string(turn.turnTimeout) + " moved " +
                                      std::to_string(turn.movedColour);
            ASSERT_EQ(fastValue, slowValue) << where;
            ASSERT_EQ(fast.size(), slow.size()) << where;
            for (size_t i = 0; i < fast.size(); ++i) {
                const CandidateMove& f = fast[i];
                const CandidateMove& s = slow[i];
                ASSERT_TRUE(f.x == s.x && f.y == s.y && f.score == s.score &&
                            f.direction == s.direction && f.depthLimit == s.depthLimit &&
                            f.colour == s.colour && f.combined == s.combined)
                    << where << " entry " << i << ": (" << f.x << ", " << f.y << ") " << f.score
                    << " against (" << s.x << ", " << s.y << ") " << s.score;
            }
        }
    }
}

class Equivalence : public ::testing::Test {
protected:
    void SetUp() override {
        StartUp();
        PlatformUseScript("");
    }
};

TEST_F(Equivalence, ScoreBoardMatchesReferenceOnScatteredAndGameLikeBoards) {
    std::mt19937 random(1234);
    for (const Ring ring : {Ring::Laid, Ring::Missing, Ring::Wild}) {
        for (int32_t round = 0; round < 20; ++round) {
            const int32_t stones = RandomInt(random, 0, 90);
            const std::string label = std::string("ring ") + RingName(ring) + " round " +
                                      std::to_string(round) + " stones " + std::to_string(stones);
            ExpectSameAnalysis(ScatteredBoard(random, ring, stones), "scattered " + label);
            ExpectSameAnalysis(GameLikeBoard(random, ring, stones).board, "game-like " + label);
        }
    }
}

TEST_F(Equivalence, ScoreBoardMatchesReferenceAlongTheEdges) {
    // Stones packed into the outer lines, where windows run onto the ring,
    // or, with no ring, past the playing area.
    std::mt19937 random(99);
    for (const Ring ring : {Ring::Laid, Ring::Missing, Ring::Wild}) {
        for (int32_t round = 0; round < 15; ++round) {
            Board board = EmptyBoard(random, ring);
            for (int32_t i = 0; i < 40; ++i) {
                int32_t x = RandomInt(random, PlayFirst, PlayLast);
                int32_t y = RandomInt(random, PlayFirst, PlayLast);
                (RandomInt(random, 0, 1) == 0 ? x : y) = RandomInt(random, 0, 1) == 0
                                                             ? RandomInt(random, 1, 3)
                                                             : RandomInt(random, 18, 20);
                board[x][y] = RandomInt(random, CellOwn, CellOpponent);
            }
            ExpectSameAnalysis(board, std::string("edge ring ") + RingName(ring) + " round " +
                                          std::to_string(round));
        }
    }
}

// The search's kept Position must analyse like a board built from scratch
// after any run of stones put on and taken off, and come back to the start.
TEST_F(Equivalence, PositionStaysEqualToItsBoardAcrossPutsAndTakes) {
    std::mt19937 random(77);
    static Position position;
    static Position fresh;
    static AnalysisScratch scratch;
    std::vector<CandidateMove> list(MaxListMoves + 1);
    for (const Ring ring : {Ring::Laid, Ring::Missing, Ring::Wild}) {
        for (int32_t round = 0; round < 6; ++round) {
            const Board start = GameLikeBoard(random, ring, RandomInt(random, 0, 40)).board;
            SetupPosition(position, start);
            struct Change {
                int32_t x, y, previous;
            };
            std::vector<Change> changes;
            for (int32_t step = 0; step < 30; ++step) {
                // Mostly stones on playing cells; sometimes a ring or margin
                // cell, as the root does with an unset last move at (0, 0).
                const bool anywhere = RandomInt(random, 0, 9) == 0;
                const int32_t x = anywhere ? RandomInt(random, 0, 26) : RandomInt(random, 1, 20);
                const int32_t y = anywhere ? RandomInt(random, 0, 26) : RandomInt(random, 1, 20);
                const int32_t colour = RandomInt(random, CellOwn, CellOpponent);
                const std::string label = std::string("ring ") + RingName(ring) + " round " +
                                          std::to_string(round) + " step " + std::to_string(step);

                // The leaf value of the stone, before it is put on.
                Board after = position.board;
                after[x][y] = colour;
                MoveList unused;
                for (const int32_t turnTimeout : {5000, 7000})
                    ASSERT_EQ(ValueAfterStone(position, x, y, colour, turnTimeout),
                              reference::ScoreBoard(after, unused, 106, colour, turnTimeout))
                        << label;

                changes.push_back({x, y, SetCell(position, x, y, colour)});
                ASSERT_EQ(position.board, after) << label;
                for (const int32_t depth : {1, 6}) {
                    MoveList slow;
                    const int32_t slowValue =
                        reference::ScoreBoard(after, slow, depth, colour, 7000);
                    const int32_t fastValue =
                        AnalysePosition(position, scratch, list.data(), depth, colour, 7000);
                    ASSERT_EQ(fastValue, slowValue) << label << " depth " << depth;
                    ASSERT_EQ(list[0].score, MoveCount(slow)) << label << " depth " << depth;
                    for (int32_t i = 1; i <= MoveCount(slow); ++i)
                        ASSERT_TRUE(list[i].x == slow[i].x && list[i].y == slow[i].y &&
                                    list[i].score == slow[i].score)
                            << label << " depth " << depth << " entry " << i;
                }
                if (!changes.empty() && RandomInt(random, 0, 2) == 0) {
                    SetCell(position, changes.back().x, changes.back().y, changes.back().previous);
                    changes.pop_back();
                }
            }
            while (!changes.empty()) {
                SetCell(position, changes.back().x, changes.back().y, changes.back().previous);
                changes.pop_back();
            }
            SetupPosition(fresh, start);
            EXPECT_EQ(position.board, start);
            EXPECT_TRUE(position.windows == fresh.windows);
            EXPECT_EQ(position.matches, fresh.matches);
            EXPECT_EQ(position.wordsInUse, fresh.wordsInUse);
            EXPECT_EQ(position.tally, fresh.tally);
            EXPECT_EQ(position.yielding, fresh.yielding);
        }
    }
}

// The search tests fives without writing the stone; it must find exactly what
// FiveInRow finds with the stone written, on crowded boards and along the
// edges, for stones on and off the playing area.
TEST_F(Equivalence, FiveThroughStoneFindsWhatFiveInRowFinds) {
    std::mt19937 random(5);
    static Position position;
    int32_t fives = 0;
    for (const Ring ring : {Ring::Laid, Ring::Missing, Ring::Wild}) {
        for (int32_t round = 0; round < 40; ++round) {
            // Few colours in long runs: many fives, sixes and broken fours.
            Board board = EmptyBoard(random, ring);
            for (int32_t i = 0; i < 160; ++i)
                board[RandomInt(random, 0, 21)][RandomInt(random, 0, 21)] =
                    RandomInt(random, 0, 5) == 0 ? CellOpponent : CellOwn;
            SetupPosition(position, board);
            for (int32_t x = 0; x < BoardCells; ++x)
                for (int32_t y = 0; y < BoardCells; ++y)
                    for (const int32_t colour : {CellOwn, CellOpponent}) {
                        Board placed = board;
                        placed[x][y] = colour;
                        CandidateMove cell;
                        cell.x = x;
                        cell.y = y;
                        const int32_t expected = FiveInRow(colour, placed, cell);
                        fives += expected;
                        ASSERT_EQ(FiveThroughStone(position, x, y, colour), expected)
                            << "ring " << RingName(ring) << " round " << round << " cell (" << x
                            << ", " << y << ") colour " << colour;
                    }
        }
    }
    EXPECT_GT(fives, 0);
}

struct SearchCase {
    Ring ring;
    uint32_t seed;
    int32_t stones;
    // The root replays (0, 0), a corner of the ring, as it does when no
    // opponent stone has been recorded since start-up.
    bool rootOnCorner;
};

struct SearchOutcome {
    int32_t result;
    uint64_t nodes;
    MoveList rootList;
    uint32_t tickAfter; // how often the clock was read shows in the scripted tick
};

SearchOutcome Search(bool reference, const Placed& placed, int32_t turnTimeout,
                     int32_t matchTimeout, uint32_t tickStep) {
    PlatformUseScript("");
    scripted.tickStep = tickStep;
    SearchContext context;
    context.turnTimeout = turnTimeout;
    context.matchTimeout = matchTimeout;
    SearchOutcome outcome;
    outcome.rootList.assign(1, CandidateMove{});
    const auto search = reference ? reference::MinMax : MinMax;
    outcome.result = search(context, placed.lastOpponent, CellOpponent, placed.board, 0,
                            -SearchInfinity, SearchInfinity, outcome.rootList, RootDepthLimit);
    outcome.nodes = context.nodeCount;
    outcome.tickAfter = scripted.tick;
    return outcome;
}

// The whole search: the same root values, the same number of nodes and the
// same clock readings, under both depth-limit tables, with a frozen clock and
// with one that runs out during the search, and with a small match limit.
TEST_F(Equivalence, SearchMatchesReferenceNodeForNode) {
    const SearchCase cases[] = {
        {Ring::Laid, 21, 13, false},
        {Ring::Laid, 3, 21, false},
        {Ring::Laid, 3, 21, true},
        {Ring::Missing, 28, 10, false},
    };
    struct Clock {
        int32_t turnTimeout;
        int32_t matchTimeout;
        uint32_t tickStep;
    };
    const Clock clocks[] = {
        {5000, 10000000, 0},   // frozen: every search completes
        {10000, 10000000, 0},  //
        {10000, 10000000, 40}, // the turn runs out on the way
        {5000, 1000, 1},       // the match limit lowers depths
    };
    int32_t timedOut = 0;
    for (const SearchCase& c : cases) {
        std::mt19937 random(c.seed);
        Placed placed = GameLikeBoard(random, c.ring, c.stones);
        if (c.rootOnCorner)
            placed.lastOpponent = CandidateMove{};
        for (const Clock& clock : clocks) {
            const std::string label =
                std::string("ring ") + RingName(c.ring) + " seed " + std::to_string(c.seed) +
                " turn " + std::to_string(clock.turnTimeout) + " match " +
                std::to_string(clock.matchTimeout) + " step " + std::to_string(clock.tickStep);
            const SearchOutcome fast =
                Search(false, placed, clock.turnTimeout, clock.matchTimeout, clock.tickStep);
            const SearchOutcome slow =
                Search(true, placed, clock.turnTimeout, clock.matchTimeout, clock.tickStep);
            ASSERT_EQ(fast.result, slow.result) << label;
            ASSERT_EQ(fast.nodes, slow.nodes) << label;
            ASSERT_EQ(fast.tickAfter, slow.tickAfter) << label;
            ASSERT_EQ(fast.rootList.size(), slow.rootList.size()) << label;
            for (size_t i = 0; i < fast.rootList.size(); ++i)
                ASSERT_TRUE(fast.rootList[i].x == slow.rootList[i].x &&
                            fast.rootList[i].y == slow.rootList[i].y &&
                            fast.rootList[i].score == slow.rootList[i].score)
                    << label << " root entry " << i;
            for (size_t i = 1; i < fast.rootList.size(); ++i)
                timedOut += fast.rootList[i].score == timeUpValue ? 1 : 0;
        }
    }
    // The running clocks did cut searches short, so that path was compared too.
    EXPECT_GT(timedOut, 0);
}

// A search entered below the root, as the tests of the search do: the kept
// Position must serve any ply and limit the caller gives.
TEST_F(Equivalence, SearchEnteredBelowTheRootMatchesReference) {
    std::mt19937 random(31);
    for (int32_t round = 0; round < 6; ++round) {
        const Placed placed = GameLikeBoard(random, Ring::Laid, 18);
        MoveList candidates;
        ScoreBoard(placed.board, candidates, 2, CellOpponent, 5000);
        ASSERT_GT(MoveCount(candidates), 0);
        const CandidateMove move = candidates[1];
        for (const int32_t ply : {1, 3, 6}) {
            for (const int32_t limit : {ply + 1, ply + 3, 9}) {
                SearchContext fastContext;
                fastContext.turnTimeout = 5000;
                fastContext.matchTimeout = 10000000;
                SearchContext slowContext = fastContext;
                MoveList fastRoot(1);
                MoveList slowRoot(1);
                const int32_t fast = MinMax(fastContext, move, CellOwn, placed.board, ply, -300,
                                            400, fastRoot, limit);
                const int32_t slow = reference::MinMax(slowContext, move, CellOwn, placed.board,
                                                       ply, -300, 400, slowRoot, limit);
                const std::string label = "round " + std::to_string(round) + " ply " +
                                          std::to_string(ply) + " limit " + std::to_string(limit);
                EXPECT_EQ(fast, slow) << label;
                EXPECT_EQ(fastContext.nodeCount, slowContext.nodeCount) << label;
            }
        }
    }
}

} // namespace

} // namespace classic
