/*
 * Turns transcript text into a list of steps, derives the engine's input from them, and checks the
 * engine's output against them. ParseTranscript fills the step list line by line. InputPieces and
 * PiecePauses then walk that list separately and must cut it at the same places, since their
 * results are paired by index. CheckOutput walks it once more in order, matching replies at a
 * moving position in the output while a ConversationModel collects the stones named so far. That
 * order matters: a move is judged only against stones from earlier steps.
 */
#include "transcript.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <regex>

namespace {

// Limits what a single ">*" step may expand to, not the transcript as a whole.
constexpr size_t MaxRepeatedBytes = size_t{64} << 20;

// Decodes the backslash escapes of a transcript line: "a\x41\s" becomes "aA" and a space. On
// failure, error is set and bytes holds only what was decoded before the bad escape.
bool Unescape(std::string_view text, std::string& bytes, std::string& error) {
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes.push_back(text[i]);
            continue;
        }
        if (++i == text.size()) {
            error = "a backslash ends the line";
            return false;
        }
        switch (text[i]) {
            case 'r': bytes.push_back('\r'); break;
            case 'n': bytes.push_back('\n'); break;
            case 't': bytes.push_back('\t'); break;
            case '0': bytes.push_back('\0'); break;
            case 's': bytes.push_back(' '); break;
            case '\\': bytes.push_back('\\'); break;
            case 'x': {
                unsigned value = 0;
                const char* first = text.data() + i + 1;
                // The window is at most two characters and stops at the end of the text. With
                // fewer than two hex digits, as in "\x4" or "\x4g", the parse ends short of first
                // + 2 and is refused.
                const char* last = first + std::min<size_t>(2, text.size() - i - 1);
                const auto [end, ec] = std::from_chars(first, last, value, 16);
                if (ec != std::errc{} || end != first + 2) {
                    error = "\\x needs two hexadecimal digits";
                    return false;
                }
                bytes.push_back(static_cast<char>(value));
                // Skips the two digits; the loop's own increment then passes the "x".
                i += 2;
                break;
            }
            default: error = std::string("unknown escape \\") + text[i]; return false;
        }
    }
    return true;
}

// The text after a marker: nothing, or one space and then the text.
bool AfterMarker(std::string_view line, size_t markerLength, std::string_view& rest) {
    if (line.size() == markerLength) {
        rest = {};
        return true;
    }
    // The callers have already matched the marker, so a line that is not equal in length is longer
    // and this index is valid. Only one space is removed: any further spaces belong to the text.
    if (line[markerLength] != ' ')
        return false;
    rest = line.substr(markerLength + 1);
    return true;
}

