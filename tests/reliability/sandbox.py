"""A save folder on a small device of its own, for trials of full and read-only devices: a
tmpfs mounted in a mount namespace that only this test and the games it starts see (no root
needed where unprivileged user namespaces are allowed). The test reaches the folder through
/proc/<holder>/root, so it can fill the device, free it and look at the files while a game runs."""
import errno
import os
import shutil
import subprocess
import tempfile


def available():
    """Why a sandbox cannot be made here, or None when it can."""
    for tool in ("unshare", "nsenter"):
        if not shutil.which(tool):
            return "%s is not installed" % tool
    probe = tempfile.mkdtemp(prefix="dino_probe_")
    try:
        r = subprocess.run(["unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                            'mount -t tmpfs -o size=64k tmpfs "$0"', probe], capture_output=True, timeout=10)
    except (OSError, subprocess.SubprocessError) as e:
        return "unshare failed: %s" % e
    finally:
        os.rmdir(probe)
    if r.returncode != 0:
        return "no user and mount namespaces here: %s" % r.stderr.decode(errors="replace").strip()
    return None


class Sandbox:
    def __init__(self, folder, size_kb=1024, inodes=None):
        """Mounts a tmpfs of `size_kb` (and at most `inodes` files) over `folder`."""
        self.folder = folder
        opts = "size=%dk" % size_kb + (",nr_inodes=%d" % inodes if inodes else "")
        self.holder = subprocess.Popen(
            ["unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
             'mount -t tmpfs -o %s tmpfs "$0" && echo ready && exec sleep infinity' % opts, folder],
            stdout=subprocess.PIPE, text=True)
        if self.holder.stdout.readline().strip() != "ready":
            self.holder.wait(timeout=10)
            raise RuntimeError("the sandbox's device could not be mounted")
        self.inside = "/proc/%d/root%s" % (self.holder.pid, folder)

    def wrap(self):
        """The command prefix that runs a program where it sees the sandbox's device."""
        return ["nsenter", "-t", str(self.holder.pid), "-U", "-m", "--preserve-credentials"]

    def path(self, name):
        return os.path.join(self.inside, name)

    def seed(self, source_folder):
        for name in os.listdir(source_folder):
            shutil.copy2(os.path.join(source_folder, name), self.path(name))

    def fill(self, kind="blocks"):
        """Uses up the device's space ("blocks") or its file entries ("inodes")."""
        if kind == "blocks":
            fd = os.open(self.path("filler"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
            try:
                while os.write(fd, b"\0" * 4096) > 0:
                    pass
            except OSError as e:
                if e.errno not in (errno.ENOSPC, errno.EDQUOT):
                    raise
            finally:
                os.close(fd)
            return
        n = 0
        try:
            while True:
                open(self.path("filler%d" % n), "wb").close()
                n += 1
        except OSError as e:
            if e.errno not in (errno.ENOSPC, errno.EDQUOT):
                raise

    def free(self):
        for name in os.listdir(self.inside):
            if name.startswith("filler"):
                os.remove(self.path(name))

    def remount(self, read_only):
        subprocess.run(self.wrap() + ["mount", "-o", "remount,%s" % ("ro" if read_only else "rw"), self.folder],
                       check=True, timeout=10)

    def copy_out(self, dest):
        """Copies the save folder's files (as they are now) to `dest`."""
        for name in os.listdir(self.inside):
            if name.startswith("prefs.db"):
                shutil.copy2(self.path(name), os.path.join(dest, name))

    def close(self):
        if self.holder.poll() is None:
            self.holder.kill()
        self.holder.wait(timeout=10)
