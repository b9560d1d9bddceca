"""Saves a player can trust, through the real binary: a save the game cannot open or write (a
full device, a save held by another program, a read-only folder, a newer version's save) is
left where it is, the game plays on from the stored progress with an on-screen notice, and
saving resumes by itself; a stale or a second copy of the game never takes progress back; odd
stored values cost nothing else; a rewarded bonus survives a kill."""
import json
import os
import shutil
import sqlite3
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sandbox  # noqa: E402
from client import Client, GameError  # noqa: E402
from kill_trials import DEFAULT_BINARY, Expectation, play_one_game  # noqa: E402

BINARY = os.path.abspath(os.environ.get("DINO_BINARY", DEFAULT_BINARY))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SAVE = "prefs.db"
with open(os.path.join(ROOT, "content", "Localization", "EN.json"), encoding="utf-8") as f:
    NOTICES = json.load(f)["texts"]
NO_SANDBOX = sandbox.available()
RESUME_WITHIN_S = 30  # the retry pause grows to 8 s


def make_save(folder, level, unlocks="[1000,2000]", boss=1):
    """A save of a player at `level`, written by the game itself and closed cleanly."""
    c = Client(BINARY, folder)
    c.send(cmd="prefs-set", key="LEVEL1", value=level)
    c.send(cmd="prefs-set", key="BOSSLEVEL1", value=boss)
    c.send(cmd="prefs-set", key="UNLOCKEDLIST1", value=unlocks)
    assert c.quit() == 0, c.stderr_tail()


def raw(folder, *statements):
    db = sqlite3.connect(os.path.join(folder, SAVE))
    for s in statements:
        db.execute(*s) if isinstance(s, tuple) else db.execute(s)
    db.commit()
    db.close()


def stored(folder):
    """The entries of the save in `folder`, read as another program would."""
    db = sqlite3.connect("file:%s?mode=ro" % os.path.join(folder, SAVE), uri=True)
    try:
        return dict(db.execute("SELECT key, value FROM prefs").fetchall())
    finally:
        db.close()


def notice(c):
    """The save notice's text while it shows, else None."""
    for o in c.objects(name="Notice"):
        if "SaveNotice" in o["path"]:
            if not o["active"]:
                return None
            return c.send(cmd="get", id=o["id"], component="Text", field="text")["value"]
    raise GameError("the scene has no save notice")


def wait_saving(c, timeout=RESUME_WITHIN_S):
    """Steps the game until its save is written again; returns the save status."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        c.step(5)
        s = c.state()["save"]
        if s["saving"] and s["pending"] == 0:
            return s
        time.sleep(0.05)
    raise GameError("saving did not resume within %d s: %s" % (timeout, c.state()["save"]))


def moved_aside(folder):
    return [n for n in os.listdir(folder) if ".corrupt" in n]


class SaveCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dino_safety_")
        self.clients = []

    def tearDown(self):
        for c in self.clients:
            c.kill()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, folder=None, **kw):
        c = Client(BINARY, folder or self.folder, **kw)
        self.clients.append(c)
        return c, c.wait_state("Home")

    def assert_off(self, c, reason):
        s = c.state()["save"]
        self.assertFalse(s["saving"], s)
        self.assertEqual(s["reason"], reason, s)
        self.assertEqual(notice(c), NOTICES["SAVE_OFF_" + reason.upper()], "the player is told on screen")


@unittest.skipIf(NO_SANDBOX, "no small device for the trial: %s" % NO_SANDBOX)
class SmallDevice(SaveCase):
    def setUp(self):
        super().setUp()
        self.mount = tempfile.mkdtemp(prefix="dino_device_")
        self.look = tempfile.mkdtemp(prefix="dino_look_")
        self.boxes = []

    def tearDown(self):
        super().tearDown()
        for b in self.boxes:
            b.close()
        for d in (self.mount, self.look):
            shutil.rmtree(d, ignore_errors=True)

    def box(self, seed_level=None, **kw):
        b = sandbox.Sandbox(self.mount, **kw)
        self.boxes.append(b)
        if seed_level is not None:
            make_save(self.folder, seed_level)
            b.seed(self.folder)
        return b

    def on_device(self, b):
        """What the device's save holds now (copied out while the game runs)."""
        for n in os.listdir(self.look):
            os.remove(os.path.join(self.look, n))
        b.copy_out(self.look)
        return stored(self.look)

    def test_a_start_on_a_full_device_keeps_the_stored_level_shows_the_notice_and_saves_once_space_is_back(self):
        cases = [("no space left", 6, "blocks", {}), ("no file entries left", 6, "inodes", {"inodes": 24}),
                 ("a first launch with no space", None, "blocks", {})]
        for name, level, fill, opts in cases:
            with self.subTest(name):
                b = self.box(level, **opts)
                b.fill(fill)
                c, home = self.start(self.mount, wrap=b.wrap())
                self.assertEqual(home["level"], level or 1, "the stored level is played")
                self.assert_off(c, "full")
                self.assertEqual(moved_aside(b.inside), [], "the save is left where it is")
                self.assertEqual(play_one_game(c, Expectation()), "Win")
                b.free()
                wait_saving(c)
                self.assertIsNone(notice(c), "the notice goes once saving resumes")
                self.assertEqual(self.on_device(b)["LEVEL1"], (level or 1) + 1, "the win made meanwhile")
                self.assertEqual(c.quit(), 0)
                b.close()

    def test_a_device_filling_during_play_keeps_the_later_wins_once_space_is_back(self):
        b = self.box(None, size_kb=2048)
        c, _ = self.start(self.mount, wrap=b.wrap())
        self.assertEqual(play_one_game(c, Expectation()), "Win")
        b.fill("blocks")
        for _ in range(2):
            self.assertEqual(play_one_game(c, Expectation()), "Win")
        self.assertEqual(c.state()["level"], 4)
        self.assert_off(c, "full")
        b.free()
        wait_saving(c)
        self.assertEqual(c.quit(), 0)
        again, home = self.start(self.mount, wrap=b.wrap())
        self.assertEqual(home["level"], 4, "every win survived the full device")
        self.assertEqual(again.quit(), 0)

    def test_a_read_only_folder_shows_the_stored_level_and_saves_once_writable(self):
        b = self.box(6)
        b.remount(read_only=True)
        c, home = self.start(self.mount, wrap=b.wrap())
        self.assertEqual(home["level"], 6)
        self.assert_off(c, "read_only")
        self.assertEqual(play_one_game(c, Expectation()), "Win")
        self.assertEqual(self.on_device(b)["LEVEL1"], 6)
        b.remount(read_only=False)
        wait_saving(c)
        self.assertEqual(self.on_device(b)["LEVEL1"], 7)
        self.assertEqual(moved_aside(b.inside), [])
        self.assertEqual(c.quit(), 0)


