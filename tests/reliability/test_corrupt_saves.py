"""Damaged save folders through the real binary: the game starts, keeps a file whose content is
wrong aside byte for byte, logs a line naming what was wrong, and plays on with the defaults for
what was lost; an entry of the wrong kind costs that entry only: it is logged and read as its
default, the rest loads, and the next win writes it right again."""
import json
import os
import random
import shutil
import sqlite3
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from client import Client  # noqa: E402
from kill_trials import DEFAULT_BINARY, Expectation, play_one_game  # noqa: E402

BINARY = os.environ.get("DINO_BINARY", DEFAULT_BINARY)
SAVE = "prefs.db"


def good_save(folder):
    """A save of a player at level 4 with enough entries to span many pages."""
    c = Client(BINARY, folder)
    c.send(cmd="prefs-set", key="LEVEL1", value=4)
    c.send(cmd="prefs-set", key="UNLOCKEDLIST1", value="[1000,2000,3000]")
    for i in range(300):
        c.send(cmd="prefs-set", key="NOTE%03d" % i, value="n" * 200)
    assert c.quit() == 0, c.stderr_tail()
    return os.path.join(folder, SAVE)


def cut(size_of):
    """A good save cut to `size_of(its size)` bytes."""
    def make(folder):
        path = good_save(folder)
        os.truncate(path, size_of(os.path.getsize(path)))
    return make


def write(data):
    def make(folder):
        with open(os.path.join(folder, SAVE), "wb") as f:
            f.write(data() if callable(data) else data)
    return make


def header_then_noise(folder):
    path = good_save(folder)
    with open(path, "rb") as f:
        head = f.read(100)
    size = os.path.getsize(path)
    with open(path, "wb") as f:
        f.write(head + random.Random(5).randbytes(size - 100))


def raw_sql(*statements):
    """A sound save whose rows are then rewritten behind the game's back."""
    def make(folder):
        db = sqlite3.connect(good_save(folder))
        for s in statements:
            db.execute(*s) if isinstance(s, tuple) else db.execute(s)
        db.commit()
        db.close()
    return make


def set_entry(key, kind, value):
    return ("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, ?, ?)", (key, kind, value))


INT, FLOAT, STRING = 0, 1, 2

