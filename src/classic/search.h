// The alpha-beta search, the move decision with its time budget, and the
// final choice of the move to play.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "classic/analysis.h"
#include "classic/board.h"
#include "classic/game_record.h"
#include "classic/position.h"

namespace classic {

// Fixed numbers. The depth tables of AssignDepthLimits, the values and limits
// here (the window, the time-up value, the root's depth limit, the share of
// the turn) and in its search, the template scores and the score levels are
// fixed by this engine's published design, which it follows exactly: they are
// not to be tuned. The engine that is tuned is Zelvora Plus.
constexpr int32_t SearchInfinity = 100000;
constexpr int32_t timeUpValue = -1200;
constexpr int32_t RootDepthLimit = 7;

// What the search reads of the game record and the clock, so that a test can
// set any of it; and what it counts.
struct SearchContext {
    int32_t turnTimeout = 0;
    int32_t matchTimeout = 0;
    uint32_t turnStartTick = 0;
    uint32_t thinkStartTick = 0;
    int32_t timeUsed = 0;
    int32_t timeLeft = 0;     // the manager's time left in the game ...
    int32_t timeLeftKept = 0; // ... when 1
    uint64_t nodeCount = 0;   // calls of MinMax, leaves included
};

SearchContext ContextFromGame(const GameState& state);

// The root candidates with their search values, written by the root call.
extern MoveList rootMoves;

// Statistics of the last move decision, for tools and tests: never printed by
// the engine itself.
struct SearchStats {
    uint64_t lastNodeCount = 0;
    uint64_t totalNodeCount = 0;
};
extern SearchStats searchStats;

// The search's working state: the one Position every node plays on, a
// candidate list for each depth, the analysis's working space, and the turn's
// time allowance. One record, private to the search, kept between searches
// so that no node allocates; start-up resets it.
struct SearchRun {
    Position position;
    AnalysisScratch scratch;
    std::vector<std::array<CandidateMove, MaxListMoves + 1>> lists;
    int32_t firstDepth = 1; // depth of the node the search was entered at
    int32_t allowed = 0;    // milliseconds of the turn after which nodes give up
};
void ResetSearchRun();

// Share of the turn (or of the game's time left, when that is shorter) after
// which the search gives up.
constexpr double TimeCutShare = 0.8;

// Milliseconds since the turn started after which interior nodes below the
// root give up: the share of the turn limit, or of the time left in the game
// when the manager has told it and it is the shorter.
int32_t TurnAllowance(const SearchContext& context);

int32_t OtherColour(int32_t colour);

// Gives candidates list[1..n] of a node of depth `d` their depth limits, read
// at tick `now`; may shorten the list. Returns the number of candidates kept.
int32_t AssignDepthLimits(const SearchContext& context, CandidateMove* list, int32_t n, int32_t d,
                          uint32_t now);

// One node: plays `move` for `colour` on a copy of `board`, then evaluates or
// searches. Returns the node's value, or at the root (ply 0) the number of
// entries written into `rootMoves`.
int32_t MinMax(SearchContext& context, const CandidateMove& move, int32_t colour,
               const Board& board, int32_t ply, int32_t alpha, int32_t beta, MoveList& rootList,
               int32_t depthLimit);

// The node procedure a move decision searches with: MinMax in the engine;
// the bench and the tests hand in the straightforward reference's.
using NodeSearch = int32_t (*)(SearchContext& context, const CandidateMove& move, int32_t colour,
                               const Board& board, int32_t ply, int32_t alpha, int32_t beta,
                               MoveList& rootList, int32_t depthLimit);

// The whole move decision for the game on `board`: places the engine's stone
// and returns the reply text.
std::string DecideMove(Board& board, GameState& state);
std::string DecideMoveWith(Board& board, GameState& state, NodeSearch search);
// The opening answer as second player; writes the stone, adds no move count.
std::string AnswerSecondMove(Board& board, const CandidateMove& opponent);
std::string SearchRoot(Board& board, GameState& state, NodeSearch search = MinMax);
std::string ChooseFinalMove(Board& board, GameState& state, const MoveList& rootList,
                            int32_t count);

// The reply when there is nowhere left to play.
constexpr const char* BoardFullReply = "ERROR board is full";

std::string MoveText(int32_t x, int32_t y);

} // namespace classic
