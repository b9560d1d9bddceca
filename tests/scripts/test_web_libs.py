"""The browser build's library cache (scripts/lib/weblibs.bash, as scripts/web uses it),
run on a toy library against a stand-in apt-get: no download, no real build."""
import os
import shutil
import subprocess
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LIB = os.path.join(ROOT, "scripts", "lib", "weblibs.bash")

# apt-get source fails as many times as the file "fails" says ("always" never stops), then
# unpacks a one-file source tree; every call is counted.
APT_GET = """#!/bin/sh
echo "$*" >> "$STUB/apt-get.calls"
[ "$1" = source ] || exit 0
left=$(cat "$STUB/fails" 2>/dev/null || echo 0)
if [ "$left" = always ]; then echo "E: Failed to fetch $3" >&2; exit 100; fi
if [ "$left" -gt 0 ]; then echo $((left - 1)) > "$STUB/fails"; echo "E: Failed to fetch" >&2; exit 100; fi
mkdir -p toy-1.0 && echo archive > toy-1.0/libtoy.a
"""
APT_CACHE = "#!/bin/sh\necho 'Package: toypkg'\necho 'Version: 1.0'\n"
DPKG_QUERY = "#!/bin/sh\nprintf '3.1.6~dfsg-1'\n"

# The library step as scripts/web runs it, with one toy library whose build may break
# after its download (TOY_BREAK) or take a while (TOY_SLEEP).
SCRIPT = textwrap.dedent("""\
    set -euo pipefail
    cache_root="$CACHE"
    source "$LIB"
    build_toy() {
      local b="$1/work"
      fetch_source toypkg "$b"
      echo build >> "$STUB/builds"
      sleep "${TOY_SLEEP:-0}"
      [ -z "${TOY_BREAK:-}" ] || false
      mkdir -p "$1/lib"
      cp "$b/src/libtoy.a" "$1/lib/"
    }
    declare -A lib_dirs
    ensure_libs toy toypkg
    echo "${lib_dirs[toy]}"
    """)


class WebLibraryCache(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="dino_weblibs_")
        self.stub = os.path.join(self.tmp, "bin")
        self.cache = os.path.join(self.tmp, "cache")
        os.makedirs(self.stub)
        for name, text in (("apt-get", APT_GET), ("apt-cache", APT_CACHE), ("dpkg-query", DPKG_QUERY)):
            path = os.path.join(self.stub, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.folder = os.path.join(self.cache, "toy-1.0-em3.1.6")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start(self, fails=0, **env):
        with open(os.path.join(self.stub, "fails"), "w") as f:
            f.write(str(fails))
        full = dict(os.environ, PATH=self.stub + os.pathsep + os.environ["PATH"], STUB=self.stub,
                    CACHE=self.cache, LIB=LIB, DINO_WEB_FETCH_PAUSE="0",
                    HOME=self.tmp, XDG_CACHE_HOME=self.tmp, DINO_WEB_CACHE=self.cache, **env)
        return subprocess.Popen(["bash", "-c", SCRIPT], env=full, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def run_step(self, fails=0, **env):
        p = self.start(fails, **env)
        out, err = p.communicate(timeout=60)
        return p.returncode, out.strip(), err

    def count(self, name):
        path = os.path.join(self.stub, name)
        if not os.path.exists(path):
            return 0
        with open(path) as f:
            return len(f.read().splitlines())

    def assert_nothing_finished(self):
        self.assertFalse(os.path.exists(self.folder), os.listdir(self.cache))
        self.assertEqual([n for n in os.listdir(self.cache) if n != ".lock" and not n.startswith(".building-")], [])

    def test_failed_downloads_and_builds_leave_nothing_marked_finished(self):
        for fails, env, says in (("always", {}, "downloading the source of toypkg failed 3 times"),
                                 (0, {"TOY_BREAK": "1"}, "")):
            with self.subTest(fails=fails, env=env):
                code, out, err = self.run_step(fails, **env)
                self.assertNotEqual(code, 0, out)
                self.assertIn(says, err)
                self.assert_nothing_finished()
        self.assertEqual(self.count("apt-get.calls"), 3 + 1)
        # The next run, with the mirror back, builds it; the one after finds it.
        code, out, err = self.run_step()
        self.assertEqual((code, out), (0, self.folder), err)
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "lib", "libtoy.a")))
        self.assertEqual(os.listdir(self.cache), [".lock", "toy-1.0-em3.1.6"])
        self.assertEqual(self.run_step()[:2], (0, self.folder))
        self.assertEqual(self.count("builds"), 2)

    def test_a_download_that_fails_twice_is_retried(self):
        code, out, err = self.run_step(fails=2)
        self.assertEqual((code, out), (0, self.folder), err)
        self.assertIn("downloading the source of toypkg failed (try 2 of 3)", err)
        self.assertEqual(self.count("apt-get.calls"), 3)

    def test_a_folder_marked_finished_without_its_library_is_built_again(self):
        os.makedirs(self.folder)
        open(os.path.join(self.folder, ".done"), "w").close()
        code, out, err = self.run_step()
        self.assertEqual((code, out), (0, self.folder), err)
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "lib", "libtoy.a")))

    def test_two_builds_at_once_build_once_and_both_get_it(self):
        first = self.start(TOY_SLEEP="1")
        second = self.start(TOY_SLEEP="1")
        results = [p.communicate(timeout=60) + (p.returncode,) for p in (first, second)]
        for out, err, code in results:
            self.assertEqual((code, out.strip()), (0, self.folder), err)
        self.assertTrue(any("waiting for it" in err for _, err, _ in results))
        self.assertEqual(self.count("builds"), 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
