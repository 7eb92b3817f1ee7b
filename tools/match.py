#!/usr/bin/env python3
"""Plays two Gomocup brains against each other; see --help and the README's
"Matches between engines"."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from match_tool.cli import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
