// Runs inside the game's module before main, after pre.js: mounts the save folder on
// IndexedDB and keeps it there.
dinoforge.saveWrites = 0;      // writes to the save folder so far
dinoforge.durableWrites = 0;   // writes that IndexedDB holds
dinoforge.lastDurableCommit = 0; // Date.now() when everything written was last in IndexedDB
dinoforge.syncErrors = 0;
dinoforge.isDurable = function () { return dinoforge.durableWrites === dinoforge.saveWrites; };

(function () {
  var SAVE_DIR = '/save';
  var syncing = false;
  var queued = false;

  // One sync at a time; writes made meanwhile are covered by the next one.
  function sync() {
    if (syncing) { queued = true; return; }
    syncing = true;
    queued = false;
    var covered = dinoforge.saveWrites;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        dinoforge.syncErrors++;
        console.error('saving to IndexedDB failed: ' + err);
      } else {
        dinoforge.durableWrites = Math.max(dinoforge.durableWrites, covered);
        if (dinoforge.isDurable()) dinoforge.lastDurableCommit = Date.now();
      }
      if (queued || !dinoforge.isDurable()) schedule();
    });
  }
  var timer = null;
  // Coalesces the writes of one frame (a commit is several) into one sync right after it.
  function schedule() {
    if (timer !== null) return;
    timer = setTimeout(function () { timer = null; sync(); }, 0);
  }
  dinoforge.syncNow = sync;

  function inSave(path) { return typeof path === 'string' && path.indexOf(SAVE_DIR + '/') === 0; }
  function noteWrite() { dinoforge.saveWrites++; schedule(); }
  // Every change to a file under the save folder goes through these.
  function watch() {
    var write = FS.write;
    FS.write = function (stream) {
      var r = write.apply(this, arguments);
      if (stream && inSave(stream.path)) noteWrite();
      return r;
    };
    ['rename', 'unlink', 'truncate'].forEach(function (name) {
      var f = FS[name];
      FS[name] = function (path) {
        var r = f.apply(this, arguments);
        if (inSave(typeof path === 'string' ? path : '')) noteWrite();
        return r;
      };
    });
    var ftruncate = FS.ftruncate;
    FS.ftruncate = function (fd) {
      var r = ftruncate.apply(this, arguments);
      var stream = FS.getStream(fd);
      if (stream && inSave(stream.path)) noteWrite();
      return r;
    };
  }

  // A hidden page may never be shown again: what it wrote goes to IndexedDB now.
  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') sync();
    });
    window.addEventListener('pagehide', function () { sync(); });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(SAVE_DIR);
    FS.mount(IDBFS, {}, SAVE_DIR);
    addRunDependency('dinoforge-save');
    // main runs once the stored save folder is back in memory.
    FS.syncfs(true, function (err) {
      if (err) console.error('reading the saves from IndexedDB failed: ' + err);
      watch();
      removeRunDependency('dinoforge-save');
    });
  });
})();
