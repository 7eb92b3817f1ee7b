#!/usr/bin/env python3
"""Plus on eight threads keeps to INFO max_memory: the real binary plays a few
moves of a crowded game under a 64 MiB limit (or LIMIT_MIB) on eight search
threads (or THREADS), and its
unique set size (Private_Clean + Private_Dirty of /proc/PID/smaps_rollup),
read every few milliseconds by a thread of its own while the engine runs,
stays under the limit. Nothing is timed: the searches end at a depth, and
the readings are as many as the searches allow.

    memory_threads.py ENGINE [THREADS [LIMIT_MIB]]
"""

import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from match_tool.brain import _private_bytes as unique_set_size  # noqa: E402  the match tool's reading

# Stones of a middle game, the opponent's, then the engine's, alternately.
OPENING = ["10,10", "11,11", "10,11", "9,10", "11,9", "12,10", "9,12", "8,11", "12,12", "10,8"]
# The opponent's moves: the first cells of these still empty.
REPLIES = ["13,13", "7,7", "12,8", "8,13", "6,9", "14,14", "5,5", "14,6", "6,14", "15,15"]
MOVES = 6


def main():
    engine = sys.argv[1]
    threads = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    limit = (int(sys.argv[3]) if len(sys.argv) > 3 else 64) << 20
    if not os.path.exists("/proc/self/smaps_rollup"):
        print("no /proc/PID/smaps_rollup here: skipped")
        return 77
    brain = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def send(line):
        brain.stdin.write((line + "\r\n").encode())
        brain.stdin.flush()

    def reply():
        """The next line that is not a MESSAGE."""
        while True:
            line = brain.stdout.readline().decode().strip()
            if not line or not line.startswith("MESSAGE"):
                return line

    peak = [0]
    running = [True]

    def watch():
        while running[0]:
            size = unique_set_size(brain.pid)
            if size is None:
                return
            peak[0] = max(peak[0], size)
            time.sleep(0.002)

    watcher = threading.Thread(target=watch)
    watcher.start()
    try:
        return play(send, reply, threads, limit, peak)
    finally:
        running[0] = False
        watcher.join()
        brain.kill()
        brain.wait()


def play(send, reply, threads, limit, peak):
    send("INFO max_memory %d" % limit)
    send("INFO thread_num %d" % threads)
    send("INFO timeout_turn 600000")
    send("INFO max_depth 11")
    send("START 20")
    line = reply()
    if line != "OK":
        print("START answered %r" % line)
        return 1
    send("BOARD")
    for i, stone in enumerate(OPENING):
        send("%s,%d" % (stone, 2 if i % 2 == 0 else 1))
    send("DONE")
    taken = set(OPENING)
    for moves in range(1, MOVES + 1):
        if moves > 1:
            opponent = next(cell for cell in REPLIES if cell not in taken)
            taken.add(opponent)
            send("TURN " + opponent)
        line = reply()
        if "," not in line:
            print("a move was answered %r" % line)
            return 1
        taken.add(line)
    print("%d moves on %d threads: unique set size at most %.1f MiB, limit %.1f MiB"
          % (MOVES, threads, peak[0] / 2**20, limit / 2**20))
    return 0 if 0 < peak[0] < limit else 1


if __name__ == "__main__":
    sys.exit(main())
