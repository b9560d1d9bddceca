"""scripts/play hands the game its arguments: the repository's content folder by default, and
a content folder the user names instead of it (modders point the game at their own copy)."""
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "play")


def executable(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class PlayScript(unittest.TestCase):
    def setUp(self):
        # A copy of the script in a tree whose setup and build do nothing and whose game
        # prints the arguments it was given, one a line.
        self.root = tempfile.mkdtemp(prefix="dino_play_")
        self.addCleanup(shutil.rmtree, self.root)
        os.makedirs(os.path.join(self.root, "scripts"))
        shutil.copy(SCRIPT, os.path.join(self.root, "scripts", "play"))
        for name in ("setup", "build"):
            executable(os.path.join(self.root, "scripts", name), "#!/bin/sh\nexit 0\n")
        executable(os.path.join(self.root, "build", "release", "app", "dinoforge"),
                   '#!/bin/sh\nfor a in "$@"; do echo "$a"; done\n')

    def game_arguments(self, *args):
        r = subprocess.run([os.path.join(self.root, "scripts", "play"), *args], capture_output=True, text=True,
                           timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout.splitlines()

    def test_the_users_content_folder_wins(self):
        own = os.path.join(self.root, "content")
        cases = [
            (["--headless"], ["--content", own, "--headless"]),
            (["--headless", "--content", "/mods/dino"], ["--headless", "--content", "/mods/dino"]),
            (["--content=/mods/dino", "--headless"], ["--content=/mods/dino", "--headless"]),
            (["--headless", "--seed", "3", "--content", "my content"],
             ["--headless", "--seed", "3", "--content", "my content"]),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(self.game_arguments(*args), expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
