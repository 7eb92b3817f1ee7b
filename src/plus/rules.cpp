/*
 * Keeps one lazily filled slot per pair of rule and knowledge; a filled slot is never replaced, so
 * the references handed out stay valid.
 */
#include "plus/rules.h"

#include <array>
#include <memory>

#include "plus/renju.h"

namespace plus {

namespace {

constexpr size_t RuleCount = 4; // Rule's values, 0 to 3

size_t RuleIndex(Rule rule) {
    return static_cast<size_t>(rule);
}

} // namespace

const RuleTables& TablesFor(Rule rule, Rule knowledge) {
    // By [rule][knowledge]; built on the engine's thread only.
    static std::array<std::array<std::unique_ptr<RuleTables>, RuleCount>, RuleCount> built;
    std::unique_ptr<RuleTables>& slot = built[RuleIndex(rule)][RuleIndex(knowledge)];
    if (!slot) {
        auto tables = std::make_unique<RuleTables>();
        BuildPatternTables(tables->pattern, rule, knowledge);
        // Takes the pattern tables as input, so they must be built first.
        BuildEvalTables(tables->eval, tables->pattern);
        if (rule == Rule::Renju)
            PrepareRenjuTables();
        // Stored last: if building throws, the slot stays empty and the next call starts afresh.
        slot = std::move(tables);
    }
    return *slot;
}

} // namespace plus
