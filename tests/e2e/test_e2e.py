"""End-to-end scenarios: the real game binary driven through --driver (and --autoplay)."""
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from driver import Game  # noqa: E402

BINARY = os.environ.get("DINO_BINARY", "")
CONTENT = os.environ.get("DINO_CONTENT", "")


class DriverProtocol(unittest.TestCase):
    def test_bad_lines_answer_errors_and_the_game_carries_on(self):
        g = Game(BINARY)
        try:
            for bad in ["not json", "[1,2]", '{"cmd": "fly"}', '{"cmd": "step", "frames": -3}',
                        '{"cmd": "get", "id": 999999, "component": "Player", "field": "x"}',
                        # numbers beyond a double, or beyond what the command takes
                        '{"cmd": "step", "frames": 1e400}', '{"cmd": "step", "frames": 4294967296}',
                        '{"cmd": "prefs-set", "key": "LEVEL1", "value": 1e300}']:
                r = g.raw(bad)
                self.assertFalse(r["ok"], bad)
                self.assertTrue(r["error"], bad)
            r = g.step(3)
            self.assertTrue(r["ok"])
            self.assertGreaterEqual(r["frame"], 3)
        finally:
            self.assertEqual(g.quit(), 0)

    def test_a_call_by_the_type_an_objects_query_named_reaches_its_bases_methods(self):
        g = Game(BINARY)
        try:
            g.start_playing()
            enemy = next(o for o in g.objects(component="EnemyDino") if o["active"])
            hp = g.send(cmd="get", id=enemy["id"], component="EnemyDino", field="_currentHp")["value"]
            # (type named by the query and the call, method registered on its base, arguments)
            for kind, method, args in [("EnemyDino", "TakeDamage", [1]), ("EnemyDino", "TakeDamageOverTime", [1, 1]),
                                       ("MenuGame", "Display", [])]:
                target = enemy if kind == "EnemyDino" else g.objects(component=kind)[0]
                r = g.send(cmd="call", id=target["id"], component=kind, method=method, args=args)
                self.assertTrue(r["ok"], (kind, method, r))
            self.assertLess(g.send(cmd="get", id=enemy["id"], component="EnemyDino", field="_currentHp")["value"], hp)
        finally:
            self.assertEqual(g.quit(), 0)


class Progress(unittest.TestCase):
    def test_a_new_user_wins_level_one_and_the_win_survives_a_restart(self):
        g = Game(BINARY)
        try:
            s = g.start_playing()
            self.assertEqual(s["level"], 1)
            g.kill_all_enemies()
            g.wait_state("Win", max_frames=2000)
        finally:
            g.quit()
        again = Game(BINARY, data_dir=g.data_dir)
        try:
            prefs = again.send(cmd="prefs")["prefs"]
            self.assertEqual(prefs.get("LEVEL1"), 2)
            self.assertEqual(again.wait_state("Home")["level"], 2)
        finally:
            again.quit()

    def test_a_loss_replays_the_same_arena(self):
        g = Game(BINARY)
        try:
            g.send(cmd="prefs-set", key="LEVEL1", value=3)
            s = g.start_playing()
            arena = s["map"]
            players = g.objects(component="Player")
            self.assertTrue(players)
            g.send(cmd="call", id=players[0]["id"], component="Player", method="TakeDamage", args=[1e7])
            g.wait_state("Lose", max_frames=600)
            g.step(30)
            g.tap("bRetry")
            home = g.wait_state("Home", max_frames=600)
            self.assertEqual(home["map"], arena)
            self.assertEqual(home["level"], 3)
        finally:
            g.quit()

    def test_the_chosen_dinosaur_comes_back_after_a_restart(self):
        def chosen(game):
            panel = game.objects(component="UICustomisation")[0]["id"]
            r = game.send(cmd="call", id=panel, component="UICustomisation", method="GetChosen")["result"]
            return panel, {slot: r[slot]["key"] for slot in ("head", "body", "tail")}

        g = Game(BINARY)
        try:
            g.wait_state("Home")
            g.step(5)
            panel, first = chosen(g)
            for method, arg in (("InstantiateHead", 2003), ("InstantiateTail", 3003), ("ChangeBody", 1)):
                g.send(cmd="call", id=panel, component="UICustomisation", method=method, args=[arg])
            g.step(2)
            _, picked = chosen(g)
            self.assertEqual((picked["head"], picked["tail"]), (2003, 3003))
            self.assertNotEqual(picked["body"], first["body"])
            # At level 3 a bonus offer covers the home screen as the game starts.
            g.send(cmd="prefs-set", key="LEVEL1", value=3)
        finally:
            g.quit()
        again = Game(BINARY, data_dir=g.data_dir)
        try:
            again.wait_state("Home")
            again.step(5)
            self.assertEqual(chosen(again)[1], picked)
        finally:
            again.quit()


