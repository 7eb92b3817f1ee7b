/*
 * Cuts fed bytes into lines and keeps input pieces with a read position. Feed adds to pending,
 * NextLine moves bytes from there into current up to a line end, and FinalLine hands out what
 * current still holds when input ends. Both current and afterCr outlast a call, so a line may span
 * several feeds.
 */
#include "common/lines.h"

#include <utility>

void LineSplitter::Feed(std::string_view bytes) {
    if (pendingStart > 0 && pendingStart == pending.size()) {
        pending.clear();
        pendingStart = 0;
    }
    pending.append(bytes);
}

bool LineSplitter::NextLine(std::string& line) {
    while (pendingStart < pending.size()) {
        const char c = pending[pendingStart++];
        // Fed "a\r" and then "\nb", the first call returns "a"; the next skips the LF, where an
        // empty line would otherwise appear.
        if (afterCr) {
            afterCr = false;
            if (c == '\n')
                continue;
        }
        if (c == '\r' || c == '\n') {
            afterCr = (c == '\r');
            line.swap(current);
            current.clear();
            overlong = false;
            return true;
        }
        if (current.size() < MaxLineLength)
            current.push_back(c);
        else
            overlong = true;
    }
    pending.clear();
    pendingStart = 0;
    return false;
}

// Looks at pending only: an unfinished line already moved into current does not count.
bool LineSplitter::HasPending() const {
    size_t start = pendingStart;
    // The LF of a CR LF pair whose CR has ended a line is no input.
    if (afterCr && start < pending.size() && pending[start] == '\n')
        ++start;
    return start < pending.size();
}

bool LineSplitter::FinalLine(std::string& line) {
    if (current.empty() && !overlong)
        return false;
    line.swap(current);
    current.clear();
    overlong = false;
    return true;
}

std::vector<std::string> SplitIntoLines(std::string_view text) {
    LineSplitter splitter;
    splitter.Feed(text);
    std::vector<std::string> lines;
    std::string line;
    while (splitter.NextLine(line))
        lines.push_back(line);
    if (splitter.FinalLine(line))
        lines.push_back(line);
    return lines;
}

bool InputChunks::Take(std::string& chunk) {
    if (next >= chunks.size())
        return false;
    chunk = chunks[next++];
    return true;
}

bool InputChunks::HasBytesLeft() const {
    // Pieces may be empty, so comparing next with the size would not do.
    for (size_t chunk = next; chunk < chunks.size(); ++chunk)
        if (!chunks[chunk].empty())
            return true;
    return false;
}

void InputChunks::Append(std::string chunk) {
    if (next == chunks.size()) {
        chunks.clear();
        next = 0;
    }
    chunks.push_back(std::move(chunk));
}
