// The functions the C++ side of the browser back end calls (see web_pre.js for VK).
mergeInto(LibraryManager.library, {
  vk_wait: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      VK.wake = wakeUp;
      if (ms >= 0) VK.waitTimer = setTimeout(VK.doWake, ms);
    });
  },

  vk_page_width: function () { return document.documentElement.clientWidth; },
  vk_page_height: function () { return document.documentElement.clientHeight; },

  vk_create: function (kind, parent) {
    var id = VK.next++;
    if (kind < 0) return id;  // a timer: a number only
    var el, inner;
    var swallow = function (e) { e.stopPropagation(); };
    if (kind === 0) {
      el = document.createElement('div');
      el.className = 'vk-form';
      el.style.display = 'none';
      var title = document.createElement('div');
      title.className = 'vk-title';
      var text = document.createElement('span');
      var close = document.createElement('button');
      close.className = 'vk-close';
      close.textContent = '\u00d7';
      close.tabIndex = -1;
      close.addEventListener('click', function () { VK.post(8, id); });
      title.appendChild(text);
      title.appendChild(close);
      inner = document.createElement('div');
      inner.className = 'vk-client';
      var bg = document.createElement('canvas');
      bg.className = 'vk-bg';
      inner.appendChild(bg);
      el.appendChild(title);
      el.appendChild(inner);
      el.vkInner = inner;  // the client area: the controls' coordinates start below the title bar
      el.vkTitle = text;
      el.vkTitleBar = title;
      el.vkClose = close;
      el.vkCanvas = bg;
      VK.repaintWhenRestored(bg, id);
      var mouse = function (kind) {
        return function (e) {
          var p = VK.at(e, inner);
          VK.post(kind, id, e.button === 2 ? 1 : e.button === 1 ? 2 : 0, VK.shift(e), p[0], p[1]);
        };
      };
      inner.addEventListener('mousedown', mouse(3));
      inner.addEventListener('mouseup', mouse(4));
      inner.addEventListener('mousemove', mouse(5));
      inner.addEventListener('contextmenu', function (e) { e.preventDefault(); });
      document.body.appendChild(el);
    } else {
      var parentEl = VK.els[parent];
      var container = parentEl.vkInner || parentEl;
      if (kind === 2) {
        el = document.createElement('button');
        el.addEventListener('click', function () { VK.post(6, id); });
      } else if (kind === 3) {
        el = document.createElement('input');
        el.type = 'text';
        el.spellcheck = false;
        el.addEventListener('input', function () { VK.post(7, id); });
      } else if (kind === 4) {
        el = document.createElement('label');
        el.className = 'vk-check';
        var box = document.createElement('input');
        box.type = 'checkbox';
        var span = document.createElement('span');
        el.appendChild(box);
        el.appendChild(span);
        el.vkBox = box;
        el.vkText = span;
        box.addEventListener('change', function () { VK.post(7, id, box.checked ? 1 : 0); });
      } else if (kind === 5) {
        // The frame and caption are a fieldset filling the group; the buttons sit beside it,
        // placed from the group's corner (inside a fieldset they would start below the legend).
        el = document.createElement('div');
        el.className = 'vk-radios';
        var frame = document.createElement('fieldset');
        var legend = document.createElement('legend');
        frame.appendChild(legend);
        el.appendChild(frame);
        el.vkText = legend;
        el.vkItems = [];
      } else if (kind === 6) {
        el = document.createElement('input');
        el.type = 'range';
        el.step = 1;
        el.addEventListener('input', function () { VK.post(7, id, parseInt(el.value, 10)); });
      } else if (kind === 9 || kind === 10) {
        el = document.createElement('canvas');
        VK.repaintWhenRestored(el, id);
        if (kind === 10) {
          el.className = 'vk-grid';
          el.addEventListener('mousedown', function (e) {
            var p = VK.at(e, el);
            VK.post(3, id, e.button === 2 ? 1 : e.button === 1 ? 2 : 0, VK.shift(e), p[0] - 1, p[1] - 1);
          });
        }
      } else {
        el = document.createElement('div');
        el.className = kind === 7 ? 'vk-panel' : 'vk-text';
      }
      // Over a control the form's own mouse events do not come (a control without events
      // of its own takes the mouse silently).
      el.addEventListener('mousedown', swallow);
      el.addEventListener('mouseup', swallow);
      el.addEventListener('mousemove', swallow);
      el.classList.add('vk-control');
      container.appendChild(el);
    }
    el.vkKind = kind;
    VK.els[id] = el;
    return id;
  },

  vk_destroy: function (id) {
    var el = VK.els[id];
    if (!el) return;
    if (el.vkOverlay) el.vkOverlay.remove();
    el.remove();
    delete VK.els[id];
  },

  vk_bounds: function (id, l, t, w, h) {
    var el = VK.els[id];
    if (el.vkKind === 0) {
      var inner = el.childNodes[1];
      inner.style.width = w + 'px';
      inner.style.height = h + 'px';
      el.vkLeft = l; el.vkTop = t;
      if (!el.vkCentre) { el.style.left = l + 'px'; el.style.top = t + 'px'; }
      return;
    }
    el.style.left = l + 'px';
    el.style.top = t + 'px';
    el.style.width = w + 'px';
    el.style.height = h + 'px';
    if (el.vkKind === 9 || el.vkKind === 10) VK.fitCanvas(el, w, h);
  },

  vk_caption: function (id, text) {
    var el = VK.els[id];
    var s = UTF8ToString(text).replace(/\r/g, '\n');
    if (el.vkKind === 0) el.vkTitle.textContent = s;
    else if (el.vkText) el.vkText.textContent = s;
    else if (el.vkKind === 3 || el.vkKind === 6) return;
    else el.textContent = s;
  },

  vk_font: function (id, family, height, weight, colour) {
    var el = VK.els[id];
    el.style.font = VK.cssFont(UTF8ToString(family), height, weight);
    el.style.lineHeight = height + 'px';
    el.style.color = VK.colour(colour >>> 0);
  },

  vk_text_width: function (family, height, weight, text) {
    return VK.measure(VK.cssFont(UTF8ToString(family), height, weight), UTF8ToString(text));
  },

  vk_visible: function (id, visible) {
    var el = VK.els[id];
    if (el.vkKind !== 0) el.style.visibility = visible ? '' : 'hidden';
  },
  vk_enabled: function (id, enabled) {
    var el = VK.els[id];
    var input = el.vkBox || el;
    if ('disabled' in input) input.disabled = !enabled;
    if (el.vkItems) el.vkItems.forEach(function (r) { r.disabled = !enabled; });
    el.classList.toggle('vk-disabled', !enabled);
  },
  vk_cursor: function (id, none) {
    var el = VK.els[id];
    (el.vkKind === 0 ? el.childNodes[1] : el).style.cursor = none ? 'none' : '';
  },
  vk_focus: function (id) {
    var el = VK.els[id];
    var target = el.vkBox || (el.vkItems && el.vkItems.find(function (r) { return r.checked; })) || el;
    if (target.focus) target.focus();
  },
  vk_align: function (id, align) {
    var el = VK.els[id];
    el.style.textAlign = align === 1 ? 'center' : align === 2 ? 'right' : 'left';
    if (el.vkKind === 4) el.classList.toggle('vk-left', align === 0);
  },
  vk_layout_centre: function (id, centre) {
    var el = VK.els[id];
    el.style.display = centre ? 'flex' : '';
    el.style.alignItems = centre ? 'center' : '';
  },

  vk_edit_set: function (id, text, maxLength) {
    var el = VK.els[id];
    var s = UTF8ToString(text);
    if (el.value !== s) el.value = s;
    if (maxLength > 0) el.maxLength = maxLength; else el.removeAttribute('maxlength');
  },
  vk_edit_get__deps: ['malloc'],
  vk_edit_get: function (id) {
    var s = VK.els[id].value;
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
  },
  vk_check_set: function (id, checked) { VK.els[id].vkBox.checked = !!checked; },
  vk_range_set: function (id, min, max, position) {
    var el = VK.els[id];
    el.min = min; el.max = max; el.value = position;
  },
  vk_radio_clear: function (id) {
    var el = VK.els[id];
    el.vkItems.forEach(function (r) { r.parentNode.remove(); });
    el.vkItems = [];
  },
  vk_radio_item: function (id, text, l, t, w, h) {
    var el = VK.els[id];
    var index = el.vkItems.length;
    var label = document.createElement('label');
    label.className = 'vk-radio';
    label.style.left = l + 'px'; label.style.top = t + 'px';
    label.style.width = w + 'px'; label.style.height = h + 'px';
    var radio = document.createElement('input');
    radio.type = 'radio';
    radio.name = 'vk-radio-' + id;
    radio.addEventListener('change', function () { if (radio.checked) VK.post(7, id, index); });
    var span = document.createElement('span');
    span.textContent = UTF8ToString(text);
    label.appendChild(radio);
    label.appendChild(span);
    el.appendChild(label);
    el.vkItems.push(radio);
  },
  vk_radio_index: function (id, index) {
    VK.els[id].vkItems.forEach(function (r, i) { r.checked = i === index; });
  },
  vk_default_button: function (id, isDefault) {
    VK.els[id].classList.toggle('vk-default', !!isDefault);
  },
  vk_bevel: function (id, bevel) {
    VK.els[id].style.borderStyle = bevel === 0 ? 'none' : bevel === 1 ? 'inset' : 'outset';
  },

  vk_form_style: function (id, frameless, systemMenu) {
    var el = VK.els[id];
    el.classList.toggle('vk-frameless', !!frameless);
    el.vkTitleBar.style.display = frameless ? 'none' : '';
    el.vkClose.style.visibility = systemMenu ? '' : 'hidden';
  },
  vk_form_colour: function (id, colour) {
    VK.els[id].childNodes[1].style.background = VK.colour(colour >>> 0);
  },
  vk_form_show: function (id, modal, centre) {
    var el = VK.els[id];
    if (modal && !el.vkOverlay) {
      var overlay = document.createElement('div');
      overlay.className = 'vk-overlay';
      VK.raise(overlay);
      document.body.appendChild(overlay);
      el.vkOverlay = overlay;
    }
    el.style.display = '';
    VK.raise(el);
    el.vkCentre = !!centre;
    if (centre) {
      el.style.left = Math.max(0, Math.floor((document.documentElement.clientWidth - el.offsetWidth) / 2)) + 'px';
      el.style.top = Math.max(0, Math.floor((document.documentElement.clientHeight - el.offsetHeight) / 2)) + 'px';
    } else {
      el.style.left = el.vkLeft + 'px';
      el.style.top = el.vkTop + 'px';
    }
  },
  vk_form_hide: function (id) {
    var el = VK.els[id];
    if (!el) return;
    el.style.display = 'none';
    if (el.vkOverlay) { el.vkOverlay.remove(); el.vkOverlay = null; }
  },

  // Painting: a canvas is prepared once a paint, then filled, framed and drawn on in the
  // control's CSS pixels, cut off at `clip`.
  vk_paint_begin: function (id, w, h, cl, ct, cw, ch) {
    var el = VK.els[id];
    var canvas = el.vkCanvas || el;
    VK.fitCanvas(canvas, w, h);
    var ctx = canvas.getContext('2d', { alpha: false });
    ctx.save();
    ctx.imageSmoothingEnabled = false;
    var d = VK.device(cl, ct, cw, ch);
    ctx.beginPath();
    ctx.rect(d[0], d[1], d[2], d[3]);
    ctx.clip();
    VK.ctx = ctx;
  },
  vk_paint_end: function () { if (VK.ctx) VK.ctx.restore(); VK.ctx = null; },
  vk_fill: function (l, t, w, h, colour) {
    var d = VK.device(l, t, w, h);
    VK.ctx.fillStyle = VK.colour(colour >>> 0);
    VK.ctx.fillRect(d[0], d[1], d[2], d[3]);
  },
  vk_draw: function (bitmap, x, y, w, h, pl, pt, pw, ph) {
    var source = VK.bitmaps[bitmap];
    if (!source) return;
    var whole = VK.device(x, y, w, h), d = VK.device(pl, pt, pw, ph);
    if (!d[2] || !d[3]) return;
    // When the page first drew a picture, ms after its navigation began (for bench/web.sh).
    if (VK.firstPicture === undefined) VK.firstPicture = performance.now();
    // Whole multiples stay sharp; any other scale is smoothed.
    var scale = whole[2] / source.width;
    VK.ctx.imageSmoothingEnabled = !(scale >= 1 && scale % 1 === 0 && whole[3] / source.height === scale);
    // The part's device pixels at the same place and scale as in the whole picture's.
    var kx = source.width / whole[2], ky = source.height / whole[3];
    VK.ctx.drawImage(source, (d[0] - whole[0]) * kx, (d[1] - whole[1]) * ky, d[2] * kx, d[3] * ky,
                     d[0], d[1], d[2], d[3]);
  },
  vk_bitmap: function (pixels, w, h) {
    var canvas = document.createElement('canvas');
    canvas.width = w; canvas.height = h;
    var image = new ImageData(new Uint8ClampedArray(HEAPU8.subarray(pixels, pixels + w * h * 4)), w, h);
    canvas.getContext('2d').putImageData(image, 0, 0);
    var id = VK.next++;
    VK.bitmaps[id] = canvas;
    return id;
  },

  vk_timer_set: function (id, ms) {
    if (VK.timers[id]) clearInterval(VK.timers[id]);
    delete VK.timers[id];
    if (ms > 0) VK.timers[id] = setInterval(function () { VK.post(9, id); }, ms);
  },

  vk_message_box: function (title, text) {
    var id = VK.next++;
    var box = document.createElement('div');
    box.className = 'vk-form vk-message';
    var bar = document.createElement('div');
    bar.className = 'vk-title';
    bar.textContent = UTF8ToString(title);
    var body = document.createElement('div');
    body.className = 'vk-message-text';
    body.textContent = UTF8ToString(text).replace(/\r/g, '\n');
    var ok = document.createElement('button');
    ok.textContent = 'OK';
    ok.addEventListener('click', function () { VK.post(10, id); });
    box.appendChild(bar); box.appendChild(body); box.appendChild(ok);
    var overlay = document.createElement('div');
    overlay.className = 'vk-overlay';
    VK.raise(overlay);
    document.body.appendChild(overlay);
    document.body.appendChild(box);
    VK.raise(box);
    box.style.left = Math.max(0, Math.floor((document.documentElement.clientWidth - box.offsetWidth) / 2)) + 'px';
    box.style.top = Math.max(0, Math.floor((document.documentElement.clientHeight - box.offsetHeight) / 2)) + 'px';
    box.vkOverlay = overlay;
    VK.els[id] = box;
    ok.focus();
    return id;
  },

  vk_busy: function (busy) { document.body.style.cursor = busy ? 'wait' : ''; },
  vk_title: function (text) { document.title = UTF8ToString(text); },
  vk_start_view: function (show) {
    document.getElementById('start').style.display = show ? '' : 'none';
    if (show) { var first = document.querySelector('#start button'); if (first) first.focus(); }
  },

  vk_sound_play: function (bytes, length) {
    var audio = VK.audio;  // made by the user's first gesture (web_pre.js)
    if (!audio) return 0;
    var serial = ++VK.soundSerial;
    var start = function (buffer) {
      if (serial !== VK.soundSerial) return;  // a newer sound came meanwhile
      if (VK.playing) { try { VK.playing.stop(); } catch (e) {} }
      var source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start();
      VK.playing = source;
    };
    if (VK.sounds[bytes]) { start(VK.sounds[bytes]); return 1; }
    var copy = HEAPU8.slice(bytes, bytes + length).buffer;
    audio.decodeAudioData(copy).then(function (buffer) { VK.sounds[bytes] = buffer; start(buffer); },
                                     function () {});
    return 1;
  },
  vk_sound_stop: function () {
    ++VK.soundSerial;
    if (VK.playing) { try { VK.playing.stop(); } catch (e) {} VK.playing = null; }
  },
  vk_sound_available: function () { return (window.AudioContext || window.webkitAudioContext) ? 1 : 0; },

  // The store: the registry file's text in local storage, one character a byte.
  vk_store_get__deps: ['malloc'],
  vk_store_get: function (length) {
    var text = null;
    try { text = localStorage.getItem(VK.storeKey); } catch (e) {}
    if (text === null) { HEAP32[length >> 2] = -1; return 0; }
    var p = _malloc(text.length + 1);
    for (var i = 0; i < text.length; ++i) HEAPU8[p + i] = text.charCodeAt(i) & 255;
    HEAP32[length >> 2] = text.length;
    return p;
  },
  vk_store_set: function (bytes, length) {
    var text = '';
    for (var i = 0; i < length; i += 8192)
      text += String.fromCharCode.apply(null, HEAPU8.subarray(bytes + i, bytes + Math.min(length, i + 8192)));
    try { localStorage.setItem(VK.storeKey, text); } catch (e) { return 0; }
    return 1;
  },
  // The bytes of a .reg file the user loaded, once: malloc'd, or null and -1.
  vk_loaded_store_get__deps: ['malloc'],
  vk_loaded_store_get: function (length) {
    var bytes = VK.loadedStore;
    VK.loadedStore = null;
    if (!bytes) { HEAP32[length >> 2] = -1; return 0; }
    var p = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, p);
    HEAP32[length >> 2] = bytes.length;
    return p;
  },
  vk_store_changed: function () { var changed = VK.storeChanged; VK.storeChanged = false; return changed ? 1 : 0; },
  vk_czech_page: function () {
    var langs = navigator.languages || [navigator.language || ''];
    return /^(cs|sk)\b/i.test(langs[0] || '') ? 1 : 0;
  },
});
