// zelvora-bench --plus [--depth N] [--threads N] [--expect N | --expect-file FILE]
//
// Zelvora Plus searches every suite position to a fixed depth through its own
// protocol loop on the scripted platform, whose clock stands still, so every
// run visits the same nodes. It prints each position's move, nodes and time,
// then the total: the nodes are Plus's signature, the time the time to depth.
// --threads N searches on N threads (INFO thread_num): the nodes are then
// all threads' and differ from run to run, and the main thread alone still
// ends each search at the depth, so the time to depth and the nodes per
// second show what the helpers add.
#include "plus_bench.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_positions.h"
#include "common/platform.h"
#include "plus/protocol.h"

namespace {

// Deep enough to exercise the whole search, shallow enough for a quick test
// under the sanitizers.
constexpr int DefaultBenchDepth = 4;
// The turn limit the plan is made for; the clock never moves, so it only
// sizes the shares of the budget (the root VCT's) that follow the optimum.
constexpr int BenchTurnMs = 1000;

struct PositionResult {
    std::string reply;
    uint64_t nodes = 0;
    double seconds = 0;
};

// Each position is a new game in the same process, as a manager's START
// makes one: the table is cleared, not laid out anew.
// The nodes of the report line before the move ("MESSAGE depth ... n N"):
// every thread's.
uint64_t ReportedNodes(const std::string& out) {
    const size_t line = out.rfind("MESSAGE depth ");
    const size_t at = line == std::string::npos ? line : out.find(" n ", line);
    return at == std::string::npos ? 0 : std::strtoull(out.c_str() + at + 3, nullptr, 10);
}

PositionResult RunPosition(const BenchPosition& position, int depth, int threads) {
    const std::string session = "START 20\r\nINFO thread_num " + std::to_string(threads) +
                                "\r\nINFO timeout_turn " + std::to_string(BenchTurnMs) +
                                "\r\nINFO max_depth " + std::to_string(depth) + "\r\n" +
                                position.text;
    // END in a read of its own once the move is answered, as a manager sends
    // it: END read beside the search would end the search unanswered.
    PlatformUseScriptChunks({session, "END\r\n"});
    const auto start = std::chrono::steady_clock::now();
    plus::ProtocolLoop();
    const auto stop = std::chrono::steady_clock::now();
    PositionResult result;
    const std::string& out = PlatformScriptOutput();
    // The move is the last line written.
    const size_t end = out.size() >= 2 ? out.size() - 2 : 0;
    const size_t begin = out.rfind("\r\n", end > 0 ? end - 1 : 0);
    result.reply = out.substr(begin == std::string::npos ? 0 : begin + 2,
                              end - (begin == std::string::npos ? 0 : begin + 2));
    result.nodes = threads == 1 ? plus::engine.budget.nodes : ReportedNodes(out);
    result.seconds = std::chrono::duration<double>(stop - start).count();
    return result;
}

bool ReadCount(const std::string& text, uint64_t& value) {
    try {
        size_t used = 0;
        value = std::stoull(text, &used);
        return used > 0;
    } catch (...) {
        return false;
    }
}

int Usage() {
    std::fprintf(stderr, "usage: zelvora-bench --plus [--depth N] [--threads N]\n"
                         "                            [--expect N | --expect-file FILE]\n");
    return 2;
}

} // namespace

int PlusBenchMain(int argc, char** argv) {
    int depth = DefaultBenchDepth;
    int threads = 1;
    bool expect = false;
    uint64_t expected = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        uint64_t value = 0;
        if (arg == "--depth" && hasValue && ReadCount(argv[++i], value) && value >= 1 &&
            value <= 60) {
            depth = static_cast<int>(value);
        } else if (arg == "--threads" && hasValue && ReadCount(argv[++i], value) && value >= 1 &&
                   value <= 256) {
            threads = static_cast<int>(value);
        } else if (arg == "--expect" && hasValue && ReadCount(argv[++i], expected)) {
            expect = true;
        } else if (arg == "--expect-file" && hasValue) {
            std::ifstream file(argv[++i]);
            std::stringstream text;
            text << file.rdbuf();
            if (!file || !ReadCount(text.str(), expected)) {
                std::fprintf(stderr, "zelvora-bench: no signature in %s\n", argv[i]);
                return 2;
            }
            expect = true;
        } else {
            return Usage();
        }
    }

    std::printf("%-10s %7s %10s %9s\n", "position", "move", "nodes", "ms");
    uint64_t totalNodes = 0;
    double totalSeconds = 0;
    plus::StartUp();
    for (size_t p = 0; p < benchPositionCount; ++p) {
        const PositionResult r = RunPosition(benchPositions[p], depth, threads);
        totalNodes += r.nodes;
        totalSeconds += r.seconds;
        std::printf("%-10s %7s %10llu %9.2f\n", benchPositions[p].name, r.reply.c_str(),
                    static_cast<unsigned long long>(r.nodes), r.seconds * 1000);
    }
    std::printf("\n%zu positions to depth %d on %d thread%s\n", benchPositionCount, depth, threads,
                threads == 1 ? "" : "s");
    std::printf("Time to depth: %.1f ms\n", totalSeconds * 1000);
    std::printf("Nodes/s: %.0f\n",
                totalSeconds > 0 ? static_cast<double>(totalNodes) / totalSeconds : 0.0);
    std::printf("Plus nodes searched: %llu\n", static_cast<unsigned long long>(totalNodes));
    if (expect && totalNodes != expected) {
        std::printf("SIGNATURE MISMATCH: expected %llu, searched %llu\n",
                    static_cast<unsigned long long>(expected),
                    static_cast<unsigned long long>(totalNodes));
        return 1;
    }
    return 0;
}
