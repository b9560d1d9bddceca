// The page's loader (staged into the page itself, so it runs with the first paint): downloads
// the game's four files with one progress bar, hands them to the game's module, keeps them
// in this build's cache for the service worker (whose install then finds them there, so a
// first visit moves each byte once), and shows the steps of the game's start after that.
//
// Its texts are the page's own (web/messages.js, loaded before this), in the page's language:
// the game's translation table comes with the data.
(function () {
  var page = window.dinoforgePage;
  var build = JSON.parse(document.getElementById('dinoforge-build').textContent);
  var files = build.files;
  var names = Object.keys(files);
  var totalGzip = names.reduce(function (s, n) { return s + files[n].gzip; }, 0);
  var read = {};
  var view = {
    box: document.getElementById('loading'),
    fill: document.getElementById('loading-fill'),
    text: document.getElementById('loading-text'),
    percent: document.getElementById('loading-percent')
  };
  var progress = { phase: 'download', bytes: 0, total: totalGzip, percent: 0, steps: 0, stepsDone: 0 };

  function mb(bytes) { return page.number(bytes / 1048576, 1); }
  function show(fraction, text, percent) {
    view.fill.style.width = (100 * Math.min(1, fraction)).toFixed(1) + '%';
    view.text.textContent = text;
    view.percent.textContent = percent;
  }
  // Bytes over the wire: each file's share of its gzip size, by the part of it read so far.
  function downloaded() {
    progress.bytes = Math.round(names.reduce(function (s, n) {
      return s + files[n].gzip * Math.min(1, (read[n] || 0) / files[n].bytes);
    }, 0));
    progress.percent = Math.floor(100 * progress.bytes / totalGzip);
    if (progress.phase !== 'download') return;
    show(progress.bytes / totalGzip, page.text('WEB_DOWNLOADING', [mb(progress.bytes), mb(totalGzip)]),
      page.percent(progress.percent));
  }

  var cacheName = 'dinoforge ' + new URL('./', location.href).href + ' ' + build.version;
  var cache = Promise.resolve(null);

  // One file's bytes, counted as they come.
  function download(name) {
    var url = new URL(files[name].url, location.href).href;
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status);
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (b) { read[name] = b.byteLength; downloaded(); return new Uint8Array(b); });
      }
      var reader = response.body.getReader();
      var chunks = [];
      var length = 0;
      function next() {
        return reader.read().then(function (r) {
          if (r.done) return;
          chunks.push(r.value);
          length += r.value.length;
          read[name] = length;
          downloaded();
          return next();
        });
      }
      return next().then(function () {
        var bytes = new Uint8Array(length);
        var at = 0;
        chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
        return bytes;
      });
    }).then(function (bytes) {
      keep(url, name, bytes);
      return bytes;
    });
  }

  var kept = [];
  var TYPES = { js: 'text/javascript', wasm: 'application/wasm', data: 'application/octet-stream' };
  // Into this build's cache unless it is there already (served from it, on a later visit).
  function keep(url, name, bytes) {
    kept.push(cache.then(function (c) {
      if (!c) return;
      return c.match(url).then(function (hit) {
        if (hit) return;
        var type = TYPES[name.split('.').pop()];
        return c.put(url, new Response(bytes, { headers: { 'Content-Type': type } }));
      });
    }).catch(function (e) { console.warn('not kept for offline: ' + url + ': ' + e); }));
  }

  function addScript(name) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = files[name].url;
      script.onload = resolve;
      script.onerror = function () { reject(new Error(files[name].url + ' did not load')); };
      document.body.appendChild(script);
    });
  }

  // The start after the download, step by step: the module's run dependencies (the code
  // instantiated, the data unpacked, the saves read, and one of ours that lets the page
  // paint the last step before main runs the game's boot).
  var STEPS = 4;
  var BEFORE_BOOT = 0.8;
  function startSteps(Module) {
    progress.phase = 'starting';
    var added = 0;
    var previous = 0;
    var paintAdded = false;
    var paintDone = false;
    var shown = 0;
    function step(left) {
      if (left > previous) added += left - previous;
      else progress.stepsDone += previous - left;
      var finishing = left === 1 && left < previous && paintAdded && !paintDone;
      previous = left;
      progress.steps = Math.max(added, STEPS);
      // Unpacking adds a step a file: the bar never goes back. The game's boot, after the
      // last step, is the bar's last fifth.
      shown = Math.max(shown, BEFORE_BOOT * progress.stepsDone / progress.steps);
      show(shown, page.text('WEB_STARTING'), '');
      if (finishing) finish();
    }
    function finish() {
      paintDone = true;
      requestAnimationFrame(function () { setTimeout(function () { Module.removeRunDependency('dinoforge-paint'); }, 0); });
    }
    Module.monitorRunDependencies = step;
    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () {
      paintAdded = true;
      Module.addRunDependency('dinoforge-paint');
      if (previous === 1 && !paintDone) finish(); // nothing else to wait for
    });
    show(0, page.text('WEB_STARTING'), '');
  }

  function failed(e) {
    console.error('the game could not be downloaded: ' + e);
    progress.phase = 'failed';
    view.fill.parentNode.style.visibility = 'hidden';
    view.text.textContent = page.text('WEB_DOWNLOAD_FAILED');
    view.percent.textContent = '';
  }

  window.dinoforgeLoader = {
    progress: progress,
    // Downloads the game and starts it in Module.
    start: function (Module) {
      downloaded();
      if (window.caches && location.protocol !== 'file:') {
        cache = caches.open(cacheName).catch(function () { return null; });
      }
      Module.locateFile = function (path) { return files[path] ? files[path].url : path; };
      var wasm = download('dinoforge.wasm');
      var data = download('dinoforge.data');
      var scripts = Promise.all([download('dinoforge-data.js'), download('dinoforge.js')]);
      var compiled = wasm.then(function (bytes) { return WebAssembly.compile(bytes); });
      Module.instantiateWasm = function (imports, receive) {
        compiled.then(function (module) {
          return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
        }).catch(function (e) { console.error('the game code did not start: ' + e); Module.dinoforgeBootFailed(); });
        return {};
      };
      Promise.all([data, scripts, compiled]).then(function (got) {
        var packed = got[0];
        Module.getPreloadedPackage = function () { var b = packed.buffer; packed = null; return b; };
        startSteps(Module);
        return addScript('dinoforge-data.js').then(function () { return addScript('dinoforge.js'); });
      }).catch(failed);
      // The service worker comes once this build's files are kept, and finds them there.
      Promise.all([wasm, data, scripts]).then(function () { return Promise.all(kept); }).then(function () {
        if ('serviceWorker' in navigator && location.protocol !== 'file:') {
          return navigator.serviceWorker.register('sw.js');
        }
      }).catch(function (e) { console.warn('no offline copy: ' + e); });
    },
    done: function () { view.box.remove(); }
  };
})();
