# Stack per search level, read from the running engine by gdb:
#   SESSION=FILE gdb -batch -x tools/stack_levels.py BINARY
# Records the stack pointer at every entry of MinMax (by its ply argument, the
# fifth integer argument, in r8 on x86-64 Linux), of AnalysePosition and of
# ProtocolLoop. The binary needs symbols (-g); its code is the release code.
import os

import gdb

gdb.execute("set pagination off")
gdb.execute("starti < %s > /dev/null" % os.environ["SESSION"])


def address(name):
    return int(gdb.parse_and_eval("(long)&'%s'" % name))


BOARD = "std::array<std::array<int, 27ul>, 27ul> const&"
LIST = "std::vector<classic::CandidateMove, std::allocator<classic::CandidateMove> >&"
entries = {
    "minmax": address("classic::MinMax(classic::SearchContext&, classic::CandidateMove const&, "
                      "int, %s, int, int, int, %s, int)" % (BOARD, LIST)),
    "score": address("classic::AnalysePosition(classic::Position const&, "
                     "classic::AnalysisScratch&, classic::CandidateMove*, int, int, int)"),
    "loop": address("classic::ProtocolLoop()"),
}
lowest = {}
by_ply = {}


class Entry(gdb.Breakpoint):
    def stop(self):
        sp = int(gdb.parse_and_eval("$rsp"))
        if self.kind == "minmax":
            ply = int(gdb.parse_and_eval("$r8")) & 0xFFFFFFFF
            by_ply[ply] = min(sp, by_ply.get(ply, sp))
        else:
            lowest[self.kind] = min(sp, lowest.get(self.kind, sp))
        return False


for kind, at in entries.items():
    Entry("*%d" % at, internal=True).kind = kind
gdb.execute("continue")

plies = sorted(by_ply)
steps = sorted({by_ply[p - 1] - by_ply[p] for p in plies if p - 1 in by_ply})
print("deepest search level: %d (ply %d)" % (plies[-1] + 1, plies[-1]))
print("bytes per level, between successive MinMax entries: %s" % steps)
print("ProtocolLoop entry to the deepest MinMax entry: %d bytes"
      % (lowest["loop"] - by_ply[plies[-1]]))
print("ProtocolLoop entry to the deepest AnalysePosition entry: %d bytes (its own frame"
      " comes on top)" % (lowest["loop"] - lowest["score"]))
