// emscripten's OpenAL takes in the whole of its Browser object (main loop, full screen, pointer
// lock, canvas resizing: 4 KB of the page's gzip) only to ask whether a main loop paced by
// animation frames is running while the page is hidden. The page draws frames on demand and has
// no emscripten main loop, so the answer is always no: this is all of Browser that it reads.
mergeInto(LibraryManager.library, {
  $Browser__deps: [],
  $Browser__postset: '',
  $Browser: { mainLoop: { timingMode: 0 } },
});
