"""The save in the browser when storage misbehaves or the game is open more than once: a
read of IndexedDB that fails at boot, IndexedDB cleared or unreachable during play, tabs
that each keep their own copy of the save, and what the player is shown meanwhile."""
import os
import time
import unittest

from test_web import SHOTS
from web_game import Browser, Server, WebGame

# Makes indexedDB.open throw for the next `left` calls (-1: every call) until
# window.refuseIndexedDb(n) says otherwise. It stands for a browser whose storage is broken,
# busy or switched off.
REFUSE_OPEN = """(function () {
  var open = IDBFactory.prototype.open, left = %d;
  window.refuseIndexedDb = function (n) { left = n; };
  window.refusedIndexedDb = 0;
  IDBFactory.prototype.open = function () {
    if (left !== 0) {
      if (left > 0) left--;
      window.refusedIndexedDb++;
      throw new DOMException('refused by the test', 'UnknownError');
    }
    return open.apply(this, arguments);
  };
})(); true"""


def save_status(g):
    return g.state()["save"]


def stored_level(b, url):
    """LEVEL1 as a fresh tab of the same browser loads it from IndexedDB."""
    tab = b.new_tab()
    try:
        return WebGame(tab, url).open().prefs().get("LEVEL1", 1)
    finally:
        tab.close()


def notice_shown(g, expected, timeout=5):
    """Whether the banner saying that progress is not saved is on screen, once it has had a
    few frames to become `expected`."""
    deadline = time.time() + timeout
    while True:
        shown = any(o["active"] and o["path"].endswith("SaveNotice/Banner") for o in g.objects(name="Banner"))
        if shown == expected or time.time() > deadline:
            return shown


