"""The match tool: plays two Gomocup brains against each other and measures
the difference in strength. `python3 tools/match.py --help` is the entry."""
