// What the page's audio does, seen from the page: the clips it starts and the audio context's
// states as they happen. `probeAudio` runs in the page (put in before the first tap, which is
// when the page makes its context); `heardShare` reads one clip it noted.
export function probeAudio() {
  const probe = window.audioProbe = { clicks: [], nodes: [], states: [] };
  addEventListener('click', () => probe.clicks.push(performance.now()), true);
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (when = 0, ...rest) {
    const ctx = this.context;
    if (!ctx.crossboardProbed) {
      ctx.crossboardProbed = true;
      const note = () => probe.states.push({ state: ctx.state, at: performance.now(), ctxTime: ctx.currentTime });
      note();
      ctx.addEventListener('statechange', note);
    }
    const n = { at: performance.now(), state: ctx.state, ctxTime: ctx.currentTime, when, dur: this.buffer?.duration || 0 };
    probe.nodes.push(n);
    this.addEventListener('ended', () => { n.ended = performance.now(); n.endedCtxTime = ctx.currentTime; });
    const stop = this.stop;
    this.stop = function (w, ...r) { n.stopped = Math.max(w || 0, ctx.currentTime); return stop.call(this, w, ...r); };
    return start.call(this, when, ...rest);
  };
}

// How much of a started clip was heard: from when it began (its start time, or when the context
// got there) to its end or its stop, in the context's time.
export function heardShare(n) {
  const begin = Math.max(n.when, n.ctxTime);
  const end = Math.min(n.when + n.dur, n.stopped ?? Infinity, n.endedCtxTime ?? -Infinity);
  return n.dur > 0 ? Math.max(0, end - begin) / n.dur : 0;
}
