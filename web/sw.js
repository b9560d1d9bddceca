// Keeps every file of this build for starts with no network. stage.py fills in the build's
// version and file list. The page has usually kept the game's big files in this build's
// cache already (web/loader.js); the install fetches only what is missing, checks every
// stored file against the list (a file named by its content must have that content, the
// page must be this build's), and a new build drops only the caches of older builds of this
// same site (other sites on the origin have caches of their own).
const VERSION = '__VERSION__';
const FILES = __FILES__;
const PREFIX = 'dinoforge ' + self.registration.scope + ' ';
const CACHE = PREFIX + VERSION;
const CONTENT_NAMED = /\.([0-9a-f]{16})\.[A-Za-z0-9]+$/;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// Whether a response is this build's file of that name.
async function belongs(name, response) {
  if (!response || !response.ok) return false;
  const named = CONTENT_NAMED.exec(name);
  if (named) {
    const sum = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
    return hex(sum).startsWith(named[1]);
  }
  if (name === 'index.html') return (await response.clone().text()).includes(VERSION);
  return true;
}

async function keep(cache, name) {
  if (await belongs(name, await cache.match(name, { ignoreVary: true }))) return;
  // Files named by their content come from the browser's cache when it has them; the others
  // are asked for again (their validators make that small).
  const response = await fetch(new Request(name, { cache: CONTENT_NAMED.test(name) ? 'default' : 'no-cache' }));
  if (!(await belongs(name, response))) throw new Error(name + ' is not the file of build ' + VERSION);
  await cache.put(name, response);
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => Promise.all(FILES.map((name) => keep(cache, name))))
    .catch((e) => caches.delete(CACHE).then(() => { throw e; }))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// This build's files first: they never change. The page itself asks the network first, so a
// new build is seen as soon as there is a network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(() =>
      caches.open(CACHE).then((cache) => cache.match('index.html'))));
    return;
  }
  // Files fetched on demand (a language's glyphs, under fonts/) are kept once fetched.
  const keep = (cache) => (response) => {
    if (response.ok && url.pathname.includes('/fonts/')) cache.put(request, response.clone());
    return response;
  };
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, { ignoreSearch: true, ignoreVary: true })
      .then((hit) => hit || fetch(request).then(keep(cache)))));
});
