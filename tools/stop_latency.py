#!/usr/bin/env python3
"""How fast a brain stops: the time from YXSTOP (sent half a second into a
ten-minute turn) to its move, and from END (sent half a second into the next
turn) to its exit. Wall-clock figures for a person to read, not a test.

    python3 tools/stop_latency.py ENGINE [LAUNCHER]   e.g. ... pbrain-zelvora-plus.exe wine
"""
import subprocess
import sys
import time

THINK_S = 0.5


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    command = sys.argv[2:] + [sys.argv[1]]
    brain = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def send(text):
        brain.stdin.write(text.encode())
        brain.stdin.flush()

    def line():
        return brain.stdout.readline().decode().rstrip("\r\n")

    send("START 20\r\nINFO timeout_turn 600000\r\nINFO timeout_match 0\r\n")
    print("START:", line())
    send("TURN 10,10\r\n")
    time.sleep(THINK_S)
    sent = time.monotonic()
    send("YXSTOP\r\n")
    report = line()
    while report.startswith("MESSAGE REALTIME"):
        report = line()
    move = line()
    print("YXSTOP to move: %.1f ms (%s; %s)" % ((time.monotonic() - sent) * 1000, move, report))
    send("TURN 0,0\r\n")
    time.sleep(THINK_S)
    sent = time.monotonic()
    send("END\r\n")
    code = brain.wait(timeout=30)
    rest = brain.stdout.read()
    print("END to exit: %.1f ms, exit code %d, output after END %r"
          % ((time.monotonic() - sent) * 1000, code, rest))


if __name__ == "__main__":
    main()