# A file the store cannot use: name, how to make it.
UNUSABLE = [
    ("truncated to half", cut(lambda n: n // 2)),
    ("cut 100 bytes short", cut(lambda n: n - 100)),
    ("cut to its first page", cut(lambda n: 4096)),
    ("random bytes", write(lambda: random.Random(3).randbytes(65536))),
    ("a valid header then noise", header_then_noise),
    ("a text file", write(b"LEVEL1=7\n")),
    ("another program's database", raw_sql("DROP TABLE prefs", "CREATE TABLE scores (who TEXT)")),
]

# Entries of the wrong kind: name, how to make it, key, words the log line must hold. Each
# costs that entry only.
WRONG_KINDS = [
    ("an entry whose kind is unknown", raw_sql(set_entry("LEVEL1", 9, 3)), "LEVEL1", "unknown kind"),
    ("a fraction in an integer entry", raw_sql(set_entry("LEVEL1", INT, 7.5)), "LEVEL1", "fraction"),
    ("nothing in an integer entry", raw_sql(set_entry("BOSSLEVEL1", INT, None)), "BOSSLEVEL1", "nothing"),
    ("a string under LEVEL1", raw_sql(set_entry("LEVEL1", STRING, "twelve")), "LEVEL1", "string"),
    ("a float under LEVEL1", raw_sql(set_entry("LEVEL1", FLOAT, 7.5)), "LEVEL1", "float"),
    ("a string under BOSSLEVEL1", raw_sql(set_entry("BOSSLEVEL1", STRING, "x")), "BOSSLEVEL1", "string"),
    ("text that is not JSON under UNLOCKEDLIST1", raw_sql(set_entry("UNLOCKEDLIST1", STRING, "[1000,20")),
     "UNLOCKEDLIST1", "not valid"),
    ("a JSON object under UNLOCKEDLIST1", raw_sql(set_entry("UNLOCKEDLIST1", STRING, '{"a":1}')),
     "UNLOCKEDLIST1", "not valid"),
    ("a JSON array of texts under UNLOCKEDLIST1", raw_sql(set_entry("UNLOCKEDLIST1", STRING, '["a",2]')),
     "UNLOCKEDLIST1", "not valid"),
    ("a number beyond 32 bits under UNLOCKEDLIST1",
     raw_sql(set_entry("UNLOCKEDLIST1", STRING, "[1000,99999999999,1e300]")), "UNLOCKEDLIST1", "not valid"),
    ("an integer under UNLOCKEDLIST1", raw_sql(set_entry("UNLOCKEDLIST1", INT, 5)), "UNLOCKEDLIST1", "integer"),
    ("a string under a bonus", raw_sql(set_entry("BONUSGIANT", STRING, "forever")), "BONUSGIANT", "string"),
]


class SaveCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dino_corrupt_")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self):
        c = Client(BINARY, self.folder)
        home = c.wait_state("Home")
        lines = c.log_lines()
        return c, home, lines

    def win_and_restart(self, c):
        """Plays a win on the defaults, then checks a restart keeps it without complaint."""
        self.assertEqual(play_one_game(c, Expectation()), "Win")
        level = c.state()["level"]
        self.assertEqual(c.quit(), 0, c.stderr_tail())
        again, home, lines = self.start()
        try:
            self.assertEqual(home["level"], level)
            bad = [l["text"] for l in lines if l["level"] != "log" and SAVE in l["text"]]
            self.assertEqual(bad, [], "the save written after the damage is sound")
            return again.prefs()
        finally:
            self.assertEqual(again.quit(), 0)

    def aside(self):
        return sorted(n for n in os.listdir(self.folder) if n.startswith(SAVE + ".corrupt-") and
                      not n.endswith(("-wal", "-shm")))


class UnusableSaveFile(SaveCase):
    def test_each_is_set_aside_intact_and_the_game_plays_on_from_level_one(self):
        for name, make in UNUSABLE:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                make(self.folder)
                original = open(os.path.join(self.folder, SAVE), "rb").read()
                c, home, lines = self.start()
                try:
                    errors = [l["text"] for l in lines if l["level"] == "error"]
                    self.assertTrue(any(SAVE in t and "moved aside" in t for t in errors), errors)
                    self.assertEqual(home["level"], 1, "the lost level reads as the default")
                    self.assertEqual(len(self.aside()), 1, os.listdir(self.folder))
                    with open(os.path.join(self.folder, self.aside()[0]), "rb") as f:
                        self.assertEqual(f.read(), original, "kept aside byte for byte")
                    prefs = self.win_and_restart(c)
                    self.assertEqual(prefs["LEVEL1"], 2)
                    self.assertEqual(len(self.aside()), 1, "the fresh file is never set aside")
                except BaseException:
                    c.kill()
                    raise

    def test_a_folder_in_place_of_the_file_leaves_the_game_playing_in_memory(self):
        os.mkdir(os.path.join(self.folder, SAVE))
        c, home, lines = self.start()
        try:
            errors = [l["text"] for l in lines if l["level"] == "error"]
            self.assertTrue(any(SAVE in t for t in errors), errors)
            self.assertEqual(home["level"], 1)
            self.assertEqual(play_one_game(c, Expectation()), "Win")
            self.assertEqual(c.state()["level"], 2, "values still work, in memory")
        finally:
            self.assertEqual(c.quit(), 0)
        self.assertTrue(os.path.isdir(os.path.join(self.folder, SAVE)), "nothing of the user's is touched")

    def test_a_garbage_journal_beside_a_sound_file_is_ignored(self):
        good_save(self.folder)
        with open(os.path.join(self.folder, SAVE + "-wal"), "wb") as f:
            f.write(random.Random(9).randbytes(8192))
        c, home, lines = self.start()
        try:
            self.assertEqual(home["level"], 4, "the committed values are kept")
            self.assertEqual(self.aside(), [])
        finally:
            self.assertEqual(c.quit(), 0)


class WrongKindOfEntry(SaveCase):
    def test_each_is_logged_read_as_its_default_and_written_right_by_the_next_win(self):
        for name, make, key, words in WRONG_KINDS:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                make(self.folder)
                c, home, lines = self.start()
                try:
                    said = [l["text"] for l in lines if l["level"] != "log" and key in l["text"]]
                    self.assertTrue(any(words in t for t in said), (key, said, lines[:10]))
                    self.assertEqual(self.aside(), [], "the file itself is sound: kept in place")
                    self.assertEqual(c.prefs().get("NOTE150"), "n" * 200, "the other entries load")
                    if key == "LEVEL1":
                        self.assertEqual(home["level"], 1)
                    if key == "BOSSLEVEL1":
                        self.assertEqual(home["bossLevel"], 0)
                    prefs = self.win_and_restart(c)
                    self.assertIsInstance(prefs["LEVEL1"], int)
                    unlocks = json.loads(prefs["UNLOCKEDLIST1"])
                    self.assertTrue(unlocks and all(isinstance(k, int) for k in unlocks), unlocks)
                except BaseException:
                    c.kill()
                    raise


if __name__ == "__main__":
    unittest.main(verbosity=2)