class BadData(unittest.TestCase):
    def test_a_corrupt_save_file_is_set_aside_and_the_game_runs(self):
        data = tempfile.mkdtemp(prefix="dino_e2e_")
        with open(os.path.join(data, "prefs.db"), "wb") as f:
            f.write(os.urandom(4096))
        g = Game(BINARY, data_dir=data)
        try:
            self.assertEqual(g.wait_state("Home")["level"], 1)
            texts = [l["text"] for l in g.log_lines()]
            self.assertTrue(any("prefs.db" in t for t in texts), texts[:20])
        finally:
            self.assertEqual(g.quit(), 0)
        aside = [n for n in os.listdir(data) if n.startswith("prefs.db.corrupt")]
        self.assertTrue(aside, os.listdir(data))

    def test_a_broken_template_is_reported_and_the_game_runs(self):
        content = tempfile.mkdtemp(prefix="dino_content_")
        shutil.rmtree(content)
        shutil.copytree(CONTENT, content)
        with open(os.path.join(content, "Maps", "Map0.json"), "w") as f:
            f.write('{"name": "Map0", "components": [\n')
        g = Game(BINARY, content=content)
        try:
            g.wait_state("Home")
            texts = [l["text"] for l in g.log_lines()]
            self.assertTrue(any("Map0.json" in t for t in texts), texts[:20])
            self.assertTrue(g.step(30)["ok"])
        finally:
            self.assertEqual(g.quit(), 0)


class Bot(unittest.TestCase):
    def test_the_autoplay_bot_finishes_five_games_without_errors(self):
        data = tempfile.mkdtemp(prefix="dino_e2e_")
        p = subprocess.run([BINARY, "--headless", "--autoplay", "5", "--seed", "3", "--ads", "instant",
                            "--data-dir", data], capture_output=True, text=True, timeout=900)
        self.assertEqual(p.returncode, 0, p.stderr[-3000:])
        games = [json.loads(l) for l in p.stdout.splitlines() if l.strip()]
        self.assertEqual(len(games), 5, p.stdout)
        for g in games:
            self.assertIn(g["result"], ("win", "lose"))
        errors = [l for l in p.stderr.splitlines() if l.startswith("error:")]
        self.assertEqual(errors, [])

    def test_the_bot_beats_every_boss(self):
        # The boss camera turns with the fight: the bot must steer by the camera the dinosaur
        # steers by. A lost boss level is replayed, so a few games end on its win.
        for level, bosses, arena in ((5, 0, "Boss0"), (10, 1, "Boss1"), (15, 2, "Boss2")):
            with self.subTest(arena=arena):
                g = Game(BINARY)
                g.wait_state("Home")
                g.send(cmd="prefs-set", key="LEVEL1", value=level)
                g.send(cmd="prefs-set", key="BOSSLEVEL1", value=bosses)
                g.quit()
                p = subprocess.run([BINARY, "--headless", "--autoplay", "3", "--seed", "11", "--ads", "instant",
                                    "--data-dir", g.data_dir], capture_output=True, text=True, timeout=900)
                self.assertEqual(p.returncode, 0, p.stderr[-3000:])
                games = [json.loads(l) for l in p.stdout.splitlines() if l.startswith("{")]
                self.assertEqual(games[0]["map"], arena, games)
                fights = [x["result"] for x in games if x["map"] == arena]
                self.assertIn("win", fights, games)


if __name__ == "__main__":
    unittest.main(verbosity=2)
