"""A brain as a child process, spoken to line by line over pipes.

Each brain gets its own session (process group), so that a brain that has
not ended within the grace period after END is killed together with any
helper process it started."""

import errno
import os
import select
import signal
import subprocess
import threading
import time

END_GRACE_S = 1.0  # a brain still running this long after END is killed
WRITE_STALL_S = 10.0  # a brain whose input pipe stays full this long has stopped reading
MAX_LINE_BYTES = 65536  # a longer line without an end is garbage


class BrainTimeout(Exception):
    """No complete line before the deadline."""


class BrainGone(Exception):
    """The brain closed its output, exited, or stopped reading its input."""


class BrainGarbage(Exception):
    """The brain wrote a line too long to be a reply."""


def is_chatter(line):
    """MESSAGE and DEBUG lines: shown to a person, skipped by the manager."""
    word = line.split(" ", 1)[0].upper()
    return word in ("MESSAGE", "DEBUG")


def is_complaint(line):
    """ERROR and UNKNOWN lines: a brain's answer to a line it did not take
    (some answer INFO time_left so and then play on, and managers such as
    c-gomoku-cli skip them while they wait for the move)."""
    word = line.split(" ", 1)[0].upper()
    return word in ("ERROR", "UNKNOWN")


class Brain:
    def __init__(self, argv, name, stderr=None):
        self.argv = argv
        self.name = name
        self.stderr = stderr  # a file object, or None to discard
        self.process = None
        self.pending = b""
        self.poller = None
        # Reaping a process and signalling its group happen under this lock,
        # so that kill() from another thread never signals a reused id.
        self.reap_lock = threading.Lock()
        self.cancelled = False  # killed before or while it played: not to start again

    def alive(self):
        with self.reap_lock:
            return self.process is not None and self.process.poll() is None

    def kill(self):
        """SIGKILL to the brain's group from any thread: the thread that plays
        with it then reads the end of its output and stops it as usual."""
        with self.reap_lock:
            self.cancelled = True
            process = self.process
            if process is not None and process.returncode is None:
                # The process itself as well: just after the fork its own
                # group may not exist yet.
                for kill in (os.killpg, os.kill):
                    try:
                        kill(process.pid, signal.SIGKILL)
                    except OSError:
                        pass

    def start(self):
        """Raises OSError when the program cannot be started."""
        with self.reap_lock:  # a kill() from now on finds the process
            if self.cancelled:
                raise OSError(errno.ECANCELED, "the match has stopped")
            self.process = subprocess.Popen(
                self.argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                stderr=self.stderr if self.stderr is not None else subprocess.DEVNULL,
                bufsize=0, start_new_session=True)
        self.pending = b""
        self.poller = select.poll()
        self.poller.register(self.process.stdout.fileno(), select.POLLIN)
        # A brain that never reads must not hang the tool on a full pipe.
        os.set_blocking(self.process.stdin.fileno(), False)

    def send(self, lines):
        """Writes the lines, each ended by CR LF."""
        data = "".join(line + "\r\n" for line in lines).encode()
        fd = self.process.stdin.fileno()
        try:
            while data:
                try:
                    data = data[os.write(fd, data):]
                except BlockingIOError:
                    writable = select.poll()
                    writable.register(fd, select.POLLOUT)
                    if not writable.poll(WRITE_STALL_S * 1000):
                        raise BrainGone("has not read its input for %g s" % WRITE_STALL_S)
        except OSError as error:  # BrokenPipeError above all
            raise BrainGone("stopped reading its input (%s)" % error.strerror) from None

    def drain(self):
        """Drops what the brain wrote and nobody asked for (a reused brain's
        lines after its last move), so that it is not read as an answer."""
        self.pending = b""
        fd = self.process.stdout.fileno()
        for _ in range(16):  # a brain that writes on and on is not waited for
            if not self.poller.poll(0) or not os.read(fd, 65536):
                break

    def read_line(self, deadline):
        """The next line (without its CR LF or LF) and the monotonic time at
        which it was read."""
        fd = self.process.stdout.fileno()
        while True:
            end = self.pending.find(b"\n")
            if end >= 0:
                line = self.pending[:end].rstrip(b"\r")
                self.pending = self.pending[end + 1:]
                return line.decode("utf-8", "replace"), time.monotonic()
            if len(self.pending) > MAX_LINE_BYTES:
                raise BrainGarbage("a line of more than %d bytes" % MAX_LINE_BYTES)
            left = deadline - time.monotonic()
            if left <= 0:
                raise BrainTimeout()
            if not self.poller.poll(max(1, int(left * 1000 + 0.999))):
                continue
            chunk = os.read(fd, 65536)
            if not chunk:
                code = self.process.poll()
                raise BrainGone("closed its output" if code is None
                                else "exited with code %d" % code)
            self.pending += chunk

    def read_reply(self, deadline, chatter=None):
        """The first line that is not MESSAGE or DEBUG; those go to
        `chatter(line)`."""
        while True:
            line, at = self.read_line(deadline)
            if not is_chatter(line):
                return line, at
            if chatter:
                chatter(line)

    def stop(self):
        """END, then the grace period, then SIGKILL to the brain's process
        group; returns whether the brain had to be killed."""
        if self.process is None:
            return False
        process, self.process = self.process, None
        try:
            os.write(process.stdin.fileno(), b"END\r\n")
        except OSError:
            pass
        try:
            process.stdin.close()
        except OSError:
            pass
        killed = not _exited_within(process.pid, END_GRACE_S)
        # While the leader is not reaped, the group id names this brain's
        # group and no other: helpers it left behind go as well. A leader
        # already reaped (by poll) may have given its id away, so it is left.
        with self.reap_lock:
            if process.returncode is None:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except OSError:
                    pass
            process.wait()
        process.stdout.close()
        return killed

    def unique_set_size(self):
        """Private_Clean + Private_Dirty of the brain and its descendants, in
        bytes (Linux: /proc/PID/smaps_rollup), or None where unknown."""
        if not self.alive():
            return None
        total = None
        for pid in _descendants(self.process.pid):
            size = _private_bytes(pid)
            if size is not None:
                total = (total or 0) + size
        return total


def _exited_within(pid, seconds):
    """Waits until the process has exited, without reaping it."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            if os.waitid(os.P_PID, pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None:
                return True
        except ChildProcessError:
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.005)


def _descendants(pid):
    found = [pid]
    i = 0
    while i < len(found):
        try:
            for task in os.listdir("/proc/%d/task" % found[i]):
                with open("/proc/%d/task/%s/children" % (found[i], task)) as f:
                    found.extend(int(child) for child in f.read().split())
        except OSError:
            pass
        i += 1
    return found


def _private_bytes(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            text = f.read()
    except OSError:
        return None
    total = 0
    for line in text.splitlines():
        key, _, value = line.partition(":")
        if key in ("Private_Clean", "Private_Dirty"):
            total += int(value.split()[0]) * 1024
    return total
