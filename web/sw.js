// The page's service worker: keeps one build's files in a cache named after that build and
// serves them, so the game opens and plays with no network. make_sw.py fills in the build.
"use strict";
const VERSION = "@VERSION@";
const FILES = "@FILES@";
// Fetched only when the page asks (a language's glyphs), then kept with the rest.
const LATER = "@LATER@";
const PREFIX = "crossboard-";
const CACHE = PREFIX + VERSION;
const BASE = new URL("./", self.location).href;

self.addEventListener("install", (event) => {
  // Straight from the server, never from the browser's HTTP cache: one build, whole.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" })))));
});

// The page asks for this at its next load, before it fetches any of the game's files.
self.addEventListener("message", (event) => {
  if (event.data === "take over") self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || !request.url.startsWith(BASE)) return;
  let file = request.url.slice(BASE.length).replace(/[?#].*$/, "");
  if (file === "" && request.mode === "navigate") file = "index.html";
  if (LATER.includes(file)) {
    event.respondWith(caches.open(CACHE).then((cache) => cache.match(file).then((hit) => hit ||
      fetch(request).then((response) => {
        if (response.ok) cache.put(file, response.clone());
        return response;
      }))));
    return;
  }
  if (!FILES.includes(file)) return;  // not the page's own: the network, as without us
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(file))
    .then((hit) => hit || fetch(request)));
});