class HeldOrNewerSave(SaveCase):
    def test_a_save_held_by_another_program_at_boot_is_left_in_place_and_saved_once_free(self):
        make_save(self.folder, 6)
        holder = sqlite3.connect(os.path.join(self.folder, SAVE), isolation_level=None)
        holder.execute("PRAGMA locking_mode = EXCLUSIVE")
        holder.execute("BEGIN EXCLUSIVE")
        holder.execute("SELECT count(*) FROM prefs").fetchall()
        try:
            c, home = self.start()
            self.assertEqual(home["level"], 6, "the stored level is read around the lock")
            self.assert_off(c, "locked")
            self.assertEqual(play_one_game(c, Expectation()), "Win")
        finally:
            holder.execute("COMMIT")
            holder.close()
        wait_saving(c)
        self.assertEqual(moved_aside(self.folder), [])
        self.assertEqual(c.quit(), 0)
        self.assertEqual(stored(self.folder)["LEVEL1"], 7)

    def test_a_newer_versions_save_opens_read_only_with_the_notice(self):
        make_save(self.folder, 6)
        raw(self.folder, "PRAGMA user_version = 2")
        c, home = self.start()
        self.assertEqual(home["level"], 6)
        self.assert_off(c, "newer_version")
        self.assertEqual(play_one_game(c, Expectation()), "Win")
        self.assertEqual(c.state()["level"], 7, "the session plays on")
        self.assertEqual(c.quit(), 0)
        self.assertEqual(moved_aside(self.folder), [])
        self.assertEqual(stored(self.folder)["LEVEL1"], 6, "never written")


