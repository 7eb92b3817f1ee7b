"""The time-safety tool's conversation with a brain: the fake brain of
fixtures/fake_brain.py writes MESSAGE and DEBUG lines before its replies, as
a real engine reporting its search does; the tool reads past them to the
move, and still fails a reply that is not one."""

import os
import stat
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools")
FAKE = os.path.join(HERE, "fixtures", "fake_brain.py")
sys.path.insert(0, TOOLS)

import time_safety  # noqa: E402


class ReadsPastReports(unittest.TestCase):
    def brain(self, *options):
        """An executable that starts the fake brain with `options` (the tool
        starts an engine by its path alone)."""
        folder = tempfile.mkdtemp()
        path = os.path.join(folder, "brain.sh")
        with open(path, "w") as f:
            f.write("#!/bin/sh\nexec %s %s %s\n" % (sys.executable, FAKE, " ".join(options)))
        os.chmod(path, os.stat(path).st_mode | stat.S_IEXEC)
        engine = time_safety.Engine(path)
        self.addCleanup(self.stop, engine.process)
        return engine

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.kill()
            process.wait()
        process.stdin.close()
        process.stdout.close()

    def test_a_move_after_reports_is_the_reply(self):
        engine = self.brain("--messages", "3", "--moves", "'10,10'")
        self.assertEqual(engine.request("START 20", 5)[0], "OK")
        text, seconds = engine.request("BEGIN", 5)
        game = time_safety.Game()
        self.assertEqual(time_safety.parse_move(text, game), (10, 10))
        self.assertGreaterEqual(seconds, 0)
        engine.close()

    def test_a_reply_that_is_no_move_still_fails(self):
        engine = self.brain("--messages", "1", "--garbage-at", "1")
        self.assertEqual(engine.request("START 20", 5)[0], "OK")
        text, _ = engine.request("BEGIN", 5)
        with self.assertRaises(time_safety.EngineError):
            time_safety.parse_move(text, time_safety.Game())


if __name__ == "__main__":
    unittest.main()
