"""The game's music and its interface sounds, in the whole game: the music setting switched on
in a game launched with it off, the track of each screen, and the sounds of presses, pickups and
eggs (each effect plays on an element named after its clip)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from driver import Game  # noqa: E402

BINARY = os.environ.get("DINO_BINARY", "")


def relaunched(**prefs):
    # Settings and the level are read at start-up: store them, then launch on that save.
    first = Game(BINARY)
    for k, v in prefs.items():
        first.send(cmd="prefs-set", key=k, value=v)
    first.quit()
    return Game(BINARY, data_dir=first.data_dir)


def playing_music(g):
    sound = g.objects(component="SoundManager")
    assert sound, "no sound service"
    r = g.send(cmd="call", id=sound[0]["id"], component="SoundManager", method="PlayingMusic")
    assert r["ok"], r
    return r["result"]


def effect_played(g, clip):
    # The sound service keeps an element per effect from its first play on.
    return bool(g.objects(name="AudioSourceEffects-" + clip))


class Music(unittest.TestCase):
    def test_music_switched_on_in_a_game_launched_with_music_off_plays(self):
        g = relaunched(SOUNDMUSIC1=0)
        try:
            g.wait_state("Home")
            g.step(5)
            self.assertFalse(g.objects(name="AudioSourceMusics"), "music off, yet a music player")
            g.tap("bSetting")
            g.step(10)
            g.tap("SoundMusic")
            g.step(5)
            self.assertTrue(g.objects(name="AudioSourceMusics"), "music switched on, but no music player")
            self.assertEqual(playing_music(g), "MusicHome")
        finally:
            g.quit()

    def test_each_screen_plays_its_track(self):
        g = Game(BINARY)
        try:
            g.wait_state("Home")
            g.step(5)
            self.assertEqual(playing_music(g), "MusicHome")
            g.start_playing()
            g.step(60)
            self.assertEqual(playing_music(g), "MusicGame")
            player = g.objects(component="Player")[0]
            g.send(cmd="call", id=player["id"], component="Player", method="TakeDamage", args=[1e7])
            g.wait_state("Lose", max_frames=600)
            self.assertEqual(playing_music(g), "MusicGame", "the lose screen keeps the game's track")
            g.step(30)
            g.tap("bRetry")
            g.wait_state("Home", max_frames=600)
            g.step(60)
            self.assertEqual(playing_music(g), "MusicHome")
        finally:
            g.quit()

    def test_a_boss_level_plays_the_boss_track(self):
        g = relaunched(LEVEL1=5)
        try:
            home = g.wait_state("Home")
            self.assertTrue(home["isBoss"], home)
            g.start_playing()
            g.step(60)
            self.assertEqual(playing_music(g), "MusicBoss")
        finally:
            g.quit()


class Effects(unittest.TestCase):
    def test_presses_and_eggs_play_their_sounds(self):
        g = relaunched(LEVEL1=2)
        try:
            g.start_playing()
            self.assertTrue(effect_played(g, "Click"), "the press on Play made no sound")
            eggs = [o for o in g.objects(component="Egg") if o["active"]]
            self.assertTrue(eggs, "no egg on level 2")
            self.assertFalse(effect_played(g, "EggCrack"))
            r = g.send(cmd="call", id=eggs[0]["id"], component="Egg", method="OpenEgg")
            self.assertTrue(r["ok"] and r["result"], r)
            self.assertTrue(effect_played(g, "EggCrack"))
        finally:
            g.quit()


if __name__ == "__main__":
    unittest.main(verbosity=2)
