// Runs inside the game's module before main, after pre.js: keeps the save folder (/save, in
// memory) in IndexedDB.
//
// - Boot: main runs once the stored files are back in /save. A read that fails is tried
//   again; if it still fails the game plays with saving off (the game shows why) and nothing
//   is ever written over the stored save; the read goes on being retried, and once it works
//   the stored save is merged with what was played meanwhile and saving resumes.
// - Every tab of the site writes the one stored save, one at a time (a Web Lock), and each
//   write first merges what IndexedDB holds when another tab changed it since this tab last
//   read or wrote it: a stale tab can never move progress back. A tab that wrote tells the
//   others, which merge at once (and a tab merges when it is shown again).
// - A write that fails (storage cleared, evicted, closed) is tried again with a growing pause;
//   the folder stays in memory meanwhile, and everything is written once IndexedDB is back.
//
// The stored layout is the one earlier builds wrote: database '/save', object store
// 'FILE_DATA', one record per file ({timestamp, mode, contents}) keyed by its path.
dinoforge.saveWrites = 0;        // writes to the save folder so far
dinoforge.durableWrites = 0;     // writes that IndexedDB holds
dinoforge.lastDurableCommit = 0; // Date.now() when everything written was last in IndexedDB
dinoforge.syncErrors = 0;        // failed writes to IndexedDB
dinoforge.syncAttempts = 0;      // writes to IndexedDB begun
dinoforge.saveLoaded = false;    // the stored save has been read (writes go to IndexedDB)
dinoforge.saveMerges = 0;        // another tab's save merged into this one
dinoforge.persisted = null;      // the answer of navigator.storage.persist()
dinoforge.isDurable = function () { return dinoforge.durableWrites === dinoforge.saveWrites; };

