// Keeps every file of one build so that the game starts and plays offline. The
// version (filled in by scripts/build-web) changes with each build, so a new build
// brings a new cache and the old one is dropped once the new one is complete.
"use strict";
const CACHE = "rainwand-@VERSION@";
const FILES = ["./", "index.html", "rainwand.js", "rainwand.wasm", "rainwand.data", "manifest.webmanifest",
               "icon-192.png", "icon-512.png", "icon-maskable-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("rainwand-") && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The files of a build never change under one name: the cache answers first, the
// network only for what it lacks.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }).then((hit) => {
    if (hit) return hit;
    return fetch(request).then((response) => {
      if (response.ok && new URL(request.url).pathname.startsWith(new URL(self.registration.scope).pathname)) {
        cache.put(request, response.clone());
      }
      return response;
    });
  })));
});