// The whole text must be a number: empty text, trailing characters and values too large for an int
// all fail. A minus sign is accepted, so callers that need a range check it themselves.
bool ParseInt(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

// Appends the step for one line, or sets a transcript option. A marker followed directly by text,
// such as ">START", fails AfterMarker and falls through to the last branch, where it is refused.
bool ParseStep(std::string_view line, Transcript& transcript, int lineNumber, std::string& error) {
    std::string_view rest;
    std::string bytes;
    auto add = [&](TranscriptStep::Kind kind, std::string stepBytes) {
        transcript.steps.push_back({kind, std::move(stepBytes), lineNumber});
    };
    if (line.starts_with(">>") && AfterMarker(line, 2, rest)) {
        if (!Unescape(rest, bytes, error))
            return false;
        // Sent exactly as written, with no line end added, so a transcript can send partial lines
        // or unusual line ends.
        add(TranscriptStep::Send, bytes);
    } else if (line.starts_with(">*") && AfterMarker(line, 2, rest)) {
        // Splits at the first space only, so the repeated text may itself contain spaces: "3 ab"
        // gives "ababab", without a line end.
        const size_t space = rest.find(' ');
        int count = 0;
        if (space == std::string_view::npos || !ParseInt(rest.substr(0, space), count) ||
            count < 0) {
            error = "\">* COUNT TEXT\" needs a count";
            return false;
        }
        if (!Unescape(rest.substr(space + 1), bytes, error))
            return false;
        // Measured on the decoded bytes, so "\n" counts as one, and before anything is reserved.
        // The count is known not to be negative here, which keeps the cast to size_t exact.
        if (bytes.size() * static_cast<size_t>(count) > MaxRepeatedBytes) {
            error = "more than 64 MiB to repeat";
            return false;
        }
        std::string repeated;
        repeated.reserve(bytes.size() * static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            repeated += bytes;
        add(TranscriptStep::Send, std::move(repeated));
    } else if (line.starts_with(">") && AfterMarker(line, 1, rest)) {
        if (!Unescape(rest, bytes, error))
            return false;
        add(TranscriptStep::Send, bytes + "\r\n");
    } else if (line == "~") {
        add(TranscriptStep::PieceEnd, "");
    } else if (line.starts_with("~ ")) {
        int pause = 0;
        if (!ParseInt(line.substr(2), pause) || pause < 0) {
            error = "\"~ N\" needs a number of milliseconds";
            return false;
        }
        add(TranscriptStep::PieceEnd, "");
        // The pause belongs to the step just added; a plain "~" leaves the field at its default.
        transcript.steps.back().pauseMs = pause;
    } else if (line == "<? move") {
        add(TranscriptStep::ExpectMove, "");
    } else if ((line.starts_with("<~") || line.starts_with("<*")) && AfterMarker(line, 2, rest)) {
        // Compiled only to reject a bad pattern with its line number; CheckOutput compiles the
        // same text again when it needs it. The text is not passed through Unescape, so its
        // backslashes keep their regular expression meaning.
        try {
            const std::regex check{std::string(rest)};
        } catch (const std::regex_error&) {
            error = "not a regular expression";
            return false;
        }
        add(line[1] == '~' ? TranscriptStep::ExpectLine : TranscriptStep::ExpectAny,
            std::string(rest));
    } else if (line.starts_with("<") && AfterMarker(line, 1, rest)) {
        if (!Unescape(rest, bytes, error))
            return false;
        add(TranscriptStep::Expect, bytes + "\r\n");
    } else if (line.starts_with("!exit ")) {
        if (!ParseInt(line.substr(6), transcript.expectedExit)) {
            error = "\"!exit N\" needs a number";
            return false;
        }
    } else if (line == "!stdout-closed") {
        transcript.stdoutClosed = true;
    } else if (line == "!stdin-nonblocking") {
        transcript.stdinNonBlocking = true;
    } else {
        error = "not a transcript line";
        return false;
    }
    return true;
}

// What the checker knows of the game while it walks the conversation: the
// stones named by the lines sent and by the engine's replies. It reads plain
// decimal coordinates only, which is all a transcript that asks for "any move"
// needs.
class ConversationModel {
public:
    // Cuts the byte stream into lines ended by CR, LF or CR LF. The state lives in members because
    // a line, or even a CR LF pair, may be split between two Send steps. Without afterCr, the LF
    // of a pair would count as a second, empty line.
    void Sent(std::string_view bytes) {
        for (char c : bytes) {
            const bool crThenLf = afterCr && c == '\n';
            afterCr = c == '\r';
            if (crThenLf)
                continue;
            if (c == '\r' || c == '\n') {
                Line(pending);
                pending.clear();
            } else if (pending.size() < 64) {
                pending.push_back(c);
            }
        }
    }

    // A reply that is not a move, such as "OK", leaves the board unchanged.
    void Replied(std::string_view reply) {
        int x = 0;
        int y = 0;
        if (ParseMoveReply(reply, x, y))
            board.cells[x][y] = 1;
    }

    CheckerBoard board;

private:
    // Returns the nth field, counting from 1: field 2 of "TURN 10,9" split at spaces is "10,9",
    // and field 2 of that split at commas is "9". A missing field comes back empty, which ParseInt
    // refuses, so Place then ignores it.
    static std::string_view Field(std::string_view text, char separator, int n) {
        for (int i = 1; i < n; ++i) {
            const size_t at = text.find(separator);
            if (at == std::string_view::npos)
                return {};
            text.remove_prefix(at + 1);
        }
        return text.substr(0, text.find(separator));
    }

    // Coordinates that don't parse or lie off the board are ignored. Owner 0 empties the cell,
    // which is how TAKEBACK removes a stone.
    void Place(std::string_view x, std::string_view y, int owner) {
        int xi = 0;
        int yi = 0;
        if (ParseInt(x, xi) && ParseInt(y, yi) && xi >= 0 && xi < 20 && yi >= 0 && yi < 20)
            board.cells[xi][yi] = owner;
    }

    void Line(std::string_view line) {
        std::string word(line.substr(0, line.find(' ')));
        // Command words are compared in upper case, so "turn 10,10" counts as TURN.
        for (char& c : word)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        const std::string_view move = Field(line, ' ', 2);
        if (word == "START" || word == "RESTART" || word == "RECTSTART") {
            board.Clear();
        } else if (word == "TURN") {
            Place(Field(move, ',', 1), Field(move, ',', 2), 2);
        } else if (word == "PLAY") {
            Place(Field(move, ',', 1), Field(move, ',', 2), 1);
        } else if (word == "TAKEBACK") {
            Place(Field(move, ',', 1), Field(move, ',', 2), 0);
        } else if (word == "BOARD" || word == "YXBOARD" || word == "SWAP2BOARD") {
            // A new position: the stones of the block alone.
            board.Clear();
            // Until DONE, lines that match no command word are read as stones.
            boardMode = true;
            swap2Mode = word == "SWAP2BOARD";
        } else if (word == "DONE") {
            boardMode = false;
        } else if (word == "BEGIN" || word == "INFO" || word == "ABOUT" || word == "END") {
            // no stone of the opponent; the engine's stones come with its replies
        } else if (boardMode) {
            int owner = 0;
            // Lines of this block are stored as owner 2 without reading a third field. That is
            // enough for CheckOutput, which asks only whether a cell is empty.
            if (swap2Mode)
                Place(Field(line, ',', 1), Field(line, ',', 2), 2);
            else if (ParseInt(Field(line, ',', 3), owner) && (owner == 1 || owner == 2))
                Place(Field(line, ',', 1), Field(line, ',', 2), owner);
        }
    }

    std::string pending;
    bool afterCr = false;
    bool boardMode = false;
    bool swap2Mode = false;
};

// Cuts before escaping, so the limit counts raw bytes; the escaped text can be up to four times as
// long.
std::string Shown(std::string_view bytes) {
    constexpr size_t Most = 3000;
    std::string text = Escape(bytes.substr(0, Most));
    if (bytes.size() > Most)
        text += "... (" + std::to_string(bytes.size() - Most) + " more bytes)";
    return text;
}

// Builds the expected side of a failure report. Patterns stand in angle brackets, with a star
// after one that may match several lines or none; sends and piece ends add nothing.
std::string ExpectedText(const Transcript& transcript) {
    std::string text;
    for (const TranscriptStep& step : transcript.steps) {
        if (step.kind == TranscriptStep::Expect)
            text += Escape(step.bytes);
        else if (step.kind == TranscriptStep::ExpectMove)
            text += "<any move>\\r\\n";
        else if (step.kind == TranscriptStep::ExpectLine)
            text += "<" + step.bytes + ">\\r\\n";
        else if (step.kind == TranscriptStep::ExpectAny)
            text += "<" + step.bytes + ">*";
    }
    return text;
}

} // namespace

bool ParseTranscript(std::string_view text, Transcript& transcript, std::string& error) {
    transcript = Transcript{};
    int lineNumber = 0;
    while (!text.empty()) {
        // Blank and comment lines are counted too, so reported numbers match the transcript file.
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Removed before the test for an empty line, so a file with CR LF line ends parses the
        // same way.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.starts_with('#'))
            continue;
        if (!ParseStep(line, transcript, lineNumber, error)) {
            error = "line " + std::to_string(lineNumber) + ": " + error;
            return false;
        }
    }
    // Checked after the loop because "!stdout-closed" may stand below the replies it rules out.
    if (transcript.stdoutClosed) {
        for (const TranscriptStep& step : transcript.steps) {
            if (step.kind != TranscriptStep::Send && step.kind != TranscriptStep::PieceEnd) {
                error = "line " + std::to_string(step.sourceLine) +
                        ": no reply can be expected when standard output is closed";
                return false;
            }
        }
    }
    return true;
}

// Joins the sends between boundaries: A, B, "~", C gives "AB" and "C". A boundary yields a piece
// even when nothing was sent before it, but an empty tail yields none.
std::vector<std::string> InputPieces(const Transcript& transcript) {
    std::vector<std::string> pieces;
    std::string current;
    for (const TranscriptStep& step : transcript.steps) {
        if (step.kind == TranscriptStep::Send) {
            current += step.bytes;
        } else if (step.kind == TranscriptStep::PieceEnd) {
            pieces.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty())
        pieces.push_back(std::move(current));
    return pieces;
}

std::vector<int> PiecePauses(const Transcript& transcript) {
    // As InputPieces cuts them: a piece at every boundary, and the bytes
    // after the last one when there are any.
    std::vector<int> pauses{-1};
    // Counts bytes rather than steps, so a send of nothing leaves the tail empty here just as it
    // does in InputPieces. For A, "~ 200", B the result is -1, 200; without B the 200 has no piece
    // to precede and is removed.
    size_t pending = 0;
    for (const TranscriptStep& step : transcript.steps) {
        if (step.kind == TranscriptStep::Send) {
            pending += step.bytes.size();
        } else if (step.kind == TranscriptStep::PieceEnd) {
            pauses.push_back(step.pauseMs);
            pending = 0;
        }
    }
    if (pending == 0)
        pauses.pop_back();
    return pauses;
}

// Stops at the first mismatch and writes report only on failure. Converse also calls this with the
// steps before a boundary, to learn whether exactly those replies have arrived.
bool CheckOutput(const Transcript& transcript, std::string_view output, std::string& report) {
    ConversationModel model;
    size_t at = 0;
    std::string problem;
    for (const TranscriptStep& step : transcript.steps) {
        const std::string_view rest = output.substr(at);
        if (step.kind == TranscriptStep::Send) {
            model.Sent(step.bytes);
        } else if (step.kind == TranscriptStep::Expect) {
            if (!rest.starts_with(step.bytes)) {
                problem = "line " + std::to_string(step.sourceLine) + ": expected " +
                          Shown(step.bytes) + ", the engine wrote " +
                          (rest.empty() ? "nothing more" : Shown(rest.substr(0, 80)));
                break;
            }
            model.Replied(step.bytes);
            at += step.bytes.size();
        } else if (step.kind == TranscriptStep::ExpectMove) {
            const size_t end = rest.find('\n');
            // Without an LF the reply is all that is left, and ParseMoveReply then refuses it for
            // lacking CR LF.
            const std::string_view reply = rest.substr(0, end == rest.npos ? rest.size() : end + 1);
            int x = 0;
            int y = 0;
            if (!ParseMoveReply(reply, x, y)) {
                problem = "line " + std::to_string(step.sourceLine) +
                          ": expected a move x,y (0 to 19) and CR LF, the engine wrote " +
                          (reply.empty() ? "nothing more" : Shown(reply));
                break;
            }
            // Must come before Replied, which would put the move's own stone on the cell.
            if (!model.board.IsEmpty(x, y)) {
                problem = "line " + std::to_string(step.sourceLine) + ": the move " + Shown(reply) +
                          " is on an occupied cell";
                break;
            }
            model.Replied(reply);
            at += reply.size();
        } else if (step.kind == TranscriptStep::ExpectLine ||
                   step.kind == TranscriptStep::ExpectAny) {
            const std::regex pattern(step.bytes);
            const bool many = step.kind == TranscriptStep::ExpectAny;
            // ExpectLine goes round once. ExpectAny takes lines until one doesn't match or is
            // incomplete, and taking none is fine. With "MESSAGE .*" against two such lines and
            // then "10,10", it stops before "10,10" and leaves that to the next step. Lines taken
            // here are not passed to the model.
            for (bool first = true; first || many; first = false) {
                const std::string_view left = output.substr(at);
                const size_t end = left.find("\r\n");
                if (end != std::string_view::npos &&
                    std::regex_match(left.begin(), left.begin() + static_cast<long>(end),
                                     pattern)) {
                    at += end + 2;
                    continue;
                }
                if (!many)
                    problem = "line " + std::to_string(step.sourceLine) +
                              ": expected a line like " + step.bytes + ", the engine wrote " +
                              (left.empty() ? "nothing more" : Shown(left.substr(0, 120)));
                break;
            }
            if (!problem.empty())
                break;
        }
    }
    // Every byte must be accounted for, so extra output after the last step is a failure too.
    if (problem.empty() && at != output.size())
        problem = "the engine wrote more: " + Shown(output.substr(at, 200));
    if (problem.empty())
        return true;
    report = problem + "\n  expected output: " + ExpectedText(transcript) +
             "\n  actual output:   " + Shown(output);
    return false;
}

// Writes bytes in a form Unescape can read back, which lets text from a report be pasted into a
// transcript.
std::string Escape(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        // Taken as unsigned so that a byte of 0x80 or above prints as two hex digits and fits the
        // five-character buffer.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\r': text += "\\r"; break;
            case '\n': text += "\\n"; break;
            case '\t': text += "\\t"; break;
            case '\0': text += "\\0"; break;
            case '\\': text += "\\\\"; break;
            default:
                if (u >= 0x20 && u < 0x7f) {
                    text.push_back(c);
                } else {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", u);
                    text += hex;
                }
        }
    }
    return text;
}