(function () {
  var SAVE_DIR = '/save';
  var INCOMING = '/save-incoming';
  var DB_NAME = SAVE_DIR, DB_VERSION = 21, FILES = 'FILE_DATA';
  var LOCK = 'dinoforge-save';
  var BOOT_READS = 3;                          // tries before the game starts with saving off
  var RETRY_FIRST_MS = 250, RETRY_MAX_MS = 8000; // the pause between failed tries doubles up to this
  var OFF_AFTER_FAILURES = 3;                  // failed writes in a row before the notice shows
  var STUCK_MS = 15000;                        // a write that has not ended by then has failed

  var db = null;
  var known = {};          // path -> timestamp (ms) of each record as this tab last read or wrote it
  var dirty = {};          // paths changed since they were last written to IndexedDB
  var wholeFolder = true;  // write every file, not only the dirty ones (after a merge or failure)
  var merging = false;     // writes made now are the merge's, not the game's
  var gameWrites = 0, toldWrites = 0;
  var failures = 0;
  var blocked = '';
  var channel = null;
  var newer = false;        // a newer build wrote the stored save: it is only read from now on
  var runtimeReady = false; // the game has booted: its save can be told things

  function call(name, ret, args, values) {
    if (!Module['_' + name]) return null;  // a build without that entry point
    try { return cwrap(name, ret, args).apply(null, values); } catch (e) {
      console.error(name + ' failed: ' + e);
      return null;
    }
  }
  function block(reason) {
    if (blocked === reason) return;
    blocked = reason;
    dinoforge.saveBlocked = reason;
    if (runtimeReady) call('dinoforge_save_block', null, ['string'], [reason]);
    else Module.dinoforgeSaveBlock = reason; // the game starts with saving off
  }
  function unblock() {
    if (!blocked) return;
    blocked = '';
    dinoforge.saveBlocked = '';
    Module.dinoforgeSaveBlock = '';
    if (runtimeReady) call('dinoforge_save_unblock', null, [], []);
  }
  function backoff(n) { return Math.min(RETRY_MAX_MS, RETRY_FIRST_MS * Math.pow(2, Math.max(0, n - 1))); }

  // ---- IndexedDB ---------------------------------------------------------------------
  function openDb(done) {
    if (db) return done(null, db);
    var req;
    try {
      req = indexedDB.open(DB_NAME, DB_VERSION);
    } catch (e) {
      return done(e);
    }
    req.onupgradeneeded = function () {
      var d = req.result, store;
      store = d.objectStoreNames.contains(FILES) ? req.transaction.objectStore(FILES) : d.createObjectStore(FILES);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    req.onsuccess = function () {
      var d = req.result;
      // Storage cleared or evicted closes the connection: the next write opens a new one.
      d.onclose = function () { if (db === d) db = null; };
      d.onversionchange = function () { d.close(); if (db === d) db = null; };
      db = d;
      done(null, d);
    };
    req.onerror = function (e) { e.preventDefault(); done(req.error || new Error('cannot open IndexedDB')); };
    req.onblocked = function () { done(new Error('IndexedDB is blocked by another tab')); };
  }
  function dropConnection() {
    if (db) try { db.close(); } catch (ignored) {} // it may have closed already
    db = null;
  }
  function transaction(mode, done) {
    openDb(function (err, d) {
      if (err) return done(err);
      try {
        done(null, d.transaction([FILES], mode));
      } catch (e) {
        if (db === d) db = null; // a connection that closed under us
        done(e);
      }
    });
  }
  // Calls back once: with the error of the transaction, or with none when it committed.
  function onEnd(tx, done) {
    var ended = false;
    function end(err) { if (!ended) { ended = true; done(err); } }
    tx.oncomplete = function () { end(null); };
    tx.onerror = function (e) { e.preventDefault(); end(tx.error || new Error('IndexedDB error')); };
    tx.onabort = function () { end(tx.error || new Error('IndexedDB aborted the write')); };
    return end;
  }
  function abort(tx) {
    try { tx.abort(); } catch (ignored) {} // it has already ended
  }
  // Every stored record: {path: record}.
  function readAll(tx, done) {
    var records = {};
    var req = tx.objectStore(FILES).openCursor();
    req.onsuccess = function () {
      var c = req.result;
      if (!c) return done(records);
      records[c.key] = c.value;
      c.continue();
    };
  }
  // The stored timestamps only (the files' contents are read when they changed).
  function readStamps(tx, done) {
    var stamps = {};
    var req = tx.objectStore(FILES).index('timestamp').openKeyCursor();
    req.onsuccess = function () {
      var c = req.result;
      if (!c) return done(stamps);
      stamps[c.primaryKey] = stampOf(c.key);
      c.continue();
    };
  }
  function stampOf(t) { return t instanceof Date ? t.getTime() : Number(t); }
  function changedSinceKnown(stamps) {
    var p;
    for (p in stamps) if (known[p] !== stamps[p]) return true;
    for (p in known) if (!(p in stamps)) return true;
    return false;
  }

  // ---- the folder in memory ----------------------------------------------------------
  function localFiles() {
    var out = [];
    FS.readdir(SAVE_DIR).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = SAVE_DIR + '/' + name;
      if (FS.isFile(FS.stat(path).mode)) out.push(path);
    });
    return out;
  }
  function record(path) {
    var st = FS.stat(path);
    return { timestamp: new Date(st.mtime.getTime()), mode: st.mode, contents: FS.readFile(path) };
  }
  function writeFiles(dir, records) {
    Object.keys(records).sort().forEach(function (path) {
      var r = records[path];
      if (path.indexOf(SAVE_DIR + '/') !== 0 || !FS.isFile(r.mode)) return;
      var to = dir + path.substring(SAVE_DIR.length);
      FS.writeFile(to, r.contents);
      FS.utime(to, stampOf(r.timestamp), stampOf(r.timestamp));
    });
  }
  function clearIncoming() {
    FS.readdir(INCOMING).forEach(function (n) { if (n !== '.' && n !== '..') FS.unlink(INCOMING + '/' + n); });
  }
  // Merges another copy of the save into this one: MERGED, UNREADABLE (the stored copy is not
  // a save the game can read: it is kept aside beside ours, never written over) or NEWER (a
  // newer build wrote it: this tab writes nothing more).
  var MERGED = 1, UNREADABLE = 0, NEWER = 2;
  function mergeStored(records, aside) {
    clearIncoming();
    writeFiles(INCOMING, records);
    var outcome = MERGED;
    if (FS.analyzePath(INCOMING + '/prefs.db').exists) {
      merging = true;
      try {
        outcome = call('dinoforge_save_merge_from', 'number', ['string'], [INCOMING + '/prefs.db']);
      } finally {
        merging = false;
      }
      if (outcome === MERGED) dinoforge.saveMerges++;
    }
    if (outcome === NEWER) {
      newer = true;
      block('newer_version');
    } else if (outcome !== MERGED) {
      outcome = UNREADABLE;
      keepAside(records, aside);
    }
    clearIncoming();
    return outcome;
  }
  function keepAside(records, aside) {
    var stamp = new Date().toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 15);
    Object.keys(records).forEach(function (path) {
      if (path.indexOf(SAVE_DIR + '/prefs.db') !== 0 || path.indexOf('.corrupt-') >= 0) return;
      aside[path.replace('/prefs.db', '/prefs.db.corrupt-' + stamp + '-tab')] = records[path];
    });
    console.error('the save another tab stored cannot be read: it is kept aside as prefs.db.corrupt-' + stamp + '-tab');
  }

  // ---- writing to IndexedDB ----------------------------------------------------------
  // One write, inside one IndexedDB transaction: what is stored now; when another tab changed
  // it, its save merged into ours first; then ours (every file after a merge, so the stored
  // folder is exactly ours, journal included).
  function writeStored(done) {
    transaction('readwrite', function (err, tx) {
      if (err) return done(err);
      var store = tx.objectStore(FILES);
      var result = { covered: 0, game: 0 };
      var end = onEnd(tx, function (e) { done(e, result); });
      function put(stamps, records) {
        var aside = {};
        // IndexedDB answers again: the writes the game held back go into the folder first.
        if (blocked === 'browser_storage') unblock();
        if (records) {
          if (mergeStored(records, aside) === NEWER) throw new Error('the stored save is from a newer version');
          wholeFolder = true;
        }
        var files = localFiles(), here = {}, next = {}, wrote = dirty;
        dirty = {}; // a write that fails writes the whole folder next time
        files.forEach(function (p) { here[p] = true; });
        files.forEach(function (p) {
          if (!wholeFolder && !wrote[p] && p in stamps) { next[p] = stamps[p]; return; }
          var r = record(p);
          store.put(r, p);
          next[p] = r.timestamp.getTime();
        });
        Object.keys(aside).forEach(function (p) { store.put(aside[p], p); next[p] = stampOf(aside[p].timestamp); });
        Object.keys(stamps).forEach(function (p) {
          if (here[p] || p in aside) return;
          if (p.indexOf('.corrupt-') >= 0) { next[p] = stamps[p]; return; } // kept for inspection
          store.delete(p);
        });
        result.covered = dinoforge.saveWrites;
        result.game = gameWrites;
        result.known = next;
      }
      try {
        readStamps(tx, function (stamps) {
          try {
            if (!changedSinceKnown(stamps)) return put(stamps, null);
            readAll(tx, function (records) {
              try { put(stamps, records); } catch (e) { abort(tx); end(e); }
            });
          } catch (e) { abort(tx); end(e); }
        });
      } catch (e) {
        abort(tx);
        end(e);
      }
    });
  }

  function withLock(work) {
    if (typeof navigator === 'undefined' || !navigator.locks || !navigator.locks.request) return work(function () {});
    var granted = false;
    navigator.locks.request(LOCK, function () { granted = true; return new Promise(work); })
      .catch(function (e) {
        console.error('the save lock failed: ' + e);
        if (!granted) work(function () {}); // IndexedDB still orders the writes
      });
  }

  var syncing = false, queued = false, timer = null;
  // One write at a time; writes made meanwhile are covered by the next one.
  function sync() {
    if (!dinoforge.saveLoaded || newer) return; // nothing is written before the stored save was read
    if (syncing) { queued = true; return; }
    syncing = true;
    queued = false;
    dinoforge.syncAttempts++;
    withLock(function (release) {
      var finished = false;
      function finish(err, result) {
        if (finished) return;
        finished = true;
        clearTimeout(stuck);
        release();
        syncing = false;
        synced(err, result);
      }
      var stuck = setTimeout(function () { finish(new Error('the write to IndexedDB did not end')); }, STUCK_MS);
      try { writeStored(finish); } catch (e) { finish(e); }
    });
  }
  function synced(err, result) {
    if (err) {
      dinoforge.syncErrors++;
      failures++;
      wholeFolder = true; // what was stored is not known any more
      console.error('saving to IndexedDB failed (try ' + failures + '): ' + err);
      if (failures >= OFF_AFTER_FAILURES) block('browser_storage');
      dropConnection(); // the next try opens a new one
      return schedule(backoff(failures));
    }
    failures = 0;
    known = result.known;
    wholeFolder = false;
    if (blocked === 'browser_storage') unblock();
    dinoforge.durableWrites = Math.max(dinoforge.durableWrites, result.covered);
    if (dinoforge.isDurable()) dinoforge.lastDurableCommit = Date.now();
    if (result.game > toldWrites && channel) {
      toldWrites = result.game;
      channel.postMessage('saved');
    }
    if (queued || !dinoforge.isDurable()) schedule(0);
  }
  // Coalesces the writes of one frame (a commit is several) into one write right after it.
  function schedule(ms) {
    if (timer !== null) return;
    timer = setTimeout(function () { timer = null; sync(); }, ms);
  }
  // Another tab saved, or this one is shown again: take in what it stored.
  function refresh() {
    if (!dinoforge.saveLoaded) return;
    if (syncing) queued = true; else sync();
  }
  dinoforge.syncNow = sync;

  function inSave(path) { return typeof path === 'string' && path.indexOf(SAVE_DIR + '/') === 0; }
  function noteWrite(path) {
    dirty[path] = true;
    dinoforge.saveWrites++;
    if (!merging) gameWrites++;
    if (failures === 0) schedule(0);
  }
  // Every change to a file under the save folder goes through these.
  function watch() {
    var write = FS.write;
    FS.write = function (stream) {
      var r = write.apply(this, arguments);
      if (stream && inSave(stream.path)) noteWrite(stream.path);
      return r;
    };
    ['rename', 'unlink', 'truncate'].forEach(function (name) {
      var f = FS[name];
      FS[name] = function (path, to) {
        var r = f.apply(this, arguments);
        if (inSave(path)) noteWrite(path);
        if (name === 'rename' && inSave(to)) noteWrite(to);
        return r;
      };
    });
    var ftruncate = FS.ftruncate;
    FS.ftruncate = function (fd) {
      var r = ftruncate.apply(this, arguments);
      var stream = FS.getStream(fd);
      if (stream && inSave(stream.path)) noteWrite(stream.path);
      return r;
    };
  }

  // ---- boot --------------------------------------------------------------------------
  function readStored(done) {
    transaction('readonly', function (err, tx) {
      if (err) return done(err);
      var records = null;
      var end = onEnd(tx, function (e) { done(e, records); });
      try { readAll(tx, function (r) { records = r; }); } catch (e) { end(e); }
    });
  }
  function stampsOf(records) {
    var out = {};
    Object.keys(records).forEach(function (p) { out[p] = stampOf(records[p].timestamp); });
    return out;
  }
  function startSaving(records) {
    known = stampsOf(records);
    dinoforge.saveLoaded = true;
    askPersistent();
  }
  function bootRead(attempt) {
    readStored(function (err, records) {
      if (!err) {
        writeFiles(SAVE_DIR, records);
        startSaving(records);
        watch();
        removeRunDependency('dinoforge-save');
        return;
      }
      console.error('reading the saves from IndexedDB failed (try ' + attempt + '): ' + err);
      if (attempt < BOOT_READS) return setTimeout(function () { bootRead(attempt + 1); }, backoff(attempt));
      // The game plays on an empty folder, with saving off until the stored save can be read:
      // nothing it writes reaches IndexedDB before then.
      block('browser_storage');
      watch();
      removeRunDependency('dinoforge-save');
      setTimeout(function () { lateRead(1); }, backoff(attempt));
    });
  }
  // The stored save could not be read at boot: try again now and then; once it reads, what
  // was played meanwhile is merged into it and saving starts.
  function lateRead(attempt) {
    readStored(function (err, records) {
      if (err) {
        console.error('reading the saves from IndexedDB failed (try ' + (BOOT_READS + attempt) + '): ' + err);
        dropConnection();
        return setTimeout(function () { lateRead(attempt + 1); }, backoff(BOOT_READS + attempt));
      }
      var aside = {};
      unblock(); // what was played meanwhile goes into the folder, then the stored save joins it
      var outcome = mergeStored(records, aside);
      // A stored file the game cannot read stays, under its own name, and ours takes its place.
      if (outcome === UNREADABLE) writeFiles(SAVE_DIR, aside);
      startSaving(records);
      if (outcome === NEWER) return;
      wholeFolder = true;
      unblock();
      sync();
    });
  }

  function askPersistent() {
    var storage = typeof navigator !== 'undefined' && navigator.storage;
    if (!storage || !storage.persist) return answer(false);
    storage.persisted()
      .then(function (yes) { return yes || storage.persist(); })
      .then(answer, function (e) { console.warn('persistent storage: ' + e); answer(false); });
    function answer(v) { dinoforge.persisted = Module.dinoforgePersisted = !!v; }
  }

  if (typeof document !== 'undefined') {
    // A hidden page may never be shown again: what it wrote goes to IndexedDB now.
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') sync(); else refresh();
    });
    window.addEventListener('pagehide', function () { sync(); });
  }
  if (typeof BroadcastChannel !== 'undefined') {
    channel = new BroadcastChannel(LOCK);
    channel.onmessage = function () { refresh(); };
  }

  var booted = Module.dinoforgeBooted;
  Module.dinoforgeBooted = function () {
    runtimeReady = true;
    if (blocked) call('dinoforge_save_block', null, ['string'], [blocked]);
    if (booted) booted.apply(this, arguments);
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(SAVE_DIR);
    FS.mkdir(INCOMING);
    addRunDependency('dinoforge-save');
    bootRead(1);
  });
})();
