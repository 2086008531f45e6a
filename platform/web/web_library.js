// The page side of the web backend: the canvas, pictures and text, Web Audio,
// and a read-only view of the game for tests and benchmarks. Every decision
// about what to draw or play is made in web_backend.cpp; this only carries it out.

var LibrarySorakakeWeb = {
  $SK__postset: 'SK.decodeEarly();',
  $SK__deps: ['malloc', 'free'],
  $SK: {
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

    log: function(text) { console.log('Sorakake: ' + text); },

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
          SK.early[name] = SK.decode(bytes);
          SK.early[name].catch(function() {});  // reported if the game asks for it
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
        keyed = SK.canvasOf(image);
      }
      SK.pictures[id] = {plain: plain, keyed: keyed};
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
      SK.keep(id, bitmap, image, black);
      _WebPictureDecoded(id, w, h, black ? 0 : 1);
    },

    // 16 px IPAGothic as the native game draws it: one-bit glyphs (no grey
    // edge pixels), made heavier by the native game's own rule (a row at a
    // time through WebEmboldenRow).
    renderText: function(text, r, g, b) {
      var measure = SK.measure;
      var width = Math.ceil(measure.measureText(text).width);
      if (!(width > 0)) return null;
      var w = width + 1, h = SK.textHeight;
      var canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      var ctx = canvas.getContext('2d', {willReadFrequently: true});
      ctx.font = SK.font;
      ctx.textBaseline = 'alphabetic';
      ctx.fillStyle = '#fff';
      ctx.fillText(text, 0, SK.ascent);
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
      if (SK.pending === 0) work();
      else SK.waiting.push(work);
    },

    pictureSettled: function() {
      if (--SK.pending > 0) return;
      SK.debug.picturesMs = performance.now();
      var waiting = SK.waiting;
      SK.waiting = [];
      waiting.forEach(function(work) { work(); });
    },

    startCopy: function(sound, copy, loop) {
      var source = SK.audio.createBufferSource();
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
      for (var c = 0; c < sound.sources.length; ++c) SK.stopCopy(sound, c);
      if (sound.element) {
        sound.element.pause();
        sound.element.currentTime = 0;
        sound.resumeOnActive = false;
      }
    },

    playElement: function(sound) {
      var played = sound.element.play();
      if (played) played.catch(function(e) { SK.log('cannot play ' + sound.path + ': ' + e); });
    },

    // While the page is away the music holds its place, as the game does.
    applyActive: function() {
      SK.sounds.forEach(function(sound) {
        if (!sound || !sound.element) return;
        if (!SK.active && !sound.element.paused) {
          sound.element.pause();
          sound.resumeOnActive = true;
        } else if (SK.active && sound.resumeOnActive) {
          sound.resumeOnActive = false;
          SK.playElement(sound);
        }
      });
      if (!SK.audio || !SK.unlocked) return;
      if (SK.active && SK.audio.state === 'suspended') SK.audio.resume();
      if (!SK.active && SK.audio.state === 'running') SK.audio.suspend();
    },
  },

  web_js_init: function(width, height) {
    SK.texts = new Map();
    SK.waiting = [];
    SK.debug = {passes: 0, soundStarts: 0, lastSound: '', passMs: [], firstFrameMs: -1, view: {},
                startMs: performance.now(), picturesMs: -1};
    // For tests and benchmarks: what the page did, never a way to steer it.
    var readOnly = {
      get passes() { return SK.debug.passes; },
      get soundStarts() { return SK.debug.soundStarts; },
      get lastSound() { return SK.debug.lastSound; },
      get firstFrameMs() { return SK.debug.firstFrameMs; },
      // When the game's start-up began and when its pictures were all decoded.
      get startMs() { return SK.debug.startMs; },
      get picturesMs() { return SK.debug.picturesMs; },
      get active() { return SK.active; },
      get audioState() { return SK.audio ? SK.audio.state : 'none'; },
      get view() { return Object.assign({}, SK.debug.view); },
      passTimes: function() { return SK.debug.passMs.slice(); },
    };
    if (!('sorakakeDebug' in window)) Object.defineProperty(window, 'sorakakeDebug', {value: Object.freeze(readOnly)});

    var ready = 0;
    var canvas = Module['canvas'] || document.getElementById('canvas');
    if (canvas && canvas.getContext) {
      canvas.width = width;
      canvas.height = height;
      SK.ctx = canvas.getContext('2d', {alpha: false});
    }
    if (SK.ctx) {
      SK.ctx.imageSmoothingEnabled = false;
      ready |= 1;
    }
    // The page loads the font before the game starts.
    SK.font = '16px SorakakeGothic';
    if (document.fonts && document.fonts.check(SK.font)) {
      SK.measure = document.createElement('canvas').getContext('2d');
      SK.measure.font = SK.font;
      // IPAGothic's ascent at 16 px, rounded up as the native font engine
      // does: the top of a text is y, its baseline y + 15.
      SK.ascent = 15;
      SK.textHeight = 18;
      ready |= 2;
    }
    var AudioContext = window.AudioContext || window.webkitAudioContext;
    if (AudioContext) {
      try {
        SK.audio = new AudioContext();
        ready |= 4;
      } catch (e) {
        SK.log('no Web Audio: ' + e);
      }
    }
    return ready;
  },

  web_js_log: function(text) { SK.log(UTF8ToString(text)); },

  web_js_set_title: function(text) { document.title = UTF8ToString(text); },

  web_js_set_active: function(active) {
    SK.active = !!active;
    SK.applyActive();
  },

  web_js_key_gesture: function() {
    if (SK.unlocked || !SK.audio) return;
    SK.unlocked = true;
    SK.applyActive();
  },

  web_js_picture_decode: function(id, bytes, size, path, fullPath) {
    var name = UTF8ToString(path);
    var full = UTF8ToString(fullPath);
    // The same file, already being decoded since the data package came in.
    var decoding = SK.early[full];
    delete SK.early[full];
    if (!decoding) decoding = SK.decode(HEAPU8.slice(bytes, bytes + size));
    SK.pending++;
    decoding
        .then(function(bitmap) { SK.keyBlack(id, bitmap); })
        .catch(function(e) {
          SK.log(name + ': ' + e);
          _WebPictureDecoded(id, 0, 0, 0);
        })
        .finally(SK.pictureSettled);
  },

  web_js_picture_pixels: function(id, rgba, w, h, black) {
    var image = new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + w * h * 4)), w, h);
    var plain = SK.canvasOf(image);
    SK.keep(id, plain, image, black);
  },

  web_js_pictures_pending: function() { return SK.pending; },

  web_js_clear: function() {
    SK.ctx.fillStyle = '#000';
    SK.ctx.fillRect(0, 0, SK.ctx.canvas.width, SK.ctx.canvas.height);
  },

  web_js_draw: function(id, sx, sy, sw, sh, dx, dy, dw, dh, keyed) {
    var picture = SK.pictures[id];
    if (!picture) return;
    SK.ctx.drawImage(keyed && picture.keyed ? picture.keyed : picture.plain, sx, sy, sw, sh, dx, dy, dw, dh);
  },

  web_js_text: function(x, y, text, r, g, b) {
    var string = UTF8ToString(text);
    var key = r + ',' + g + ',' + b + '|' + string;
    var rendered = SK.texts.get(key);
    if (rendered) {
      SK.texts.delete(key);
    } else {
      try {
        rendered = SK.renderText(string, r, g, b);
      } catch (e) {
        // A text the browser cannot lay out is not drawn; the game goes on.
        SK.log('cannot draw a text: ' + e);
      }
      if (!rendered) return;
      // The HUD's texts change a few times a second at most; 32 covers them.
      if (SK.texts.size >= 32) SK.texts.delete(SK.texts.keys().next().value);
    }
    SK.texts.set(key, rendered);
    SK.ctx.drawImage(rendered, x, y);
  },

  web_js_sound_decode: function(id, bytes, size, copies, stream, path) {
    var name = UTF8ToString(path);
    var copy = HEAPU8.slice(bytes, bytes + size);
    var sound = {
      path: name,
      gain: SK.audio.createGain(),
      buffer: null,   // decoded once, for short sounds
      element: null,  // played from the file as it goes, for long ones
      resumeOnActive: false,
      sources: new Array(copies).fill(null),
      waitingLoop: new Array(copies).fill(false),
    };
    sound.gain.connect(SK.audio.destination);
    SK.sounds[id] = sound;
    if (stream) {
      // One stream however many copies: the game plays one track at a time.
      var type = copy[0] === 0x52 && copy[1] === 0x49 ? 'audio/wav' : 'audio/mpeg';
      var element = new Audio();
      element.preload = 'auto';
      SK.audio.createMediaElementSource(element).connect(sound.gain);
      sound.element = element;
      SK.afterPictures(function() { element.src = URL.createObjectURL(new Blob([copy], {type: type})); });
      return 1;
    }
    SK.afterPictures(function() {
      SK.audio.decodeAudioData(copy.buffer).then(function(buffer) {
        sound.buffer = buffer;
        // A loop asked for while it was decoding starts now; a short effect
        // would only come late, so it was dropped.
        for (var c = 0; c < copies; ++c) {
          if (sound.waitingLoop[c]) {
            sound.waitingLoop[c] = false;
            SK.startCopy(sound, c, true);
          }
        }
      }, function(e) { SK.log('cannot decode ' + name + ': ' + e); });
    });
    return 1;
  },

  web_js_sound_gain: function(id, gain) {
    var sound = SK.sounds[id];
    if (sound) sound.gain.gain.value = gain;
  },

  web_js_sound_start: function(id, copy, loop) {
    var sound = SK.sounds[id];
    if (!sound) return;
    SK.debug.soundStarts++;
    SK.debug.lastSound = sound.path;
    if (sound.element) {
      sound.element.loop = !!loop;
      sound.element.currentTime = 0;
      SK.playElement(sound);
      return;
    }
    SK.stopCopy(sound, copy);
    if (sound.buffer) {
      SK.startCopy(sound, copy, loop);
    } else if (loop) {
      sound.waitingLoop[copy] = true;
    }
  },

  web_js_sound_stop: function(id) {
    if (SK.sounds[id]) SK.stopAll(SK.sounds[id]);
  },

  web_js_stop_all: function() {
    SK.sounds.forEach(function(sound) { if (sound) SK.stopAll(sound); });
  },

  web_js_pass_done: function(ms, scene, stage, x, y, cameraX, cameraY, timeLeft, lives) {
    var d = SK.debug;
    d.passes++;
    // The latest 1200 passes, enough for a benchmark of 600.
    if (d.passMs.length >= 1200) d.passMs.shift();
    d.passMs.push(ms);
    d.view = {scene: scene, stage: stage, x: x, y: y, cameraX: cameraX, cameraY: cameraY,
              timeLeft: timeLeft, lives: lives};
    if (d.firstFrameMs < 0) {
      d.firstFrameMs = performance.now();
      if (Module['onFirstFrame']) Module['onFirstFrame']();
    }
  },
};

autoAddDeps(LibrarySorakakeWeb, '$SK');
mergeInto(LibraryManager.library, LibrarySorakakeWeb);
