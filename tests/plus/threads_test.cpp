// The search on several threads: INFO thread_num and yxshowinfo against the
// machine's hardware threads, stops and ENDs that must end every thread, the
// nodes of all threads in the report, one search of several threads against
// the table of another, and the table's slots under concurrent writers.
// The thread sanitizer stage runs these.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "../common/regex_checks.h"
#include "plus/engine.h"
#include "plus/parallel.h"
#include "plus/root.h"
#include "protocol_fixtures.h"

namespace plus {
namespace {

// The machine as the tests see it: this many hardware threads.
constexpr int TestHardwareThreads = 6;

class PlusThreads : public ::testing::Test {
protected:
    void SetUp() override { PlatformSetHardwareThreads(TestHardwareThreads); }
    void TearDown() override { PlatformSetHardwareThreads(0); }
};

uint64_t ReportedNodes(const std::string& line) {
    std::vector<std::string> m;
    EXPECT_TRUE(RegexSearch(line, " n (\\d+) ", &m)) << line;
    return m.size() < 2 ? 0 : std::stoull(m[1]);
}

// Every thread's nodes: the main thread's and each helper's of the last
// search.
uint64_t AllThreadsNodes() {
    uint64_t nodes = engine.budget.nodes;
    for (const auto& helper : engine.helpers)
        nodes += helper->budget.nodes;
    return nodes;
}

TEST_F(PlusThreads, ThreadNumKeepsToTheMachine) {
    const struct {
        const char* asked;
        int threads;
        const char* message; // "" for none
    } cases[] = {
        {"1", 1, ""},
        {"4", 4, ""},
        {"6", 6, ""},
        {"0", 1, "MESSAGE thread_num 0 is out of 1..6: searching on 1 thread"},
        {"7", 6, "MESSAGE thread_num 7 is out of 1..6: searching on 6 threads"},
        {"-3", 1, "MESSAGE thread_num -3 is out of 1..6: searching on 1 thread"},
        {"99999999999", 6, "MESSAGE thread_num 99999999999 is out of 1..6: searching on 6 threads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::string out = Converse(std::string("INFO thread_num ") + c.asked + "\r\n");
        EXPECT_EQ(out, *c.message == '\0' ? std::string() : std::string(c.message) + "\r\n");
        EXPECT_EQ(engine.threads, c.threads);
    }
    // Not a number: nothing changes, nothing is said.
    EXPECT_EQ(Converse("INFO thread_num 3\r\nINFO thread_num many\r\n"), "");
    EXPECT_EQ(engine.threads, 3);
}

TEST_F(PlusThreads, ShowInfoAnswersTheMachinesThreads) {
    const std::vector<std::string> lines = Lines(Converse("yxshowinfo\r\n"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "MESSAGE INFO MAX_THREAD_NUM 6");
    PlatformSetHardwareThreads(1);
    EXPECT_EQ(Lines(Converse("yxshowinfo\r\n"))[0], "MESSAGE INFO MAX_THREAD_NUM 1");
}

// The helpers' memory comes out of the table's share: more threads, no
// larger a table, and the table with every helper's share still under the
// limit.
TEST_F(PlusThreads, TheTableMakesRoomForTheHelpers) {
    constexpr int64_t MiB = int64_t{1} << 20;
    for (const int64_t limit : {int64_t{0}, 64 * MiB, 350 * MiB, 1024 * MiB}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(TableBytesFor(limit, 1), TableBytesFor(limit));
        for (int threads = 2; threads <= 64; threads *= 2)
            EXPECT_LE(TableBytesFor(limit, threads), TableBytesFor(limit, threads / 2));
    }
    EXPECT_LT(TableBytesFor(64 * MiB, 8), TableBytesFor(64 * MiB, 1));
    // During a game the table follows the threads at once.
    Converse("INFO max_memory 67108864\r\nSTART 15\r\nINFO thread_num 6\r\n");
    EXPECT_EQ(TableBytes(engine.tt), TableBytesFor(64 * MiB, 6));
}

constexpr const char* LongTurn =
    "INFO thread_num 4\r\nSTART 15\r\nINFO timeout_turn 600000\r\nINFO timeout_match 0\r\n";

// The helpers' records come with INFO thread_num, before any search, and
// stay as the count and new games leave them.
TEST_F(PlusThreads, HelperRecordsComeWithTheThreadCount) {
    const struct {
        const char* input;
        size_t helpers;
    } cases[] = {
        {"INFO thread_num 4\r\n", 3},
        {"INFO thread_num 4\r\nINFO thread_num 2\r\n", 1},
        {"START 15\r\nINFO thread_num 6\r\n", 5},
        {"INFO thread_num 6\r\nSTART 15\r\nINFO thread_num 1\r\n", 0},
        {"INFO thread_num 3\r\nSTART 15\r\nSTART 20\r\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        Converse(c.input);
        ASSERT_EQ(engine.helpers.size(), c.helpers);
        for (size_t i = 0; i < c.helpers; ++i) {
            EXPECT_EQ(engine.helpers[i]->helperIndex, static_cast<int>(i) + 1);
            EXPECT_EQ(engine.helpers[i]->vcf.entries.size(), VcfTableEntries);
        }
    }
}

// Through the facade: the records that the thread count made are the ones
// a search runs on (none is made in its time), and it answers a legal move.
TEST_F(PlusThreads, ASearchRunsOnTheRecordsMadeBeforeIt) {
    FreshStart();
    auto brain = std::make_unique<Brain>();
    ResetBrain(*brain);
    SetHashSize(*brain, 1024);
    SetThreads(*brain, 4);
    std::vector<const Engine*> made;
    for (const auto& helper : brain->engine.helpers)
        made.push_back(helper.get());
    ASSERT_EQ(made.size(), 3u);
    NewGame(*brain, 15);
    SetPosition(*brain,
                {{MakeSquare(7, 7), Black}, {MakeSquare(8, 8), White}, {MakeSquare(8, 7), Black}},
                White);
    SearchLimits limits;
    limits.plan.timed = false;
    limits.maxNodes = 30000;
    const ThinkResult played = ThinkMove(*brain, limits, nullptr);
    ASSERT_FALSE(played.ended);
    const Board& b = brain->engine.board;
    ASSERT_EQ(b.moveCount, 4);
    EXPECT_EQ(b.history[3], played.report.best);
    EXPECT_EQ(b.cell[static_cast<size_t>(played.report.best)], CellWhite);
    ASSERT_EQ(brain->engine.helpers.size(), made.size());
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(brain->engine.helpers[i].get(), made[i]);
}

// A clear (START, YXHASHCLEAR) hands the helpers the cleared table; when the
// table is then laid out again, for new limits, the old block is freed before
// the new one is taken, not kept alive by the helpers.
TEST_F(PlusThreads, ATableLaidOutAgainLetsTheOldBlockGo) {
    FreshStart();
    const struct {
        const char* change;
        void (*apply)(Brain&);
    } cases[] = {
        {"max_memory", [](Brain& b) { SetMaxMemory(b, int64_t{32} << 20); }},
        {"hash_size", [](Brain& b) { SetHashSize(b, 4096); }},
        {"thread_num", [](Brain& b) { SetThreads(b, 4); }},
    };
    for (const bool newGame : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.change << (newGame ? " after START" : " after a clear"));
            auto brain = std::make_unique<Brain>();
            ResetBrain(*brain);
            SetThreads(*brain, 2);
            NewGame(*brain, 15);
            if (newGame)
                NewGame(*brain, 15);
            else
                ClearHash(*brain);
            const size_t before = TableBytes(brain->engine.tt);
            const std::weak_ptr<TTBucket> old = brain->engine.tt.buckets;
            c.apply(*brain);
            ASSERT_LT(TableBytes(brain->engine.tt), before);
            EXPECT_TRUE(old.expired());
        }
    }
}

// INFO max_node counts every thread's nodes: the search ends once all of
// them together reach it, each thread past it by at most a batch of the
// nodes it hands in; on one thread exactly at it.
TEST_F(PlusThreads, TheNodeLimitCountsEveryThread) {
    constexpr uint64_t Limit = 100000;
    for (const int threads : {1, 2, 4, 6}) {
        SCOPED_TRACE(threads);
        const std::string out =
            Converse({{ScriptWhenIdle, "INFO thread_num " + std::to_string(threads) +
                                           "\r\nSTART 15\r\nINFO timeout_turn 600000\r\nINFO "
                                           "timeout_match 0\r\nINFO max_node " +
                                           std::to_string(Limit) + "\r\n" + SearchedRequest},
                      {ScriptWhenIdle, "END\r\n"}});
        const std::vector<std::string> lines = Lines(out);
        ASSERT_EQ(lines.size(), 3u) << out;
        const uint64_t total = ReportedNodes(lines[1]);
        EXPECT_EQ(total, AllThreadsNodes());
        const uint64_t slack = threads == 1 ? 0 : static_cast<uint64_t>(threads) * TeamNodeBatch;
        EXPECT_GE(total, Limit);
        EXPECT_LE(total, Limit + slack);
    }
}

// The progress lines of a search on several threads show every thread's
// nodes: the team's count plus what the main thread has not added to it
// yet, not the main thread's alone.
TEST_F(PlusThreads, ProgressReportsCountEveryThread) {
    const auto e = std::make_unique<Engine>();
    std::atomic<uint64_t> team{0};
    const struct {
        bool teamSearch;
        uint64_t own, added, teamCount, reported;
    } cases[] = {
        {false, 700, 0, 0, 700},        // one thread: its own nodes
        {true, 700, 512, 5000, 5188},   // 188 of the main thread's not added yet
        {true, 1024, 1024, 9000, 9000}, // all added
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        e->budget.nodes = c.own;
        e->budget.nodesAdded = c.added;
        team.store(c.teamCount);
        e->budget.teamNodes = c.teamSearch ? &team : nullptr;
        EXPECT_EQ(ProgressReport(*e, 0, 0, 3, {}, 10).nodes, c.reported);
    }
    e->budget.teamNodes = nullptr;
}

// A stop during a four-thread search: the move comes, every helper was
// halted and joined before it, and the report counts all threads' nodes.
TEST_F(PlusThreads, StopEndsEveryThread) {
    for (const char* stop : {"YXSTOP\r\n", "STOP\r\n"}) {
        SCOPED_TRACE(stop);
        const std::string out =
            Converse({{ScriptWhenIdle, LongTurn}, {0, SearchedRequest}, {200, stop}});
        const std::vector<std::string> lines = Lines(out);
        ASSERT_EQ(lines.size(), 3u) << out;
        EXPECT_EQ(SquareName(engine.board.history[SearchedRequestStones]), lines[2]);
        EXPECT_TRUE(engine.workers.empty());
        ASSERT_EQ(engine.helpers.size(), 3u);
        for (const auto& helper : engine.helpers)
            EXPECT_TRUE(helper->budget.aborted) << "a helper ran to its end: not halted";
        EXPECT_EQ(ReportedNodes(lines[1]), AllThreadsNodes());
        EXPECT_GT(ReportedNodes(lines[1]), engine.budget.nodes);
    }
}

// END during a four-thread search: no answer, exit code 0, the threads
// joined before the loop returned.
TEST_F(PlusThreads, EndDuringASearchEndsEveryThread) {
    int code = -1;
    const std::string out = Converse(
        {{ScriptWhenIdle, LongTurn}, {0, SearchedRequest}, {100, "END\r\nTURN 1,1\r\n"}}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "OK\r\n");
    EXPECT_EQ(engine.board.moveCount, SearchedRequestStones);
    EXPECT_TRUE(engine.workers.empty());
}

// A node limit ends a search of several threads too (the main thread keeps
// it and halts the helpers), and the n-best and swap2 searches run on the
// threads as well; every answer is legal.
TEST_F(PlusThreads, LimitedSearchesAnswerOnEveryThreadCount) {
    for (const int threads : {2, 3, 6}) {
        SCOPED_TRACE(threads);
        // END in a read of its own, once the searches are answered: an END
        // read beside them would end them unanswered.
        const std::string out =
            Converse({{ScriptWhenIdle, "INFO thread_num " + std::to_string(threads) +
                                           "\r\nSTART 15\r\nINFO max_node "
                                           "20000\r\nBOARD\r\n7,7,2\r\n"
                                           "8,8,1\r\n8,7,2\r\nDONE\r\n"
                                           "YXNBEST 3\r\n"},
                      {ScriptWhenIdle, "END\r\n"}});
        const std::vector<std::string> lines = Lines(out);
        ASSERT_GE(lines.size(), 4u) << out;
        EXPECT_TRUE(RegexMatch(lines[2], "\\d+,\\d+")) << out;
        EXPECT_EQ(engine.helpers.size(), static_cast<size_t>(threads - 1));
        EXPECT_TRUE(engine.workers.empty());
    }
}

std::vector<RootMove> RootMovesOf(const std::vector<Square>& moves) {
    std::vector<RootMove> list;
    for (const Square m : moves) {
        RootMove rm;
        rm.move = m;
        list.push_back(rm);
    }
    return list;
}

std::vector<Square> MovesOf(const std::vector<RootMove>& list) {
    std::vector<Square> moves;
    for (const RootMove& rm : list)
        moves.push_back(rm.move);
    return moves;
}

// Each helper takes the moves after the first from its own point of the
// list on, and round: the first stays first, no move is lost or doubled, and
// the helpers of one search start at different points.
TEST_F(PlusThreads, HelpersStartTheRootMovesAtPointsOfTheirOwn) {
    const std::vector<Square> moves = {10, 11, 12, 13, 14, 15, 16, 17, 18};
    struct Case {
        int helper;
        int threads;
        std::vector<Square> order;
    };
    const Case cases[] = {
        {0, 4, {10, 11, 12, 13, 14, 15, 16, 17, 18}}, // the main thread keeps its order
        {1, 4, {10, 13, 14, 15, 16, 17, 18, 11, 12}}, // 8 moves after the first: 2 on
        {2, 4, {10, 15, 16, 17, 18, 11, 12, 13, 14}},
        {3, 4, {10, 17, 18, 11, 12, 13, 14, 15, 16}},
        {1, 2, {10, 15, 16, 17, 18, 11, 12, 13, 14}},
        {5, 6, {10, 17, 18, 11, 12, 13, 14, 15, 16}}, // 8 * 5 / 6: 6 on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "helper " << c.helper << " of " << c.threads);
        EXPECT_EQ(HelperStartOrder(RootMovesOf(moves), c.helper, c.threads), c.order);
    }
    // Two moves or fewer: nothing to spread.
    EXPECT_EQ(HelperStartOrder(RootMovesOf({20, 21}), 1, 2), (std::vector<Square>{20, 21}));
    EXPECT_TRUE(HelperStartOrder({}, 1, 2).empty());
}

// Below the root a helper orders a main-line node's moves as the root's:
// the first stays, the others from its share of the way down them on.
TEST_F(PlusThreads, HelpersTakeTheMainLinesMovesAtPointsOfTheirOwn) {
    struct Case {
        int helper;
        int threads;
        std::vector<Square> order;
    };
    const std::vector<Square> moves = {10, 11, 12, 13, 14, 15, 16, 17, 18};
    const Case cases[] = {
        {0, 4, {10, 11, 12, 13, 14, 15, 16, 17, 18}}, // the main thread keeps its order
        {1, 4, {10, 13, 14, 15, 16, 17, 18, 11, 12}},
        {3, 4, {10, 17, 18, 11, 12, 13, 14, 15, 16}},
        {1, 2, {10, 15, 16, 17, 18, 11, 12, 13, 14}},
        {4, 4, {10, 11, 12, 13, 14, 15, 16, 17, 18}}, // no such helper: left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "helper " << c.helper << " of " << c.threads);
        std::vector<ScoredMove> scored;
        for (const Square m : moves)
            scored.push_back({m, 0});
        OrderHelperMoves(scored.data(), static_cast<int>(scored.size()), c.helper, c.threads);
        std::vector<Square> order;
        for (const ScoredMove& m : scored)
            order.push_back(m.move);
        EXPECT_EQ(order, c.order);
        // The root's order of the same moves is the same.
        EXPECT_EQ(HelperStartOrder(RootMovesOf(moves), c.helper, c.threads), c.order);
    }
    ScoredMove two[] = {{20, 0}, {21, 0}};
    OrderHelperMoves(two, 2, 1, 2);
    EXPECT_EQ(two[0].move, 20);
    EXPECT_EQ(two[1].move, 21);
}

// The threads of one search keep a record of the deepest iteration any of
// them completed: a thread asks for its next depth only once the one it
// began is complete, which raises the record; a depth at or under the record
// is left out, and the thread puts the best move of that iteration first. A
// helper that begins an iteration takes its root moves in its start order,
// its own best first. On one thread nothing is left out.
TEST_F(PlusThreads, NoThreadBeginsAnIterationAnotherCompleted) {
    std::atomic<uint32_t> team{0};
    auto main = std::make_unique<Engine>();
    auto helper = std::make_unique<Engine>();
    main->rootMoves = RootMovesOf({10, 11, 12, 13});
    helper->rootMoves = RootMovesOf({10, 11, 12, 13});
    helper->helperIndex = 1;
    helper->startOrder = {10, 12, 13, 11};

    // One thread: no record, every depth searched.
    for (int depth = 1; depth <= 3; ++depth)
        EXPECT_FALSE(SkipsDepth(*main, depth));

    main->teamDeepest = &team;
    main->depthBegun = 0;
    helper->teamDeepest = &team;
    EXPECT_FALSE(SkipsDepth(*helper, 1));
    EXPECT_EQ(MovesOf(helper->rootMoves), (std::vector<Square>{10, 12, 13, 11}));
    // The helper's depth 1 found 13 best (its deepening puts it first).
    helper->rootMoves = RootMovesOf({13, 10, 12, 11});
    EXPECT_FALSE(SkipsDepth(*helper, 2));
    EXPECT_EQ(MovesOf(helper->rootMoves), (std::vector<Square>{13, 10, 12, 11}));
    helper->rootMoves = RootMovesOf({12, 13, 10, 11});
    EXPECT_FALSE(SkipsDepth(*helper, 3)); // depth 2 complete, 12 best
    EXPECT_EQ(MovesOf(helper->rootMoves), (std::vector<Square>{12, 10, 13, 11}));

    // The main thread, still before its depth 1: depths 1 and 2 are done.
    EXPECT_TRUE(SkipsDepth(*main, 1));
    EXPECT_TRUE(SkipsDepth(*main, 2));
    EXPECT_EQ(MovesOf(main->rootMoves), (std::vector<Square>{12, 10, 11, 13}));
    EXPECT_FALSE(SkipsDepth(*main, 3)); // begun by the helper, not complete
    EXPECT_EQ(main->depthBegun, 3);
    // Both complete depth 3, the main thread first: its best move is the
    // record's, and the helper's later one does not replace it; both go on
    // to depth 4, which nobody has completed.
    main->rootMoves = RootMovesOf({11, 12, 10, 13});
    EXPECT_FALSE(SkipsDepth(*main, 4));
    helper->rootMoves = RootMovesOf({13, 12, 10, 11});
    EXPECT_FALSE(SkipsDepth(*helper, 4));
    auto late = std::make_unique<Engine>();
    late->rootMoves = RootMovesOf({10, 12, 13, 11});
    late->teamDeepest = &team;
    EXPECT_TRUE(SkipsDepth(*late, 3));
    EXPECT_EQ(MovesOf(late->rootMoves), (std::vector<Square>{11, 10, 12, 13}));
    EXPECT_FALSE(SkipsDepth(*late, 4));
}

// A thread whose iteration another thread completes meanwhile completes it
// all the same, helper or main thread: its own order makes it a search of
// its own. Here the other thread's record rises to the last depth at the
// first clock check of this thread's own last depth.
TEST_F(PlusThreads, EveryThreadCompletesTheIterationItBegan) {
    FreshStart();
    // Deep enough that the last iteration runs on for several thousand
    // nodes after the record rises, past a helper's next look at it.
    constexpr int LastDepth = 8;
    for (const int helperIndex : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "thread " << helperIndex);
        auto e = std::make_unique<Engine>();
        e->board = DrawBoard(15,
                             {
                                 "..........",
                                 "...XO.....",
                                 "...OX.....",
                                 "..XO.O....",
                                 "....XX....",
                                 "...O......",
                             },
                             Black, 3, 3);
        ResizeTable(e->tt, 1 << 20);
        ClearEngine(*e);
        SearchLimits limits;
        limits.maxDepth = LastDepth;
        limits.plan.timed = false;
        StartSearch(*e, limits);
        SearchReport decided;
        ASSERT_FALSE(DecideAtRoot(*e, limits, decided));
        ASSERT_GE(e->rootMoves.size(), 3u);
        const Square othersBest = e->rootMoves.back().move;
        std::atomic<uint32_t> team{0};
        e->helperIndex = helperIndex;
        e->teamDeepest = &team;
        bool raised = false;
        e->budget.onClockCheck = [&](uint32_t) {
            if (!raised && e->depthInProgress == LastDepth) {
                team.store(uint32_t{LastDepth} << 16 | static_cast<uint16_t>(othersBest));
                raised = true;
            }
        };
        const Deepening result = Deepen(*e, limits);
        EXPECT_TRUE(raised);
        EXPECT_EQ(result.depth, LastDepth);
        EXPECT_FALSE(e->budget.aborted);
    }
}

// A slot whose data belongs to another key than its check word says reads
// as empty: writers that store entries whose every field follows from the
// key, into the same few buckets, and readers that look at them meanwhile
// never see an entry with another key's fields.
TEST_F(PlusThreads, TableSlotsNeverTear) {
    TranspositionTable tt;
    ResizeTable(tt, sizeof(TTBucket)); // one bucket: every writer on the same slots
    constexpr int Writers = 3;
    constexpr int ReaderPasses = 50000;
    constexpr uint64_t Keys = 16;
    const auto keyOf = [](uint64_t n) { return (n * 0x9E3779B97F4A7C15ull) | 1; };
    const auto valueOf = [](uint64_t key) { return static_cast<Value>(key % 1000); };
    const auto moveOf = [](uint64_t key) { return static_cast<Square>(1 + (key >> 20) % 400); };
    const auto depthOf = [](uint64_t key) { return static_cast<int>((key >> 40) % 60); };
    std::atomic<bool> done{false};
    std::atomic<uint64_t> stored{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w) {
        TranspositionTable mine = tt; // each thread's copy shares the buckets
        threads.emplace_back([&, mine, w]() mutable {
            for (uint64_t r = static_cast<uint64_t>(w); !done.load(); r += Writers) {
                const uint64_t key = keyOf(r % Keys);
                Store(mine, key, valueOf(key), BoundExact, depthOf(key), moveOf(key));
                stored.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    // The reader starts once every writer can have stored: on a loaded
    // machine it could otherwise finish before any store and see nothing.
    while (stored.load() < Writers * Keys)
        std::this_thread::yield();
    TTEntry copy;
    uint64_t hits = 0;
    int torn = 0;
    for (int pass = 0; pass < ReaderPasses; ++pass) {
        for (uint64_t n = 0; n < Keys; ++n) {
            const uint64_t key = keyOf(n);
            const TTEntry* e = Probe(tt, key, copy);
            if (e == nullptr)
                continue;
            ++hits;
            if (e->value != valueOf(key) || e->move != moveOf(key) || e->depth != depthOf(key))
                ++torn;
        }
    }
    done.store(true);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(hits, 0u);
}

} // namespace
} // namespace plus
