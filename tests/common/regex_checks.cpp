/*
 * Each call compiles its pattern afresh, runs one <regex> operation over the text and hands back
 * owned strings, so no result points into the caller's text.
 */
#include "regex_checks.h"

#include <regex>

namespace {

bool Matched(bool found, const std::match_results<std::string_view::const_iterator>& match,
             std::vector<std::string>* groups) {
    if (groups != nullptr) {
        // Cleared even without a match, so a reused vector keeps no old groups. A group that took
        // no part is pushed as an empty string, which keeps the indexes those of the pattern.
        groups->clear();
        if (found)
            for (const auto& group : match)
                groups->push_back(group.str());
    }
    return found;
}

} // namespace

bool RegexMatch(std::string_view text, const std::string& pattern,
                std::vector<std::string>* groups) {
    std::match_results<std::string_view::const_iterator> match;
    // Matched takes match by reference, so it reads the filled result whatever order the arguments
    // are evaluated in.
    return Matched(std::regex_match(text.begin(), text.end(), match, std::regex(pattern)), match,
                   groups);
}

bool RegexSearch(std::string_view text, const std::string& pattern,
                 std::vector<std::string>* groups) {
    std::match_results<std::string_view::const_iterator> match;
    return Matched(std::regex_search(text.begin(), text.end(), match, std::regex(pattern)), match,
                   groups);
}

std::string RegexReplace(std::string_view text, const std::string& pattern,
                         const std::string& replacement) {
    return std::regex_replace(std::string(text), std::regex(pattern), replacement);
}
