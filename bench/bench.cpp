// zelvora-bench: the engine's speed and its functional fingerprint.
//
//   zelvora-bench [--runs N]             the fixed suite with the engine's search and
//                                        with the reference search; both rates, the ratio
//   zelvora-bench --engine [--expect N | --expect-file FILE]
//                                        the suite with the engine's search alone, and
//                                        the signature checked against N
//   zelvora-bench --reference            the suite with the reference search alone
//   zelvora-bench --plus [...]           Zelvora Plus's bench (bench/plus_bench.cpp)
//   zelvora-bench [--reference] FILE...  each file as a protocol session; one line
//                                        "FILE REPLY nodes=N" per move decision
//
// Every session runs through the engine's own protocol loop on the scripted
// platform: the tick counter stands still, so no search is ever cut by the
// clock and every run visits the same nodes. The suite's signature is the
// total node count of the engine's search over both depth-limit tables.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_positions.h"
#include "plus_bench.h"
#include "session.h"

namespace {

bool ReadFile(const char* path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

int RunFiles(const std::vector<const char*>& files, bool reference) {
    int status = 0;
    for (const char* path : files) {
        std::string session;
        if (!ReadFile(path, session)) {
            std::fprintf(stderr, "zelvora-bench: cannot read %s\n", path);
            status = 2;
            continue;
        }
        for (const Decision& decision : RunSession(session, reference))
            std::printf("%s %s nodes=%llu\n", path, decision.reply.c_str(),
                        static_cast<unsigned long long>(decision.nodes));
    }
    return status;
}

// The two depth-limit tables: below 6000 ms the plain one, from 6000 ms on the
// one with the flags and the dropping of candidates. The match limit is the
// protocol's 0, "no limit".
constexpr int32_t SuiteTurnTimeouts[] = {5000, 10000};
constexpr size_t TableCount = std::size(SuiteTurnTimeouts);

std::string SuiteSession(const BenchPosition& position, int32_t turnTimeout) {
    return "START 20\r\nINFO timeout_turn " + std::to_string(turnTimeout) +
           "\r\nINFO timeout_match 0\r\n" + position.text + "END\r\n";
}

struct SuiteResult {
    std::string move;
    uint64_t nodes = 0;
    double seconds = 0;
};

// results[table][position]
using SuiteRun = std::vector<std::vector<SuiteResult>>;

SuiteRun RunSuite(bool reference) {
    SuiteRun run(TableCount);
    for (size_t t = 0; t < TableCount; ++t) {
        for (size_t p = 0; p < benchPositionCount; ++p) {
            SuiteResult result;
            for (const Decision& decision :
                 RunSession(SuiteSession(benchPositions[p], SuiteTurnTimeouts[t]), reference)) {
                result.move = decision.reply;
                result.nodes += decision.nodes;
                result.seconds += decision.seconds;
            }
            run[t].push_back(result);
        }
    }
    return run;
}

uint64_t TableNodes(const SuiteRun& run, size_t t) {
    uint64_t nodes = 0;
    for (const SuiteResult& result : run[t])
        nodes += result.nodes;
    return nodes;
}

double TableSeconds(const SuiteRun& run, size_t t) {
    double seconds = 0;
    for (const SuiteResult& result : run[t])
        seconds += result.seconds;
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Median time of one position over several runs of the suite.
double MedianSeconds(const std::vector<SuiteRun>& runs, size_t t, size_t p) {
    std::vector<double> seconds;
    for (const SuiteRun& run : runs)
        seconds.push_back(run[t][p].seconds);
    return Median(seconds);
}

// Median time of one table over several runs of the suite.
double MedianSeconds(const std::vector<SuiteRun>& runs, size_t t) {
    std::vector<double> seconds;
    for (const SuiteRun& run : runs)
        seconds.push_back(TableSeconds(run, t));
    return Median(seconds);
}

struct SuiteOptions {
    bool engine = true;
    bool reference = true;
    int runs = 1;
    bool expect = false;
    uint64_t expected = 0;
};

// Runs that must agree: every run of an implementation, and the engine with
// the reference, move for move and node for node.
bool SameResults(const SuiteRun& a, const SuiteRun& b, const char* what) {
    bool same = true;
    for (size_t t = 0; t < TableCount; ++t) {
        for (size_t p = 0; p < benchPositionCount; ++p) {
            if (a[t][p].move == b[t][p].move && a[t][p].nodes == b[t][p].nodes)
                continue;
            std::printf("MISMATCH %s: %s turn %d: %s nodes=%llu against %s nodes=%llu\n", what,
                        benchPositions[p].name, SuiteTurnTimeouts[t], a[t][p].move.c_str(),
                        static_cast<unsigned long long>(a[t][p].nodes), b[t][p].move.c_str(),
                        static_cast<unsigned long long>(b[t][p].nodes));
            same = false;
        }
    }
    return same;
}

void PrintTable(const char* label, uint64_t nodes, double seconds) {
    std::printf("%-22s %10llu nodes %9.1f ms %12.0f nodes/s\n", label,
                static_cast<unsigned long long>(nodes), seconds * 1000,
                seconds > 0 ? static_cast<double>(nodes) / seconds : 0.0);
}

int RunBenchSuite(const SuiteOptions& options) {
    // The implementations take turns run by run, so that a change in the
    // machine's load falls on both alike.
    std::vector<SuiteRun> engineRuns;
    std::vector<SuiteRun> referenceRuns;
    for (int r = 0; r < options.runs; ++r) {
        if (options.engine)
            engineRuns.push_back(RunSuite(false));
        if (options.reference)
            referenceRuns.push_back(RunSuite(true));
    }

    bool consistent = true;
    for (size_t r = 1; r < engineRuns.size(); ++r)
        consistent = SameResults(engineRuns[r], engineRuns[0], "engine run") && consistent;
    for (size_t r = 1; r < referenceRuns.size(); ++r)
        consistent = SameResults(referenceRuns[r], referenceRuns[0], "reference run") && consistent;
    if (options.engine && options.reference)
        consistent = SameResults(engineRuns[0], referenceRuns[0], "engine/reference") && consistent;

    const SuiteRun& shown = options.engine ? engineRuns[0] : referenceRuns[0];
    const std::vector<SuiteRun>& shownRuns = options.engine ? engineRuns : referenceRuns;
    std::printf("%-10s %6s %7s %8s %9s", "position", "turn", "move", "nodes", "ms");
    if (options.engine && options.reference)
        std::printf(" %9s", "ref ms");
    std::printf("\n");
    for (size_t t = 0; t < TableCount; ++t) {
        for (size_t p = 0; p < benchPositionCount; ++p) {
            const SuiteResult& result = shown[t][p];
            std::printf("%-10s %6d %7s %8llu %9.2f", benchPositions[p].name, SuiteTurnTimeouts[t],
                        result.move.c_str(), static_cast<unsigned long long>(result.nodes),
                        MedianSeconds(shownRuns, t, p) * 1000);
            if (options.engine && options.reference)
                std::printf(" %9.2f", MedianSeconds(referenceRuns, t, p) * 1000);
            std::printf("\n");
        }
    }

    std::printf("\n%zu positions, %d run%s; times are medians\n", benchPositionCount, options.runs,
                options.runs == 1 ? "" : "s");
    uint64_t totalNodes = 0;
    double engineSeconds = 0;
    double referenceSeconds = 0;
    for (size_t t = 0; t < TableCount; ++t) {
        const uint64_t nodes = TableNodes(shown, t);
        totalNodes += nodes;
        const std::string table = "turn " + std::to_string(SuiteTurnTimeouts[t]);
        if (options.engine) {
            const double seconds = MedianSeconds(engineRuns, t);
            engineSeconds += seconds;
            PrintTable((table + " engine").c_str(), nodes, seconds);
        }
        if (options.reference) {
            const double seconds = MedianSeconds(referenceRuns, t);
            referenceSeconds += seconds;
            PrintTable((table + " reference").c_str(), nodes, seconds);
        }
        if (options.engine && options.reference)
            std::printf("%-22s %10.1fx\n", (table + " speed-up").c_str(),
                        MedianSeconds(referenceRuns, t) / MedianSeconds(engineRuns, t));
    }
    if (options.engine)
        PrintTable("total engine", totalNodes, engineSeconds);
    if (options.reference)
        PrintTable("total reference", totalNodes, referenceSeconds);
    if (options.engine && options.reference)
        std::printf("%-22s %10.1fx\n", "total speed-up", referenceSeconds / engineSeconds);
    std::printf("Nodes searched: %llu\n", static_cast<unsigned long long>(totalNodes));

    int status = consistent ? 0 : 1;
    if (options.expect && totalNodes != options.expected) {
        std::printf("SIGNATURE MISMATCH: expected %llu, searched %llu\n",
                    static_cast<unsigned long long>(options.expected),
                    static_cast<unsigned long long>(totalNodes));
        status = 1;
    }
    return status;
}

bool ParseCount(const std::string& text, uint64_t& value) {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return false;
    size_t used = 0;
    try {
        value = std::stoull(text.substr(start), &used);
    } catch (...) {
        return false;
    }
    return used > 0;
}

int Usage() {
    std::fprintf(stderr, "usage: zelvora-bench [--engine | --reference] [--runs N]\n"
                         "                     [--expect N | --expect-file FILE]\n"
                         "       zelvora-bench [--reference] FILE...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--plus")
        return PlusBenchMain(argc, argv);
    SuiteOptions options;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--engine") {
            options.reference = false;
        } else if (arg == "--reference") {
            options.engine = false;
        } else if (arg == "--runs" && hasValue) {
            uint64_t runs = 0;
            if (!ParseCount(argv[++i], runs) || runs == 0 || runs > 1000)
                return Usage();
            options.runs = static_cast<int>(runs);
        } else if (arg == "--expect" && hasValue) {
            if (!ParseCount(argv[++i], options.expected))
                return Usage();
            options.expect = true;
        } else if (arg == "--expect-file" && hasValue) {
            std::string text;
            if (!ReadFile(argv[++i], text) || !ParseCount(text, options.expected)) {
                std::fprintf(stderr, "zelvora-bench: no signature in %s\n", argv[i]);
                return 2;
            }
            options.expect = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            files.push_back(argv[i]);
        }
    }
    if (!options.engine && !options.reference)
        return Usage();
    if (!files.empty())
        return RunFiles(files, !options.engine);
    return RunBenchSuite(options);
}
