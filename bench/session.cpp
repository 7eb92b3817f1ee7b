#include "session.h"

#include <chrono>

#include "classic/commands.h"
#include "classic/protocol.h"
#include "classic/search.h"
#include "common/platform.h"
#include "common/scripted.h"
#include "reference/reference_search.h"

namespace {

bool AsksForMove(std::string_view line) {
    const classic::Command* command = classic::FindCommand(line);
    return command != nullptr && command->asksMove;
}

bool Ends(std::string_view line) {
    const classic::Command* command = classic::FindCommand(line);
    return command != nullptr && command->id == classic::CommandId::End;
}

} // namespace

// The session goes to the protocol loop one line at a time, as a manager
// would send it. The loop returns whenever its input runs dry, so each line
// is queued as the next input once the loop has returned; everything else of the platform (the
// frozen tick, the random source, the line splitter) carries on between lines.
std::vector<Decision> RunSession(std::string_view session, bool reference) {
    classic::StartUp();
    PlatformUseScript("");

    const std::vector<std::string> lines = SplitIntoLines(session);

    std::vector<Decision> decisions;
    for (const std::string& text : lines) {
        PlatformQueueInput(text + "\n");
        const size_t outputBefore = scripted.output.size();
        const uint64_t nodesBefore = classic::searchStats.totalNodeCount;
        const auto start = std::chrono::steady_clock::now();
        classic::ProtocolLoopWith(reference ? classic::reference::DecideMove : classic::DecideMove);
        const auto stop = std::chrono::steady_clock::now();
        if (AsksForMove(text) && scripted.output.size() > outputBefore) {
            Decision decision;
            decision.reply = scripted.output.substr(outputBefore);
            while (!decision.reply.empty() &&
                   (decision.reply.back() == '\n' || decision.reply.back() == '\r'))
                decision.reply.pop_back();
            decision.nodes = classic::searchStats.totalNodeCount - nodesBefore;
            decision.seconds = std::chrono::duration<double>(stop - start).count();
            decisions.push_back(decision);
        }
        if (Ends(text))
            break;
    }
    return decisions;
}
