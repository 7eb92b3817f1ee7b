// Input as lines: the splitter that cuts a byte stream at its line ends, and
// the list of pieces that the scripted and queued modes hand out one a read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Longest line kept: characters of one line beyond this are read and dropped,
// so memory stays bounded whatever the input. No command reads that far.
constexpr size_t MaxLineLength = 65536;

// Splits a byte stream into lines that end at CR, LF or CR LF. A CR ends its
// line at once; an LF right after it is then swallowed, even when it arrives
// in a later chunk.
struct LineSplitter {
    std::string pending;
    size_t pendingStart = 0;
    std::string current;
    bool afterCr = false;
    bool overlong = false;

    void Feed(std::string_view bytes);
    // Takes the next complete line out of what was fed; false when none is complete.
    bool NextLine(std::string& line);
    // True when bytes fed have not all been looked at yet.
    bool HasPending() const;
    // At the end of input: hands out the characters still pending without a
    // line end, if any.
    bool FinalLine(std::string& line);
};

// Every line of a whole text, as ReadLine would hand them out one by one.
std::vector<std::string> SplitIntoLines(std::string_view text);

// Input given in pieces, each piece the bytes of one read.
struct InputChunks {
    std::vector<std::string> chunks;
    size_t next = 0; // the first piece not read yet

    // The next piece; false once every piece has been read.
    bool Take(std::string& chunk);
    // True while a piece not read yet holds at least one byte.
    bool HasBytesLeft() const;
    // `chunk` comes after the pieces there are. The pieces read already are
    // dropped first, so a long conversation keeps no input.
    void Append(std::string chunk);
};
