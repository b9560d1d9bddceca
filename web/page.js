// The page's own behaviour around the game, as window.dinoforgePage: its texts (the game's
// own once it runs, in the player's language, else the page's table in messages.js in the
// browser's), the messages for a browser that cannot run the game, the request to turn a
// phone on its side upright (a portrait column in a window wide and tall enough), and pages
// of the site shown over the game (the privacy page). It makes its own elements and styles.
(function () {
  var STYLE =
    '#status { padding: 0 24px; line-height: 1.45; }' +
    '#turn { position: fixed; inset: 0; display: none; flex-direction: column; align-items: center;' +
    ' justify-content: center; gap: 18px; background: #1d2b1f; color: #e8f0d8; font: bold 22px sans-serif;' +
    ' text-align: center; padding: 0 32px; z-index: 10; }' +
    '#turn.shown { display: flex; }' +
    '#turn svg { width: 72px; height: 90px; }' +
    '#sheet { position: fixed; inset: 0; display: none; background: #1d2b1f; z-index: 20; overflow-y: auto;' +
    ' color: #e8f0d8; font: 17px/1.5 sans-serif; -webkit-user-select: text; user-select: text; }' +
    '#sheet.shown { display: block; }' +
    // The page starts under the close button: a long heading in some language would run under it.
    '#sheet-body { max-width: 40em; margin: 0 auto; padding: 64px 20px 40px; }' +
    '#sheet h1 { font-size: 24px; margin: 8px 0 16px; }' +
    '#sheet h2 { font-size: 18px; margin: 24px 0 8px; }' +
    '#sheet a { color: #b8e07a; }' +
    '#sheet-close { position: absolute; right: 12px; top: 12px; min-width: 44px; height: 44px; border: 0;' +
    ' border-radius: 22px; background: #d5493a; color: #fff; font: bold 16px sans-serif; padding: 0 16px; }';
  var PHONE_UPRIGHT =
    '<svg viewBox="0 0 64 80" fill="none" stroke="#e8f0d8" stroke-width="4" stroke-linecap="round">' +
    '<rect x="20" y="6" width="24" height="44" rx="4"/><path d="M12 54 a22 22 0 0 0 40 0"/>' +
    '<path d="M46 50 l6 4 l2 -7"/></svg>';

  function game() { return window.dinoforge || {}; }

  // The page's language, picked as the game picks its first one: the page's ?lang= or else
  // the browser's languages, each as a code of the table ("de-AT" is DE, "pt" is PT-BR,
  // every Chinese is ZH-HANS), else English.
  function language() {
    var table = window.DINOFORGE_MESSAGES || {};
    var asked = /[?&]lang=([^&#]*)/.exec(location.search);
    var langs = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || 'en'];
    langs = (asked ? decodeURIComponent(asked[1]).split(',') : []).concat(Array.prototype.slice.call(langs));
    var codes = Object.keys(table);
    function primary(tag) { return tag.split('-')[0]; }
    for (var i = 0; i < langs.length; i++) {
      var tag = String(langs[i]).split('.')[0].replace(/_/g, '-').toUpperCase();
      if (!tag) continue;
      if (table[tag]) return tag;
      for (var c = 0; c < codes.length; c++) if (primary(codes[c]) === primary(tag)) return codes[c];
    }
    return 'EN';
  }

  // A text by the game's key; "{0}", "{1}"... take the given values.
  function text(key, args) {
    var t = null;
    if (game().booted && window.Module && Module.cwrap) t = Module.cwrap('dinoforge_text', 'string', ['string'])(key);
    if (!t) {
      var table = window.DINOFORGE_MESSAGES || {};
      t = (table[language()] || {})[key] || (table.EN && table.EN[key]) || key;
    }
    return t.replace(/\{(\d+)\}/g, function (place, n) { return args && n < args.length ? args[n] : place; });
  }

  // A number as the page's language writes it: with `digits` decimals ("1.2", "1,2"), or a
  // whole percent ("42%", "42 %", "%42").
  function number(value, digits) {
    return formatted(value, { minimumFractionDigits: digits, maximumFractionDigits: digits }, value.toFixed(digits));
  }
  function percent(value) {
    return formatted(value / 100, { style: 'percent', maximumFractionDigits: 0 }, Math.round(value) + '%');
  }
  function formatted(value, options, plain) {
    try {
      return new Intl.NumberFormat(language().toLowerCase(), options).format(value);
    } catch (e) {
      return plain;
    }
  }

  // What the page says instead of the game: the key's text where the status line is.
  function fail(key) {
    var status = document.getElementById('status');
    if (!status) return;
    status.textContent = text(key);
    status.dataset.key = key;
  }

  // The game draws with WebGL 2: a browser without it (or with it switched off, often with
  // hardware acceleration) is told so before the download.
  function hasWebGL2() {
    try {
      var gl = document.createElement('canvas').getContext('webgl2');
      if (!gl) return false;
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return true;
    } catch (e) {
      return false;
    }
  }

  // The page's texts are in its language (which also picks a Japanese or a Chinese face).
  document.documentElement.lang = language().toLowerCase();
  var style = document.createElement('style');
  style.textContent = STYLE;
  document.head.appendChild(style);
  var turn = document.createElement('div');
  turn.id = 'turn';
  turn.innerHTML = PHONE_UPRIGHT + '<div id="turn-text"></div>';
  var sheet = document.createElement('div');
  sheet.id = 'sheet';
  sheet.innerHTML = '<button id="sheet-close" type="button"></button><div id="sheet-body"></div>';
  var sheetBody = sheet.querySelector('#sheet-body');

  // Portrait pages fill the screen. A landscape page shows a portrait column when it is tall
  // enough for one that reads well, or else (a phone on its side) asks to be turned back,
  // with the game paused underneath.
  var COLUMN = 9 / 16, NARROWEST = 320, FILLS = 0.75;
  function layout() {
    var canvas = document.getElementById('canvas');
    var w = window.innerWidth, h = window.innerHeight, column = Math.floor(h * COLUMN);
    var fills = w <= h * FILLS, asks = !fills && column < NARROWEST;
    if (canvas) {
      canvas.style.width = fills || asks ? '100vw' : column + 'px';
      canvas.style.height = '100vh';
      canvas.style.left = fills || asks ? '0' : Math.floor((w - column) / 2) + 'px';
    }
    turn.classList.toggle('shown', asks);
    turn.querySelector('#turn-text').textContent = text('WEB_TURN_UPRIGHT');
    game().layout = asks ? 'turn' : fills ? 'fill' : 'column';
    if (game().setPaused) game().setPaused('turn', asks);
  }

  // A page of the site is written in English, each text marked with its key: shown over the
  // game, it speaks the game's language. A key without a text keeps the page's own words.
  function translated(key, own) {
    var t = text(key);
    return t === key ? own : t;
  }
  function translate(root) {
    root.querySelectorAll('[data-key]').forEach(function (el) {
      el.textContent = translated(el.dataset.key, el.textContent);
    });
  }

  function closeSheet() {
    sheet.classList.remove('shown');
    sheetBody.textContent = '';
    if (game().setPaused) game().setPaused('sheet', false);
  }

  // A page of the site opens over the game, which waits under it: no pop-up to be blocked,
  // no framing (the site forbids it), and it works offline. Other addresses get a new tab.
  function openUrl(url) {
    game().openedUrl = url;
    if (/^[a-z][a-z0-9+.-]*:/i.test(url)) return !!window.open(url, '_blank', 'noopener');
    sheet.querySelector('#sheet-close').textContent = text('CLOSE');
    sheetBody.textContent = '';
    game().sheetTitle = null;
    sheet.classList.add('shown');
    if (game().setPaused) game().setPaused('sheet', true);
    fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ': ' + r.status);
      return r.text();
    }).then(function (html) {
      var page = new DOMParser().parseFromString(html, 'text/html');
      page.querySelectorAll('script').forEach(function (s) { s.remove(); });
      Array.prototype.slice.call(page.body.childNodes).forEach(function (n) {
        sheetBody.appendChild(document.importNode(n, true));
      });
      translate(sheetBody);
      var title = page.querySelector('title');
      game().sheetTitle = title && title.dataset.key ? translated(title.dataset.key, page.title) : page.title;
    }).catch(function (e) {
      console.error('cannot show ' + url + ': ' + e);
      closeSheet();
    });
    return true;
  }

  sheet.querySelector('#sheet-close').addEventListener('click', closeSheet);
  // The page's way back to the game closes it instead of loading the game again.
  sheetBody.addEventListener('click', function (e) {
    var link = e.target.closest && e.target.closest('a');
    if (link && /(^|\/)index\.html$/.test(link.getAttribute('href') || '')) {
      e.preventDefault();
      closeSheet();
    }
  });
  window.addEventListener('resize', layout);
  // Loaded from the page's head: the elements join the body once it is there.
  function ready() {
    document.body.appendChild(turn);
    document.body.appendChild(sheet);
    layout();
  }
  if (document.body) ready(); else document.addEventListener('DOMContentLoaded', ready);

  window.dinoforgePage = {
    language: language,
    text: text,
    number: number,
    percent: percent,
    fail: fail,
    hasWebGL2: hasWebGL2,
    openUrl: openUrl,
    closeSheet: closeSheet,
    // Once the game runs: its texts and its pause.
    booted: layout
  };
})();
