#!/usr/bin/env python3
"""The balance report's reading of traces: landings, passes and deaths charged to the right piece
and level, runs that end alive counted for neither, and the seeds flag."""
import json
import os
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tools")
sys.path.insert(0, TOOLS)
import balance_report  # noqa: E402


def trace(rows):
    """rows: (t, playing, level, landings, piece, cause)"""
    f = tempfile.NamedTemporaryFile("w", suffix=".jsonl", delete=False)
    for t, playing, level, landings, piece, cause in rows:
        f.write(json.dumps({"t": t, "LevelManager.gamePlaying": playing, "LevelManager.playerInLevel": level,
                            "DeathCause.landings": landings, "DeathCause.piece": piece,
                            "DeathCause.cause": cause}) + "\n")
    f.close()
    return f.name


class FollowAndTally(unittest.TestCase):
    def run_of(self, rows, seed=1, seconds=10):
        path = trace(rows)
        try:
            return balance_report.follow(path, seed, seconds)
        finally:
            os.unlink(path)

    def test_a_death_is_charged_to_the_last_piece_landed_on(self):
        died = self.run_of([
            (0.5, False, 1, 0, "", ""),       # menu: nothing counts
            (1.0, True, 1, 1, "pieceA", ""),  # go, landing on A
            (2.0, True, 1, 2, "pieceB", ""),  # A passed
            (3.0, True, 2, 3, "pieceC", ""),  # B passed, C in level 2
            (4.0, False, 2, 3, "pieceC", "bomb"),
            (5.0, False, 2, 3, "pieceC", "bomb"),
        ])
        self.assertEqual(died["go"], 1.0)
        self.assertAlmostEqual(died["survived"], 3.0)
        self.assertEqual(died["level"], 2)
        self.assertEqual(died["cause"], "bomb")
        alive = self.run_of([(1.0, True, 1, 1, "pieceA", ""), (2.0, True, 1, 2, "pieceC", "")], seed=2)
        self.assertIsNone(alive["end"])
        self.assertAlmostEqual(alive["survived"], 9.0)
        pieces, levels = balance_report.tally([died, alive])
        self.assertEqual(pieces[(1, "pieceA")]["lands"], 2)
        self.assertEqual(pieces[(1, "pieceA")]["passes"], 2)
        self.assertEqual(pieces[(2, "pieceC")]["deaths"], {"bomb": 1})
        self.assertEqual(pieces[(2, "pieceC")]["passes"], 0)
        # Ended alive on it: neither passed nor died.
        self.assertEqual(pieces[(1, "pieceC")]["lands"], 1)
        self.assertEqual(pieces[(1, "pieceC")]["passes"], 0)
        self.assertFalse(pieces[(1, "pieceC")]["deaths"])
        self.assertEqual(levels[2]["runs"], 1)
        self.assertEqual(levels[1]["runs"], 2)

    def test_a_run_that_never_starts_is_an_error(self):
        with self.assertRaises(RuntimeError):
            self.run_of([(0.5, False, 1, 0, "", "")])

    def test_seeds(self):
        self.assertEqual(balance_report.parse_seeds("1-3,7"), [1, 2, 3, 7])
        for bad in ("3-1", "x", "1-"):
            with self.assertRaises(SystemExit, msg=bad):
                balance_report.parse_seeds(bad)


if __name__ == "__main__":
    unittest.main()
