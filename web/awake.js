// What the page does where the browser lacks Wake Lock or a secure context (a phone on the home
// network's plain http:// address): index.html loads it only there, before the game's script.
(function () {
  "use strict";
  // The page's words in the players' language (index.html; tools/catalogue.py reads this file).
  var _ = function (text) { return Module.words(text); };
  // A plain address keeps no offline copy and installs nothing: the menu says so in one line,
  // under "How to play" where the window has its Quit button (the page has none), at the menu's
  // own scale, so it fits every screen that the menu does.
  if (!window.isSecureContext) {
    var line = document.createElement("p");
    line.id = "plain";
    line.hidden = true;
    line.style.cssText = "position:absolute;margin:0;text-align:center;line-height:1.25;font-weight:500;" +
      "color:#b4b4c6;pointer-events:none";
    document.body.appendChild(line);
    var shown = Module.onScreen;
    Module.onScreen = function (screen, scale, offsetX, offsetY) {
      shown.apply(this, arguments);
      var rules = screen.controls.filter(function (c) { return c.id === "howToPlay"; })[0];
      line.hidden = !rules;
      if (!rules) return;
      line.textContent = _("Plays here, but cannot be kept offline or installed.");
      var canvas = document.getElementById("canvas"), s = line.style;
      var width = Math.min(600 * scale, innerWidth - 16);
      var centre = canvas.offsetLeft + offsetX + (rules.x + rules.w / 2) * scale;
      s.left = Math.max(8, Math.min(centre - width / 2, innerWidth - 8 - width)) + "px";
      s.top = canvas.offsetTop + offsetY + (rules.y + rules.h + 24) * scale + "px";
      s.width = width + "px";
      s.fontSize = 24 * scale + "px";
    };
  }

  if (navigator.wakeLock && navigator.wakeLock.request) return;
  // Without Wake Lock, a playing video keeps a phone's screen on: a muted, inline, looping one of
  // two black frames 5 s apart (awake.mp4, under 1 KB, made by make_awake_video.sh), fetched when
  // the first match starts and played from memory (a blob needs no byte ranges of the server).
  // Phones let it start inside a tap's handler; it stops on the menu, at the end and while hidden.
  var inMatch = false, video = null;
  function wanted() { return inMatch && document.visibilityState === "visible"; }
  function hold() {
    if (!wanted()) return;
    if (!video) {
      video = document.createElement("video");
      video.id = "awake";
      video.muted = video.loop = video.playsInline = true;
      video.setAttribute("playsinline", "");
      video.setAttribute("aria-hidden", "true");
      video.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;opacity:.01;pointer-events:none";
      document.body.appendChild(video);
      fetch("awake.mp4").then(function (r) { return r.ok ? r.blob() : null; }).then(function (blob) {
        if (!blob) return;
        video.src = URL.createObjectURL(blob);
        hold();
      }, function () {});  // no network and no copy: the game plays on, the screen may dim
    }
    if (video.src && video.paused) video.play().catch(function () {});  // refused: the next tap tries
  }
  function release() { if (video) video.pause(); }
  window.addEventListener("crossboard:match", function (e) {
    inMatch = e.detail.on;
    if (inMatch) hold(); else release();
  });
  document.addEventListener("visibilitychange", function () { if (wanted()) hold(); else release(); });
  ["touchend", "click", "keydown"].forEach(function (type) { document.addEventListener(type, hold, true); });
})();
