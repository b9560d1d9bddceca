// Runs inside the game's module before main: unlocks sound on the first touch, pauses the
// game while the page is hidden, and opens the driver to the page with ?driver=1 (the save
// folder is web/save.js's). The page reads window.dinoforge.
var dinoforge = (typeof window !== 'undefined' && window.dinoforge) || {};
if (typeof window !== 'undefined') window.dinoforge = dinoforge;

dinoforge.booted = false;

(function () {
  // Web Audio starts suspended until the user touches the page.
  var audioContexts = [];
  if (typeof window !== 'undefined' && window.AudioContext) {
    var Native = window.AudioContext;
    var Tracked = function () {
      var ctx = new (Function.prototype.bind.apply(Native, [null].concat([].slice.call(arguments))))();
      audioContexts.push(ctx);
      return ctx;
    };
    Tracked.prototype = Native.prototype;
    window.AudioContext = Tracked;
    if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
  }
  function resumeAudio() {
    audioContexts.forEach(function (c) { if (c.state === 'suspended') c.resume(); });
  }
  function suspendAudio() {
    audioContexts.forEach(function (c) { if (c.state === 'running') c.suspend(); });
  }
  dinoforge.audioState = function () { return audioContexts.map(function (c) { return c.state; }); };

  function hidden() {
    dinoforge.hidden = true;
    if (dinoforge.booted && Module.pauseMainLoop) Module.pauseMainLoop();
    suspendAudio();
  }
  function shown() {
    dinoforge.hidden = false;
    if (dinoforge.booted && Module.resumeMainLoop) Module.resumeMainLoop();
    if (dinoforge.touched) resumeAudio();
  }

  if (typeof document !== 'undefined') {
    ['touchend', 'pointerup', 'keydown', 'touchstart', 'mousedown'].forEach(function (type) {
      document.addEventListener(type, function () { dinoforge.touched = true; resumeAudio(); }, true);
    });
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') hidden(); else shown();
    });
  }

  Module.dinoforgeBooted = function () {
    dinoforge.booted = true;
    dinoforge.bootMs = performance.now();
    if (new URLSearchParams(location.search).get('driver') === '1') {
      var call = Module.cwrap('dinoforge_driver', 'string', ['string']);
      window.dinoforgeDriver = function (line) {
        return call(typeof line === 'string' ? line : JSON.stringify(line));
      };
    }
    if (document.visibilityState === 'hidden') hidden();
    if (dinoforge.onBooted) dinoforge.onBooted();
  };
  Module.dinoforgeBootFailed = function () {
    dinoforge.bootFailed = true;
    if (dinoforge.onBootFailed) dinoforge.onBootFailed();
  };
  // Navigation start to the end of the first game frame (home), in ms.
  Module.dinoforgeFirstFrame = function () { dinoforge.firstFrameMs = performance.now(); };
  dinoforge.frame = function () { return dinoforge.booted ? Module._dinoforge_frame() : -1; };
})();
