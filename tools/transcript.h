// Protocol transcripts: a conversation with the engine written as text, the
// bytes sent to it and the replies expected back (the format is described in
// tests/README.md). Parsing and checking only; running the engine
// is up to the caller, in-process or as a real child process.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct TranscriptStep {
    enum Kind {
        Send,       // bytes written to the engine
        PieceEnd,   // what was sent so far goes out in its own write, then a short pause
        Expect,     // bytes the engine must write next
        ExpectMove, // any move "x,y" CR LF on a cell that is empty at this point
        ExpectLine, // one line matching the pattern in `bytes`, then CR LF
        ExpectAny,  // any number of such lines (none too)
    };
    Kind kind;
    std::string bytes;
    int sourceLine = 0;
    // PieceEnd: the next piece waits for output from the engine after the
    // piece before, then this many milliseconds (-1: a short pause alone).
    int pauseMs = -1;
};

struct Transcript {
    std::vector<TranscriptStep> steps;
    int expectedExit = 0;
    // The engine's standard output is closed before anything is sent: only the
    // exit code is checked.
    bool stdoutClosed = false;
    // The engine's standard input is set non-blocking before it starts, as a
    // manager sharing the pipe's description may leave it: a read then finds
    // no bytes yet rather than waiting for them.
    bool stdinNonBlocking = false;
};

// False with a message naming the line when the text is not a transcript.
bool ParseTranscript(std::string_view text, Transcript& transcript, std::string& error);

// The input in the pieces the transcript asks for, one write (or read) each.
std::vector<std::string> InputPieces(const Transcript& transcript);
// The pause before each of those pieces (the first: -1), as in pauseMs.
std::vector<int> PiecePauses(const Transcript& transcript);

// Compares the engine's whole output with the expected replies. On a mismatch
// returns false and describes it, both sides as escaped text.
bool CheckOutput(const Transcript& transcript, std::string_view output, std::string& report);

// Bytes as readable text: printable ASCII as it is, \r \n \t \0 \\ and \xHH
// for the rest.
std::string Escape(std::string_view bytes);

// A 20 x 20 board in the manager's coordinates, 0 to 19: what a checker knows
// of the game.
struct CheckerBoard {
    // 0 empty, 1 the engine's stone, 2 the opponent's (the owners of a stone line)
    std::array<std::array<int, 20>, 20> cells{};

    bool IsEmpty(int x, int y) const { return cells[x][y] == 0; }
    void Clear() { cells = {}; }
    // True when the stone of `owner` at (x, y) is part of five or more in a row.
    bool MakesFive(int x, int y, int owner) const;
    bool IsFull() const;
};

// True when `text` is exactly a move as the engine writes it: decimal x, a
// comma, decimal y (no signs, no leading zeros), CR LF, both 0 to 19.
bool ParseMoveReply(std::string_view text, int& x, int& y);
