// Runs inside the game's module before main (the save folder is web/save.js's): opens the
// sound device on the first touch (browsers let sound start only after one, and warn about
// every sound tried before), pauses the game while the page is hidden or asks to be turned
// upright, and opens the driver to the page with ?driver=1. The page reads window.dinoforge.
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

  // The game runs while nothing holds it: reasons are 'hidden' (the page is in the
  // background), 'turn' (the page asks to be turned upright) and 'sheet' (a page of the site
  // is shown over the game).
  var holds = {};
  dinoforge.held = function () { return Object.keys(holds).filter(function (k) { return holds[k]; }); };
  function applyHolds() {
    var held = dinoforge.held().length > 0;
    dinoforge.paused = held;
    if (dinoforge.booted && Module.pauseMainLoop) {
      if (held) Module.pauseMainLoop(); else Module.resumeMainLoop();
    }
    if (held) suspendAudio(); else if (dinoforge.touched) resumeAudio();
  }
  dinoforge.setPaused = function (reason, on) {
    if (!!holds[reason] === !!on) return;
    holds[reason] = !!on;
    applyHolds();
  };
  function hidden() {
    dinoforge.hidden = true;
    dinoforge.setPaused('hidden', true);
  }
  function shown() {
    dinoforge.hidden = false;
    dinoforge.setPaused('hidden', false);
  }

  // In the touch's own handler: the one place every browser lets sound start.
  function startSound() {
    if (dinoforge.booted && Module._dinoforge_start_sound) dinoforge.soundStarted = !!Module._dinoforge_start_sound();
  }
  // The events that count as the player's activation of the page (a touch counts once it
  // ends): sound started on any other is refused, with a warning.
  function touched() {
    dinoforge.touched = true;
    if (!dinoforge.soundStarted) startSound();
    if (!dinoforge.paused) resumeAudio();
  }

  if (typeof document !== 'undefined') {
    ['touchend', 'pointerup', 'keydown', 'mousedown', 'click'].forEach(function (type) {
      document.addEventListener(type, touched, true);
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
    if (document.visibilityState === 'hidden') dinoforge.hidden = holds.hidden = true;
    // The loop starts when main returns: a hold from before then applies right after.
    setTimeout(function () { if (dinoforge.held().length) applyHolds(); }, 0);
    // Touched while the game loaded: the browser already allows sound.
    if (dinoforge.touched) startSound();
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
