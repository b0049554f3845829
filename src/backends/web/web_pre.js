// The page's side of the browser back end: the forms' elements, their events, canvases,
// bitmaps, timers, sounds and the store in local storage. C++ calls the functions of
// web_library.js, which use this object; the page's events go back through
// Module._varnok_event and wake the suspended loop.
var VK = {
  els: {},        // element of each control, form and timer by id
  next: 1,
  bitmaps: {},    // canvas of each loaded bitmap by id
  timers: {},
  wake: null,     // resumes the suspended loop
  waitTimer: 0,
  zTop: 10,
  audio: null,
  sounds: {},     // decoded sounds by their bytes' address
  playing: null,
  soundSerial: 0,
  storeKey: 'varnok-puzzle.registry',
  storeChanged: false,  // another page, or a loaded file, wrote the store

  doWake: function () {
    var wake = VK.wake;
    if (!wake) return;
    VK.wake = null;
    clearTimeout(VK.waitTimer);
    wake();
  },
  post: function (kind, target, a, b, c, d) {
    Module._varnok_event(kind, target, a | 0, b | 0, c | 0, d | 0);
    VK.doWake();
  },
  shift: function (e) {
    return (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0) |
      ((e.buttons & 1) ? 8 : 0) | ((e.buttons & 2) ? 16 : 0) | ((e.buttons & 4) ? 32 : 0);
  },
  // The Windows virtual-key code of a key event: letters and digits as their capitals.
  vk: function (e) {
    var code = e.code || '';
    if (/^Key[A-Z]$/.test(code)) return code.charCodeAt(3);
    if (/^Digit[0-9]$/.test(code)) return code.charCodeAt(5);
    var named = { Escape: 27, Enter: 13, NumpadEnter: 13, Space: 32, Tab: 9, Backspace: 8,
      ShiftLeft: 16, ShiftRight: 16, ControlLeft: 17, ControlRight: 17, AltLeft: 18,
      AltRight: 18, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40 };
    if (named[code]) return named[code];
    if (e.key && e.key.length === 1) return e.key.toUpperCase().charCodeAt(0);
    return e.keyCode || 0;
  },
  dpr: function () { return window.devicePixelRatio || 1; },
  colour: function (c) {
    if (c === 0x8000000F) return '#f0f0f0';
    if (c === 0x80000008) return '#000000';
    var r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
    return 'rgb(' + r + ',' + g + ',' + b + ')';
  },
  cssFont: function (family, height, weight) {
    var stretch = family === 'MS Sans Serif' ? 'semi-condensed ' : '';
    return (weight >= 600 ? 'bold ' : '') + stretch + height + 'px "DejaVu Sans", Verdana, Arial, sans-serif';
  },
  measure: function (font, text) {
    if (!VK.measureContext) VK.measureContext = document.createElement('canvas').getContext('2d');
    VK.measureContext.font = font;
    return Math.ceil(VK.measureContext.measureText(text).width);
  },
  // The point of a mouse event in the element's own CSS pixels.
  at: function (e, el) {
    var r = el.getBoundingClientRect();
    return [Math.floor(e.clientX - r.left), Math.floor(e.clientY - r.top)];
  },
  // A canvas sized to its control at the device pixel ratio.
  fitCanvas: function (canvas, w, h) {
    var dpr = VK.dpr();
    var dw = Math.max(1, Math.round(w * dpr)), dh = Math.max(1, Math.round(h * dpr));
    if (canvas.width !== dw || canvas.height !== dh) { canvas.width = dw; canvas.height = dh; }
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
  },
  // Device pixels of a rectangle in CSS pixels: edges rounded, so neighbours meet exactly.
  device: function (l, t, w, h) {
    var dpr = VK.dpr();
    var x0 = Math.round(l * dpr), y0 = Math.round(t * dpr);
    return [x0, y0, Math.round((l + w) * dpr) - x0, Math.round((t + h) * dpr) - y0];
  },
  // A canvas whose contents the browser dropped (its context lost, then restored) is
  // blank: its control paints it again whole.
  repaintWhenRestored: function (canvas, id) {
    canvas.addEventListener('contextrestored', function () { VK.post(14, id); });
  },
  ensureAudio: function () {
    if (VK.audio) { if (VK.audio.state === 'suspended') VK.audio.resume(); return; }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (Context) VK.audio = new Context();
  },
  raise: function (el) { el.style.zIndex = ++VK.zTop; },
};

// Browsers start sound only after the user's first gesture on the page.
['keydown', 'mousedown', 'touchstart'].forEach(function (type) {
  window.addEventListener(type, VK.ensureAudio, true);
});

window.addEventListener('keydown', function (e) {
  if (e.ctrlKey || e.metaKey || /^F[0-9]+$/.test(e.key)) return;  // the browser's own keys
  var vk = VK.vk(e);
  if (vk === 13 || vk === 27) e.preventDefault();
  if (e.repeat) return;
  VK.post(1, 0, vk, VK.shift(e));
});
window.addEventListener('keyup', function (e) {
  if (e.ctrlKey || e.metaKey || /^F[0-9]+$/.test(e.key)) return;
  VK.post(2, 0, VK.vk(e), VK.shift(e));
});
window.addEventListener('resize', function () { VK.post(13, 0); });
// Another page of this site wrote the store: the program merges it in after the event.
window.addEventListener('storage', function (e) {
  if (e.key !== VK.storeKey && e.key !== null) return;
  VK.storeChanged = true;
  VK.post(12, 0);
});

// Where the page opens: the saver, or #game, #settings.
VK.firstChoice = function () {
  var hash = location.hash;
  return hash === '#game' ? 2 : hash === '#settings' ? 3 : 1;
};
