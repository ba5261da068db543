// Keeps the page working offline: on installing, it stores the page's own files; on
// each request for one of them it asks the network first, so that a new build shows at
// once, and falls back to the stored copy when there is no network. Requests for other
// addresses are left alone.
'use strict';

var kCache = 'quovendral-site';
var kFiles = ['./', 'index.html', 'page.css', 'page.js', 'quovendral.js', 'quovendral.wasm',
              'manifest.json', 'icon.svg', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(kCache).then(function(cache) {
    return cache.addAll(kFiles.map(function(file) { return new Request(file, {cache: 'reload'}); }));
  }).then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(self.clients.claim());
});

// The stored copy of a page file, the options in the address aside.
function stored(request) {
  return caches.open(kCache).then(function(cache) {
    return cache.match(request, {ignoreSearch: true});
  });
}

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(function(response) {
    if (response.ok && response.type === 'basic') {
      var copy = response.clone();
      var url = new URL(request.url);
      url.search = '';
      caches.open(kCache).then(function(cache) { return cache.put(url.href, copy); });
    }
    return response;
  }).catch(function() {
    return stored(request).then(function(response) {
      return response || Response.error();
    });
  }));
});