// The stone must already be on the board, or the first test returns false. Each direction counts
// the stone once and then walks both ways: with stones at x 3 to 6 in a row and a new one at 7,
// the run is 1 + 4 = 5. Longer runs count as well.
bool CheckerBoard::MakesFive(int x, int y, int owner) const {
    static constexpr int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
    auto holds = [&](int i, int j) {
        return i >= 0 && i < 20 && j >= 0 && j < 20 && cells[i][j] == owner;
    };
    if (!holds(x, y))
        return false;
    for (const auto& step : steps) {
        int run = 1;
        for (int k = 1; holds(x + k * step[0], y + k * step[1]); ++k)
            ++run;
        for (int k = 1; holds(x - k * step[0], y - k * step[1]); ++k)
            ++run;
        if (run >= 5)
            return true;
    }
    return false;
}

bool CheckerBoard::IsFull() const {
    for (const auto& column : cells)
        for (int cell : column)
            if (cell == 0)
                return false;
    return true;
}

// Accepts only the exact form "x,y" with CR LF: "0,19" passes, while "07,3", "20,3" and anything
// with spaces fail. On failure x and y may already have been changed.
bool ParseMoveReply(std::string_view text, int& x, int& y) {
    auto number = [&](int& value) {
        size_t digits = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        // The limit of two digits comes before the conversion, so a long run of digits cannot
        // overflow value.
        if (digits == 0 || digits > 2 || (digits == 2 && text[0] == '0'))
            return false;
        value = 0;
        for (size_t i = 0; i < digits; ++i)
            value = value * 10 + (text[i] - '0');
        text.remove_prefix(digits);
        return value <= 19;
    };
    if (!number(x) || !text.starts_with(','))
        return false;
    text.remove_prefix(1);
    return number(y) && text == "\r\n";
}