class OddValues(SaveCase):
    def test_a_deeply_nested_stored_value_costs_that_value_and_boots_to_home(self):
        make_save(self.folder, 5)
        deep = "[" * 200000 + "]" * 200000
        raw(self.folder, ("UPDATE prefs SET value = ? WHERE key = 'UNLOCKEDLIST1'", (deep,)))
        c, home = self.start()
        self.assertEqual(home["level"], 5)
        self.assertEqual(home["bossLevel"], 1)
        self.assertEqual(play_one_game(c, Expectation()), "Win")
        self.assertEqual(c.quit(), 0)
        db = sqlite3.connect(os.path.join(self.folder, SAVE))
        kept = [len(v) for (v,) in db.execute("SELECT value FROM prefs_aside WHERE key = 'UNLOCKEDLIST1'")]
        db.close()
        self.assertEqual(kept, [len(deep)], "the damaged value is kept for inspection")

    def test_stored_values_at_the_ends_of_the_int_range_boot_and_play_within_range(self):
        make_save(self.folder, 2)
        top, low = 2 ** 31 - 1, -2 ** 31
        raw(self.folder, *[("UPDATE prefs SET value = ? WHERE key = ?", (v, k)) for k, v in
                           (("LEVEL1", top), ("BOSSLEVEL1", top))],
            *[("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, 0, ?)", (k, v)) for k, v in
              (("MV_PLAYER_LAUNCH_COUNT1", top), ("LEVEL_PLAYED1", top), ("LEVEL_WON1", top),
               ("UNLOCKLEVEL1", low), ("TIMESTAMP1", low))])
        c, _ = self.start()

        def level():  # as the game plays it (the driver's state shows the stored number)
            data = c.objects(component="DataManager")[0]
            return c.send(cmd="call", id=data["id"], component="DataManager", method="GetLevel")["result"]

        self.assertEqual(level(), 1000000, "clamped to the levels the game keeps")
        self.assertEqual(play_one_game(c, Expectation()), "Win")
        self.assertEqual(level(), 1000000)
        self.assertEqual(c.quit(), 0)
        self.assertNotIn("runtime error", c.stderr_text(), "no overflow (under the sanitizers)")
        self.assertEqual(stored(self.folder)["MV_PLAYER_LAUNCH_COUNT1"], top)

    def test_a_bonus_paid_for_survives_a_kill(self):
        c, _ = self.start()
        self.assertEqual(play_one_game(c, Expectation()), "Win")  # no bonus is offered on level 1
        bonus = None
        for _ in range(30):
            c.step(10)
            c.tap_any(("bActivate",))
            c.step(10)
            bonus = {k: v for k, v in c.prefs().items() if k.startswith("BONUS") and v > 0}
            if bonus:
                break
        self.assertTrue(bonus, "an advertisement paid for a bonus")
        c.kill()
        again, _ = self.start()
        self.assertEqual({k: v for k, v in again.prefs().items() if k in bonus}, bonus)
        self.assertEqual(again.quit(), 0)


class TwoCopies(SaveCase):
    def unlocks(self):
        return set(json.loads(stored(self.folder).get("UNLOCKEDLIST1", "[]")))

    def test_a_stale_second_window_never_takes_progress_back(self):
        make_save(self.folder, 2, unlocks="[]", boss=0)
        a, _ = self.start()
        stale, _ = self.start()  # opened, then left idle
        ahead = Expectation()
        for _ in range(3):
            self.assertEqual(play_one_game(a, ahead), "Win")
        level, unlocks = a.state()["level"], self.unlocks()
        time.sleep(0.3)  # idle a moment: a copy looks for the other's writes every 0.1 s
        self.assertEqual(play_one_game(stale, Expectation()), "Win")
        self.assertGreater(stale.state()["level"], level, "the stale window played on from the other's level")
        self.assertEqual(stale.quit(), 0)
        self.assertEqual(a.quit(), 0)
        self.assertGreater(stored(self.folder)["LEVEL1"], level)
        self.assertLessEqual(unlocks, self.unlocks())

    def test_two_first_launches_at_the_same_instant_share_one_new_save(self):
        for run in range(10):  # the old store lost one of the two in some 40% of such starts
            folder = os.path.join(self.folder, "run%d" % run)
            os.mkdir(folder)
            pair = [Client(BINARY, folder, seed=s) for s in (21, 22)]  # both start before either is up
            self.clients += pair
            for c in pair:
                c.wait_state("Home")
            self.assertEqual(moved_aside(folder), [], "neither set the other's new file aside")
            self.assertEqual([l["text"] for c in pair for l in c.log_lines() if l["level"] == "error"], [])
            for c in pair:
                self.assertTrue(c.state().get("save", {}).get("saving"), (run, c.state().get("save")))
            for c in pair:
                self.assertEqual(c.quit(), 0)

    def test_two_copies_open_at_once_lose_no_win(self):
        copies = [self.start(seed=seed)[0] for seed in (11, 12)]
        wins = 0
        for turn in range(6):  # the copies take turns, both open all along
            c = copies[turn % 2]
            time.sleep(0.15)  # a copy looks for the other's writes every 0.1 s
            if play_one_game(c, Expectation()) == "Win":
                wins += 1
            self.assertEqual(c.state()["level"], 1 + wins, "turn %d: every win so far counts" % turn)
        for c in copies:
            self.assertEqual(c.quit(), 0)
        self.assertEqual(stored(self.folder)["LEVEL1"], 1 + wins)


if __name__ == "__main__":
    unittest.main(verbosity=2)
