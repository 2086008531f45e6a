// The page side of the web backend: the canvas, pictures and text, Web Audio,
// and a read-only view for tests and benchmarks of what the page did and what
// the program reported. Every decision about what to draw or play is made in
// web_backend.cpp; this only carries it out.
//
// The page tells it, on Module: `fontFamily`, the family of the font it loaded
// for the text; `debugName`, the window property the read-only view goes
// under; `logPrefix`, put before every line of the log; `onFirstFrame`,
// called once the first pass is done.

var LibraryWebBackend = {
  $WL__postset: 'WL.decodeEarly();',
  $WL__deps: ['malloc', 'free'],
  $WL: {
    ctx: null,
    pictures: [],   // per picture: {plain, keyed} once decoded
    pending: 0,     // pictures still being decoded
    waiting: null,  // work held back until they are
    texts: null,    // "r,g,b|text" -> rendered text, least recently used first
    audio: null,
    unlocked: false,  // a key was pressed: the browser lets sound play
    active: true,
    sounds: [],
    debug: null,

    log: function(text) { console.log((Module['logPrefix'] || '') + text); },

    // The file's own pixels: no colour management, as the native decoders.
    decode: function(bytes) {
      return createImageBitmap(new Blob([bytes]), {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
    },

    // JPEGs are decoded only by the browser, and only asynchronously: each
    // one starts as soon as the data package is in, while the game is still
    // starting up, and waits under its path until the game loads that file
    // (whose rules and header checks decide whether it is used at all).
    early: {},
    decodeEarly: function() {
      Module['noImageDecoding'] = true;
      Module['noAudioDecoding'] = true;
      Module['preloadPlugins'] = Module['preloadPlugins'] || [];
      Module['preloadPlugins'].push({
        'canHandle': function(name) { return /\.jpe?g$/i.test(name) && typeof createImageBitmap == 'function'; },
        'handle': function(bytes, name, onload, onerror) {
          WL.early[name] = WL.decode(bytes);
          WL.early[name].catch(function() {});  // reported if the game asks for it
          onload(bytes);
        },
      });
    },

    // Exact black becomes see-through in a second copy of the picture, drawn
    // when the game asks for transparency. `image` holds the picture's pixels.
    keep: function(id, plain, image, black) {
      var keyed = null;
      if (black) {
        var p = image.data;
        for (var i = 0; i < p.length; i += 4) {
          if (p[i] === 0 && p[i + 1] === 0 && p[i + 2] === 0) p[i + 3] = 0;
        }
        keyed = WL.canvasOf(image);
      }
      WL.pictures[id] = {plain: plain, keyed: keyed};
    },

    canvasOf: function(image) {
      var canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      canvas.getContext('2d').putImageData(image, 0, 0);
      return canvas;
    },

    // A picture the browser decoded: its pixels are read back to find black.
    keyBlack: function(id, bitmap) {
      var w = bitmap.width, h = bitmap.height;
      var canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      var ctx = canvas.getContext('2d', {willReadFrequently: true});
      ctx.drawImage(bitmap, 0, 0);
      var image = ctx.getImageData(0, 0, w, h);
      var p = image.data, black = false;
      for (var i = 0; i < p.length && !black; i += 4) black = p[i] === 0 && p[i + 1] === 0 && p[i + 2] === 0;
      WL.keep(id, bitmap, image, black);
      _WebPictureDecoded(id, w, h, black ? 0 : 1);
    },

    // 16 px IPAGothic as the native game draws it: one-bit glyphs (no grey
    // edge pixels), made heavier by the native game's own rule (a row at a
    // time through WebEmboldenRow).
    renderText: function(text, r, g, b) {
      var measure = WL.measure;
      var width = Math.ceil(measure.measureText(text).width);
      if (!(width > 0)) return null;
      var w = width + 1, h = WL.textHeight;
      var canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      var ctx = canvas.getContext('2d', {willReadFrequently: true});
      ctx.font = WL.font;
      ctx.textBaseline = 'alphabetic';
      ctx.fillStyle = '#fff';
      ctx.fillText(text, 0, WL.ascent);
      var image = ctx.getImageData(0, 0, w, h);
      var p = image.data;
      var glyph = _malloc(width), heavy = _malloc(w);
      for (var y = 0; y < h; ++y) {
        for (var x = 0; x < width; ++x) HEAPU8[glyph + x] = p[(y * w + x) * 4 + 3] >= 128 ? 1 : 0;
        _WebEmboldenRow(glyph, width, heavy);
        for (var x = 0; x < w; ++x) {
          var at = (y * w + x) * 4;
          p[at] = r;
          p[at + 1] = g;
          p[at + 2] = b;
          p[at + 3] = HEAPU8[heavy + x] ? 255 : 0;
        }
      }
      _free(glyph);
      _free(heavy);
      ctx.putImageData(image, 0, 0);
      return canvas;
    },

    // Sound decoding waits until every picture is decoded: the title needs
    // only pictures, and decoders share the machine's few cores.
    afterPictures: function(work) {
      if (WL.pending === 0) work();
      else WL.waiting.push(work);
    },

    pictureSettled: function() {
      if (--WL.pending > 0) return;
      WL.debug.picturesMs = performance.now();
      var waiting = WL.waiting;
      WL.waiting = [];
      waiting.forEach(function(work) { work(); });
    },

    startCopy: function(sound, copy, loop) {
      var source = WL.audio.createBufferSource();
      source.buffer = sound.buffer;
      source.loop = !!loop;
      source.connect(sound.gain);
      source.onended = function() {
        if (sound.sources[copy] === source) sound.sources[copy] = null;
        source.disconnect();
      };
      sound.sources[copy] = source;
      source.start();
    },

    stopCopy: function(sound, copy) {
      sound.waitingLoop[copy] = false;
      var source = sound.sources[copy];
      if (!source) return;
      sound.sources[copy] = null;
      source.onended = null;
      try { source.stop(); } catch (e) {}
      source.disconnect();
    },

    stopAll: function(sound) {
      for (var c = 0; c < sound.sources.length; ++c) WL.stopCopy(sound, c);
      if (sound.element) {
        sound.element.pause();
        sound.element.currentTime = 0;
        sound.resumeOnActive = false;
      }
    },

    playElement: function(sound) {
      var played = sound.element.play();
      if (played) played.catch(function(e) { WL.log('cannot play ' + sound.path + ': ' + e); });
    },

    // While the page is away the music holds its place, as the game does.
    applyActive: function() {
      WL.sounds.forEach(function(sound) {
        if (!sound || !sound.element) return;
        if (!WL.active && !sound.element.paused) {
          sound.element.pause();
          sound.resumeOnActive = true;
        } else if (WL.active && sound.resumeOnActive) {
          sound.resumeOnActive = false;
          WL.playElement(sound);
        }
      });
      if (!WL.audio || !WL.unlocked) return;
      if (WL.active && WL.audio.state === 'suspended') WL.audio.resume();
      if (!WL.active && WL.audio.state === 'running') WL.audio.suspend();
    },
  },

  web_js_init: function(width, height) {
    WL.texts = new Map();
    WL.waiting = [];
    WL.debug = {passes: 0, soundStarts: 0, lastSound: '', passMs: [], firstFrameMs: -1, view: {},
                startMs: performance.now(), picturesMs: -1};
    // For tests and benchmarks: what the page did, never a way to steer it.
    var readOnly = {
      get passes() { return WL.debug.passes; },
      get soundStarts() { return WL.debug.soundStarts; },
      get lastSound() { return WL.debug.lastSound; },
      get firstFrameMs() { return WL.debug.firstFrameMs; },
      // When the game's start-up began and when its pictures were all decoded.
      get startMs() { return WL.debug.startMs; },
      get picturesMs() { return WL.debug.picturesMs; },
      get active() { return WL.active; },
      get audioState() { return WL.audio ? WL.audio.state : 'none'; },
      get view() { return Object.assign({}, WL.debug.view); },
      passTimes: function() { return WL.debug.passMs.slice(); },
    };
    var name = Module['debugName'];
    if (name && !(name in window)) Object.defineProperty(window, name, {value: Object.freeze(readOnly)});

    var ready = 0;
    var canvas = Module['canvas'] || document.getElementById('canvas');
    if (canvas && canvas.getContext) {
      canvas.width = width;
      canvas.height = height;
      WL.ctx = canvas.getContext('2d', {alpha: false});
    }
    if (WL.ctx) {
      WL.ctx.imageSmoothingEnabled = false;
      ready |= 1;
    }
    // The page loads the font before the program starts.
    var family = Module['fontFamily'];
    WL.font = '16px ' + family;
    if (family && document.fonts && document.fonts.check(WL.font)) {
      WL.measure = document.createElement('canvas').getContext('2d');
      WL.measure.font = WL.font;
      // IPAGothic's ascent at 16 px, rounded up as the native font engine
      // does: the top of a text is y, its baseline y + 15.
      WL.ascent = 15;
      WL.textHeight = 18;
      ready |= 2;
    }
    var AudioContext = window.AudioContext || window.webkitAudioContext;
    if (AudioContext) {
      try {
        WL.audio = new AudioContext();
        ready |= 4;
      } catch (e) {
        WL.log('no Web Audio: ' + e);
      }
    }
    return ready;
  },

  web_js_log: function(text) { WL.log(UTF8ToString(text)); },

  web_js_set_title: function(text) { document.title = UTF8ToString(text); },

  web_js_set_active: function(active) {
    WL.active = !!active;
    WL.applyActive();
  },

  web_js_key_gesture: function() {
    if (WL.unlocked || !WL.audio) return;
    WL.unlocked = true;
    WL.applyActive();
  },

  web_js_picture_decode: function(id, bytes, size, path, fullPath) {
    var name = UTF8ToString(path);
    var full = UTF8ToString(fullPath);
    // The same file, already being decoded since the data package came in.
    var decoding = WL.early[full];
    delete WL.early[full];
    if (!decoding) decoding = WL.decode(HEAPU8.slice(bytes, bytes + size));
    WL.pending++;
    decoding
        .then(function(bitmap) { WL.keyBlack(id, bitmap); })
        .catch(function(e) {
          WL.log(name + ': ' + e);
          _WebPictureDecoded(id, 0, 0, 0);
        })
        .finally(WL.pictureSettled);
  },

  web_js_picture_pixels: function(id, rgba, w, h, black) {
    var image = new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + w * h * 4)), w, h);
    var plain = WL.canvasOf(image);
    WL.keep(id, plain, image, black);
  },

  web_js_pictures_pending: function() { return WL.pending; },

  web_js_clear: function() {
    WL.ctx.fillStyle = '#000';
    WL.ctx.fillRect(0, 0, WL.ctx.canvas.width, WL.ctx.canvas.height);
  },

  web_js_draw: function(id, sx, sy, sw, sh, dx, dy, dw, dh, keyed) {
    var picture = WL.pictures[id];
    if (!picture) return;
    WL.ctx.drawImage(keyed && picture.keyed ? picture.keyed : picture.plain, sx, sy, sw, sh, dx, dy, dw, dh);
  },

  web_js_text: function(x, y, text, r, g, b) {
    var string = UTF8ToString(text);
    var key = r + ',' + g + ',' + b + '|' + string;
    var rendered = WL.texts.get(key);
    if (rendered) {
      WL.texts.delete(key);
    } else {
      try {
        rendered = WL.renderText(string, r, g, b);
      } catch (e) {
        // A text the browser cannot lay out is not drawn; the game goes on.
        WL.log('cannot draw a text: ' + e);
      }
      if (!rendered) return;
      // The HUD's texts change a few times a second at most; 32 covers them.
      if (WL.texts.size >= 32) WL.texts.delete(WL.texts.keys().next().value);
    }
    WL.texts.set(key, rendered);
    WL.ctx.drawImage(rendered, x, y);
  },

  web_js_sound_decode: function(id, bytes, size, copies, stream, path) {
    var name = UTF8ToString(path);
    var copy = HEAPU8.slice(bytes, bytes + size);
    var sound = {
      path: name,
      gain: WL.audio.createGain(),
      buffer: null,   // decoded once, for short sounds
      element: null,  // played from the file as it goes, for long ones
      resumeOnActive: false,
      sources: new Array(copies).fill(null),
      waitingLoop: new Array(copies).fill(false),
    };
    sound.gain.connect(WL.audio.destination);
    WL.sounds[id] = sound;
    if (stream) {
      // One stream however many copies: the game plays one track at a time.
      var type = copy[0] === 0x52 && copy[1] === 0x49 ? 'audio/wav' : 'audio/mpeg';
      var element = new Audio();
      element.preload = 'auto';
      WL.audio.createMediaElementSource(element).connect(sound.gain);
      sound.element = element;
      WL.afterPictures(function() { element.src = URL.createObjectURL(new Blob([copy], {type: type})); });
      return 1;
    }
    WL.afterPictures(function() {
      WL.audio.decodeAudioData(copy.buffer).then(function(buffer) {
        sound.buffer = buffer;
        // A loop asked for while it was decoding starts now; a short effect
        // would only come late, so it was dropped.
        for (var c = 0; c < copies; ++c) {
          if (sound.waitingLoop[c]) {
            sound.waitingLoop[c] = false;
            WL.startCopy(sound, c, true);
          }
        }
      }, function(e) { WL.log('cannot decode ' + name + ': ' + e); });
    });
    return 1;
  },

  web_js_sound_gain: function(id, gain) {
    var sound = WL.sounds[id];
    if (sound) sound.gain.gain.value = gain;
  },

  web_js_sound_start: function(id, copy, loop) {
    var sound = WL.sounds[id];
    if (!sound) return;
    WL.debug.soundStarts++;
    WL.debug.lastSound = sound.path;
    if (sound.element) {
      sound.element.loop = !!loop;
      sound.element.currentTime = 0;
      WL.playElement(sound);
      return;
    }
    WL.stopCopy(sound, copy);
    if (sound.buffer) {
      WL.startCopy(sound, copy, loop);
    } else if (loop) {
      sound.waitingLoop[copy] = true;
    }
  },

  web_js_sound_stop: function(id) {
    if (WL.sounds[id]) WL.stopAll(WL.sounds[id]);
  },

  web_js_stop_all: function() {
    WL.sounds.forEach(function(sound) { if (sound) WL.stopAll(sound); });
  },

  web_js_pass_done: function(ms) {
    var d = WL.debug;
    d.passes++;
    // The latest 1200 passes, enough for a benchmark of 600.
    if (d.passMs.length >= 1200) d.passMs.shift();
    d.passMs.push(ms);
    if (d.firstFrameMs < 0) {
      d.firstFrameMs = performance.now();
      if (Module['onFirstFrame']) Module['onFirstFrame']();
    }
  },

  web_js_report_value: function(name, value) { WL.debug.view[UTF8ToString(name)] = value; },
};

autoAddDeps(LibraryWebBackend, '$WL');
mergeInto(LibraryManager.library, LibraryWebBackend);