class SaveBootRead(unittest.TestCase):
    """The first read of IndexedDB fails: the stored save is never written over."""

    def boot_with_refused_reads(self, refused):
        server, b = Server(), Browser()
        self.addCleanup(server.stop)
        self.addCleanup(b.close)
        g = WebGame(b, server.url).open()
        g.send(cmd="prefs-set", key="LEVEL1", value=4)
        g.wait_durable()
        script = b.send("Page.addScriptToEvaluateOnNewDocument", source=REFUSE_OPEN % refused)["identifier"]
        b.reload()
        g.wait_state("Home")
        b.send("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
        return server, b, g

    def test_one_refused_read_is_tried_again_and_the_game_boots_on_the_stored_save(self):
        server, b, g = self.boot_with_refused_reads(1)
        self.assertEqual(b.eval("refusedIndexedDb"), 1)
        s = g.state()
        self.assertEqual(s["level"], 4)
        self.assertTrue(s["save"]["saving"], s["save"])
        # The page asked for storage the browser will not evict; the driver gives the answer.
        answer = b.wait_for("dinoforge.persisted !== null && [dinoforge.persisted]", 10)[0]
        self.assertIs(save_status(g)["persisted"], answer)
        g.start_playing()
        g.win()
        g.wait_durable()
        self.assertEqual(stored_level(b, server.url), 5)

    def test_storage_that_stays_unreadable_plays_with_saving_off_and_keeps_the_stored_save(self):
        server, b, g = self.boot_with_refused_reads(-1)
        s = save_status(g)
        self.assertEqual((s["saving"], s["reason"]), (False, "browser_storage"), s)
        self.assertTrue(notice_shown(g, True), "no notice says that progress is not saved")
        g.shot(os.path.join(SHOTS, "web_save_off_home.png"))
        g.start_playing()
        g.win()
        self.assertTrue(notice_shown(g, True))
        g.shot(os.path.join(SHOTS, "web_save_off_win.png"))
        self.assertEqual(b.eval("dinoforge.syncAttempts"), 0, "the page wrote to IndexedDB without reading it")
        self.assertEqual(stored_level(b, server.url), 4)

    def test_storage_that_comes_back_later_merges_what_was_played_and_saves_again(self):
        server, b, g = self.boot_with_refused_reads(-1)
        g.start_playing()
        g.win()  # level 1 -> 2 while the stored save (level 4) is out of reach
        b.eval("refuseIndexedDb(0); true")
        b.wait_for("dinoforge.isDurable() && dinoforge.saveWrites > 0", 30)
        self.assertEqual(stored_level(b, server.url), 4)
        s = g.state()
        self.assertEqual(s["level"], 4)
        self.assertTrue(s["save"]["saving"], s["save"])
        self.assertFalse(notice_shown(g, False))


class SaveStorageLost(unittest.TestCase):
    """IndexedDB goes away during play (storage cleared, evicted, switched off)."""

    def setUp(self):
        self.server, self.b = Server(), Browser()
        self.addCleanup(self.server.stop)
        self.addCleanup(self.b.close)
        self.g = WebGame(self.b, self.server.url).open()
        self.g.send(cmd="prefs-set", key="LEVEL1", value=3)
        self.g.wait_durable()
        self.b.eval(REFUSE_OPEN % 0)
        self.b.send("Storage.clearDataForOrigin", origin=self.server.url.rstrip("/"), storageTypes="indexeddb")

    def counters(self):
        return self.b.eval("[dinoforge.syncAttempts, dinoforge.syncErrors, dinoforge.saveWrites]")

    def test_cleared_storage_is_written_again_without_spinning(self):
        g = self.g
        g.start_playing()
        g.win()
        g.wait_durable(20)
        attempts, errors, writes = self.counters()
        self.assertLessEqual(errors, 2)
        time.sleep(2)
        later = self.counters()
        self.assertLessEqual(later[0] - attempts, later[2] - writes + 1, "the page writes with nothing to write")
        self.assertTrue(save_status(g)["saving"])
        self.assertEqual(stored_level(self.b, self.server.url), 4)

    def test_unreachable_storage_is_retried_with_pauses_shown_on_screen_and_saving_resumes(self):
        g, b = self.g, self.b
        b.eval("refuseIndexedDb(-1); true")
        start, began = self.counters()[1], time.time()
        g.start_playing()
        g.win()
        time.sleep(3)
        attempts, elapsed = self.counters()[1] - start, time.time() - began
        # Pauses of 0.25 s doubling up to 8 s: six tries in the first 8 s, then one each 8 s.
        self.assertLessEqual(attempts, 8 + elapsed / 8, "%d tries in %.0f s" % (attempts, elapsed))
        self.assertGreaterEqual(attempts, 3, "the page gave up writing")
        s = save_status(g)
        self.assertEqual((s["saving"], s["reason"]), (False, "browser_storage"), s)
        self.assertTrue(notice_shown(g, True))
        self.assertFalse(b.eval("dinoforge.isDurable()"))
        b.eval("refuseIndexedDb(0); true")
        g.wait_durable(20)
        b.wait_for("!dinoforge.saveBlocked", 5)
        self.assertTrue(save_status(g)["saving"])
        self.assertFalse(notice_shown(g, False))
        self.assertEqual(stored_level(b, self.server.url), 4)


def bonus_games(g):
    """Games left of each bonus that has any, by key."""
    out = {}
    for o in g.objects(component="Bonus"):
        left = g.send(cmd="get", id=o["id"], component="Bonus", field="persistence")["value"]
        if left:
            out[g.send(cmd="get", id=o["id"], component="Bonus", field="key")["value"]] = left
    return out


class SaveBonusKill(unittest.TestCase):
    def test_the_games_an_advertisement_paid_for_survive_a_kill(self):
        with Server() as server:
            b = Browser()
            self.addCleanup(b.close)
            g = WebGame(b, server.url).open()
            g.send(cmd="prefs-set", key="LEVEL1", value=3)  # bonuses are offered from level 2 on
            g.wait_durable()
            b.reload()
            g.wait_state("Home")
            time.sleep(0.5)
            g.touch_tap("bActivate")  # the first offer; the advertisement pays at once here
            deadline = time.time() + 10
            while not bonus_games(g) and time.time() < deadline:
                time.sleep(0.1)
            paid = bonus_games(g)
            self.assertEqual(list(paid.values()), [2], paid)
            g.wait_durable()
            b.kill()
            b.restart()
            g = WebGame(b, server.url).open()
            g.wait_state("Home")
            self.assertEqual(bonus_games(g), paid)


class SaveTabs(unittest.TestCase):
    """Tabs (or the installed app and a tab) of one site share one stored save."""

    def test_a_stale_tab_never_moves_progress_back(self):
        with Server() as server, Browser() as b:
            a = WebGame(b, server.url).open()
            a.send(cmd="prefs-set", key="LEVEL1", value=5)
            a.wait_durable()
            tab_b = b.new_tab()
            self.addCleanup(tab_b.close)
            g_b = WebGame(tab_b, server.url).open()
            self.assertEqual(g_b.wait_state("Home")["level"], 5)
            g_b.send(cmd="prefs-set", key="LEVEL1", value=8)
            g_b.start_playing()
            g_b.win()
            g_b.wait_durable()
            # Back to the first tab, which still had level 5 when it last read: it plays on.
            b.send("Page.bringToFront")
            a.start_playing()
            a.wait_durable()
            self.assertEqual(stored_level(b, server.url), 9)
            self.assertEqual(a.state()["level"], 9, "the first tab did not take in the other tab's win")

    def test_both_tabs_keep_their_wins(self):
        with Server() as server, Browser() as b:
            a = WebGame(b, server.url).open()
            tab_b = b.new_tab()
            self.addCleanup(tab_b.close)
            g_b = WebGame(tab_b, server.url).open()
            # Each tab unlocks a part of its own before the other has seen it.
            a.send(cmd="prefs-set", key="UNLOCKEDLIST1", value="[3]")
            g_b.send(cmd="prefs-set", key="UNLOCKEDLIST1", value="[7]")
            a.wait_durable()
            g_b.wait_durable()
            tab_c = b.new_tab()
            self.addCleanup(tab_c.close)
            unlocked = WebGame(tab_c, server.url).open().prefs().get("UNLOCKEDLIST1")
            self.assertLessEqual({3, 7}, {int(k) for k in unlocked.strip("[]").split(",")}, unlocked)


if __name__ == "__main__":
    unittest.main(verbosity=2)
