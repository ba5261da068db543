// Keeps the page working offline, with the files of one build together. The build stamps
// its id (a hash of the page's other files) into kBuild below, so that each build has a
// cache of its own. Installing stores the whole set of files, fetched past the browser's
// own HTTP cache; only once every file has arrived does the new set take over, and the
// sets of older builds are deleted then. Until a new set is complete the old one keeps
// serving, so the page never mixes a program of one build with files of another. The
// page's files are served from the complete set; a new build is found when the browser
// checks this file (on each load of the page, never from the HTTP cache) and shows from
// the next load after its set has arrived. Requests for other addresses are left alone.
'use strict';

var kBuild = '@BUILD_ID@';
var kPrefix = 'quovendral-site';
var kCache = kPrefix + '-' + kBuild;
var kFiles = ['./', 'index.html', 'page.css', 'page.js', 'quovendral.js', 'quovendral.wasm',
              'manifest.json', 'icon.svg', 'icon-192.png', 'icon-512.png'];

// Every file from the network or none: a failed fetch fails the install, and the cache of
// a failed install is dropped, so that a later try starts afresh.
function storeAll() {
  return caches.open(kCache).then(function(cache) {
    return Promise.all(kFiles.map(function(file) {
      return fetch(new Request(file, {cache: 'no-cache'})).then(function(response) {
        if (!response.ok) throw new Error(file + ': ' + response.status);
        return response;
      });
    })).then(function(responses) {
      return Promise.all(responses.map(function(response, i) {
        return cache.put(kFiles[i], response);
      }));
    });
  }).catch(function(error) {
    return caches.delete(kCache).then(function() { throw error; });
  });
}

self.addEventListener('install', function(event) {
  event.waitUntil(storeAll().then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) {
      return name.indexOf(kPrefix) === 0 && name !== kCache;  // also the unversioned one
    }).map(function(name) { return caches.delete(name); }));
  }).then(function() { return self.clients.claim(); }));
});

// The page's file from this build's set, the options in the address aside.
function stored(request) {
  return caches.open(kCache).then(function(cache) {
    return cache.match(request, {ignoreSearch: true});
  });
}

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(stored(request).then(function(response) {
    // Not one of the set (or the set is gone): the network, past the HTTP cache.
    return response || fetch(request.url, {cache: 'no-cache', credentials: 'same-origin'});
  }));
});
