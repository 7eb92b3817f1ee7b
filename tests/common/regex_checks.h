// Regular expressions (ECMAScript) for the tests, behind plain functions:
// <regex> is compiled once, in regex_checks.cpp, rather than in every test
// file that checks a reply against a pattern (each use of it costs a file
// tens of seconds to compile under the sanitizers).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True when the whole of `text` matches `pattern`; `groups` (when given)
// gets the match and its groups, [0] the whole text.
bool RegexMatch(std::string_view text, const std::string& pattern,
                std::vector<std::string>* groups = nullptr);

// True when some part of `text` matches `pattern`; `groups` (when given) gets
// the first match and its groups.
bool RegexSearch(std::string_view text, const std::string& pattern,
                 std::vector<std::string>* groups = nullptr);

// `text` with every match of `pattern` replaced by `replacement` ($1 and the
// like name groups).
std::string RegexReplace(std::string_view text, const std::string& pattern,
                         const std::string& replacement);
