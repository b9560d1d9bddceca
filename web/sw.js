// Keeps every file of this build for starts with no network. stage.py fills in the build's
// version and file list; a new build installs its own cache and drops the old ones.
const VERSION = '__VERSION__';
const CACHE = 'dinoforge-' + VERSION;
const FILES = __FILES__;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('dinoforge-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// Cache first: the files of one version never change. The page itself asks the network
// first, so a new build is seen as soon as there is a network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(() =>
      caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }))
        .then((hit) => hit || caches.match('./index.html', { ignoreSearch: true }))));
    return;
  }
  // Files fetched on demand (a language's glyphs, under fonts/) are kept once fetched.
  const keep = (cache) => (response) => {
    if (response.ok && url.pathname.includes('/fonts/')) cache.put(request, response.clone());
    return response;
  };
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request).then(keep(cache)))));
});
