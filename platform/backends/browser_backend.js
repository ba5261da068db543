// The page side of the browser back end, linked into quovendral.js as a JavaScript
// library: it draws on the page's canvas, hands key presses to the program's key table
// (key_codes.h) for the codes a DOS keyboard reader returns, keeps them in a queue until
// the program takes them, and lets the program sleep (through Asyncify) until a key
// arrives or a paced frame is due.
//
// The page finds this state as Module.display: `waitingForKey` is true while the program
// waits in ReadKey with every key taken, `pendingKeys()` counts the keys not yet taken,
// `keyWaits` counts the waits for a key so far, `pressKey(name)` presses one of the
// on-screen keys (`Left`, `Right`, `Up`, `Down`, `Enter`, `Esc`), `command(name)` sends
// `slower`, `faster`, `autoplay-on` or `autoplay-off`, `showAt(width, height)` sets the canvas's size in device pixels
// (0, 0: the screen's own size; smaller: the screen area-averaged into it), `image`
// is the whole screen as last shown and `shrink(image, width, height)` is a screen-sized
// ImageData area-averaged to width x height. The page's Module.showSpeed(text) shows the drawing
// speed, Module.showActivity(what, figure) hears what the program does ('selected',
// 'drawing' or 'drawn', and the figure's name), Module.showAutoplay(playing) whether
// autoplay plays.
//
// The keys are the program's only while the canvas has the focus, and only those it
// reads and the browser has no use for (page_takes in key_codes.h); every other key is
// the browser's.

mergeInto(LibraryManager.library, {
  $QvDisplay__deps: ['$Asyncify', '$callUserCallback'],
  $QvDisplay__postset: 'QvDisplay.listen();',
  $QvDisplay: {
    canvas: null,
    context: null,
    image: null,
    shownWidth: 0,      // the canvas's size when smaller than the screen, else 0
    shownHeight: 0,
    shownImage: null,   // the area-averaged screen, when the canvas is smaller
    scaler: null,       // {source, shown, part}: the scaler's buffers in the program's memory
    queue: [],          // packed events, oldest first
    waitingForKey: false,
    keyWaits: 0,
    wake: null,         // ends the current wait for a key early

    keyNumbers: null,   // the program's numbers of its keys, by their names

    // The on-screen keys: the keys of the same names.
    namedKeys: {
      'Left': 'ArrowLeft', 'Right': 'ArrowRight', 'Up': 'ArrowUp', 'Down': 'ArrowDown',
      'Enter': 'Enter', 'Esc': 'Escape',
    },

    // The number the program gives the key it calls `name` (0 for a key it knows only by
    // its character), learnt from the program once it runs.
    keyNumber: function(name) {
      if (!QvDisplay.keyNumbers) {
        QvDisplay.keyNumbers = {};
        for (var i = 1, text; (text = _qv_page_key_name(i)) !== 0; ++i) {
          QvDisplay.keyNumbers[UTF8ToString(text)] = i;
        }
      }
      return QvDisplay.keyNumbers.hasOwnProperty(name) ? QvDisplay.keyNumbers[name] : 0;
    },

    // The key pressed, as the program names its keys: the special keys by what they do
    // (the keypad's with Num Lock off too), the letters, digits and Space by their place.
    keyOf: function(event) {
      if (event.code === 'Pause' || event.key === 'Cancel') return QvDisplay.keyNumber('Pause');
      if (event.key.length > 1 && QvDisplay.keyNumber(event.key)) return QvDisplay.keyNumber(event.key);
      return /^(Key[A-Z]|Digit[0-9]|Space)$/.test(event.code || '') ? QvDisplay.keyNumber(event.code) : 0;
    },

    // The packed event a key press gives, or -1 when the program leaves it to the
    // browser. AltGr selects characters only: it is neither Ctrl nor Alt.
    translate: function(event) {
      var altGr = !!(event.getModifierState && event.getModifierState('AltGraph'));
      var character = event.key.length === 1 ? event.key.charCodeAt(0) : 0;
      return _qv_page_key(QvDisplay.keyOf(event), event.shiftKey, event.ctrlKey && !altGr,
                          event.altKey && !altGr, event.metaKey, character);
    },

    keydown: function(event) {
      if (ABORT) {
        // Ended without the runtime's exit (a runtime error): the keys are the browser's.
        QvDisplay.stop();
        return;
      }
      // The program's table decides, once it runs; before, every key is the browser's.
      if (!runtimeInitialized) return;
      var packed = QvDisplay.translate(event);
      if (packed < 0) return;
      event.preventDefault();
      QvDisplay.push(packed);
    },

    push: function(packed) {
      if (ABORT) return;
      QvDisplay.queue.push(packed);
      if (QvDisplay.wake) QvDisplay.wake();
    },

    pressKey: function(name) {
      if (!QvDisplay.namedKeys.hasOwnProperty(name)) throw new Error('no on-screen key ' + name);
      QvDisplay.push(_qv_page_key(QvDisplay.keyNumber(QvDisplay.namedKeys[name]), 0, 0, 0, 0, 0));
    },

    // Page commands that are not keys: the program never reads them with ReadKey.
    command: function(name) {
      var text = _malloc(lengthBytesUTF8(name) + 1);
      stringToUTF8(name, text, lengthBytesUTF8(name) + 1);
      var packed = _qv_page_command(text);
      _free(text);
      if (packed < 0) throw new Error('no command ' + name);
      QvDisplay.push(packed);
    },

    // Takes the screen's keys from the moment the page has loaded, before graphics mode
    // opens.
    listen: function() {
      if (typeof window === 'undefined' || typeof document === 'undefined') return;
      QvDisplay.canvas = Module['canvas'] || document.getElementById('screen');
      if (QvDisplay.canvas) QvDisplay.canvas.addEventListener('keydown', QvDisplay.keydown);
      Module['display'] = QvDisplay;
      addOnExit(QvDisplay.stop);
    },

    // Gives the keyboard back to the browser once the program has ended.
    stop: function() {
      if (QvDisplay.canvas) QvDisplay.canvas.removeEventListener('keydown', QvDisplay.keydown);
      QvDisplay.waitingForKey = false;
      QvDisplay.queue.length = 0;
    },

    // The canvas's size in device pixels: the screen's own (0, 0) or smaller.
    showAt: function(width, height) {
      QvDisplay.shownWidth = width;
      QvDisplay.shownHeight = height;
      QvDisplay.draw();
    },

    // Puts the screen on the canvas, where `area` ({x, y, w, h} of the screen; all of it
    // when not given) changed: as it is, or area-averaged into a smaller canvas.
    draw: function(area) {
      var image = QvDisplay.image;
      if (!image) return;
      var canvas = QvDisplay.canvas;
      var shrunk = QvDisplay.shownWidth > 0 && QvDisplay.shownWidth < image.width;
      var width = shrunk ? QvDisplay.shownWidth : image.width;
      var height = shrunk ? QvDisplay.shownHeight : image.height;
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        area = null;
      }
      if (!area) area = {x: 0, y: 0, w: image.width, h: image.height};
      if (!shrunk) {
        QvDisplay.context.putImageData(image, 0, 0, area.x, area.y, area.w, area.h);
        return;
      }
      var shown = QvDisplay.shownImage;
      if (!shown || shown.width !== width || shown.height !== height) {
        shown = QvDisplay.shownImage = QvDisplay.context.createImageData(width, height);
        area = {x: 0, y: 0, w: image.width, h: image.height};
      }
      var part = QvDisplay.scale(image, width, height, area);
      var scaled = QvDisplay.scaler;
      var from = scaled.shown + (part.y * width) * 4;
      shown.data.set(HEAPU8.subarray(from, from + part.h * width * 4), part.y * width * 4);
      QvDisplay.context.putImageData(shown, 0, 0, part.x, part.y, part.w, part.h);
    },

    // The whole of `image` (an ImageData of the screen's size) area-averaged to width x
    // height by the program's scaler, as RGBA bytes of its own (buffers of its own too,
    // so that the canvas's are left alone).
    shrink: function(image, width, height) {
      var source = _malloc(image.data.length);
      var shown = _malloc(width * height * 4);
      var part = _malloc(16);
      HEAPU8.set(image.data, source);
      _qv_page_scale(source, image.width, image.height, shown, width, height,
                     0, 0, image.width, image.height, part);
      var pixels = new Uint8ClampedArray(HEAPU8.subarray(shown, shown + width * height * 4));
      _free(part);
      _free(shown);
      _free(source);
      return pixels;
    },

    // Area-averages the whole-screen picture `image` (an ImageData) to width x height by
    // the program's scaler where `area` of it shows, into the scaler's `shown` buffer;
    // returns that part of the shown picture as {x, y, w, h}. The buffers are taken once
    // and kept; `source` follows the image.
    scale: function(image, width, height, area) {
      var scaler = QvDisplay.scaler;
      if (!scaler) {
        var bytes = image.width * image.height * 4;
        scaler = QvDisplay.scaler = {source: _malloc(bytes), shown: _malloc(bytes), part: _malloc(16)};
      }
      var rowBytes = image.width * 4;
      HEAPU8.set(image.data.subarray(area.y * rowBytes, (area.y + area.h) * rowBytes),
                 scaler.source + area.y * rowBytes);
      _qv_page_scale(scaler.source, image.width, image.height, scaler.shown, width, height,
                     area.x, area.y, area.w, area.h, scaler.part);
      var part = HEAP32.subarray(scaler.part >> 2, (scaler.part >> 2) + 4);
      return {x: part[0], y: part[1], w: part[2], h: part[3]};
    },

    pendingKeys: function() { return QvDisplay.queue.length; },

    // Sleeps for `ms` milliseconds (a negative `ms`: only until the browser has had its
    // turn); with `forKey`, a key pressed meanwhile ends the sleep early. Keys and timers
    // resume the program through callUserCallback, which lets the program's exit end the
    // run cleanly.
    sleep: function(ms, forKey) {
      return Asyncify.handleSleep(function(wakeUp) {
        var done = false;
        var timer = null;
        var resume = function() {
          if (done) return;
          done = true;
          QvDisplay.wake = null;
          if (timer !== null) clearTimeout(timer);
          callUserCallback(wakeUp);
        };
        if (ms < 0) {
          // A message comes back at once, unlike a timer, which the browser delays.
          var channel = new MessageChannel();
          channel.port1.onmessage = resume;
          channel.port2.postMessage(0);
        } else {
          if (forKey) QvDisplay.wake = resume;
          timer = setTimeout(resume, ms);
        }
      });
    },
  },

  qv_page_open__deps: ['$QvDisplay'],
  qv_page_open: function(width, height) {
    if (!Module['display']) return 0;
    var canvas = QvDisplay.canvas;
    if (!canvas || !canvas.getContext) return 0;
    var context = canvas.getContext('2d', {alpha: false});
    if (!context) return 0;
    QvDisplay.context = context;
    QvDisplay.image = context.createImageData(width, height);
    if (canvas.focus) canvas.focus();
    return 1;
  },

  qv_page_show__deps: ['$QvDisplay'],
  qv_page_show: function(pixels, x, y, w, h) {
    var image = QvDisplay.image;
    if (!image) return;
    var rowBytes = image.width * 4;
    image.data.set(HEAPU8.subarray(pixels + y * rowBytes, pixels + (y + h) * rowBytes), y * rowBytes);
    QvDisplay.draw({x: x, y: y, w: w, h: h});
  },

  qv_page_take_event__deps: ['$QvDisplay'],
  qv_page_take_event: function() {
    if (QvDisplay.queue.length === 0) return -1;
    QvDisplay.waitingForKey = false;
    return QvDisplay.queue.shift();
  },

  qv_page_yield__deps: ['$QvDisplay'],
  qv_page_yield: function() {
    return QvDisplay.sleep(-1, false);
  },

  qv_page_wait__deps: ['$QvDisplay'],
  qv_page_wait: function(timeout_ms, for_key) {
    // Asyncify calls this again when the program resumes; only the first call sleeps.
    if (for_key && Asyncify.state === Asyncify.State.Normal) {
      QvDisplay.waitingForKey = true;
      QvDisplay.keyWaits++;
    }
    return QvDisplay.sleep(timeout_ms, !!for_key);
  },

  qv_page_show_activity__deps: ['$QvDisplay'],
  qv_page_show_activity: function(activity, figure) {
    // The order of Activity in platform/activity.h.
    var kinds = ['selected', 'drawing', 'drawn'];
    if (Module['showActivity']) Module['showActivity'](kinds[activity], UTF8ToString(figure));
  },

  qv_page_show_autoplay__deps: ['$QvDisplay'],
  qv_page_show_autoplay: function(playing) {
    if (Module['showAutoplay']) Module['showAutoplay'](!!playing);
  },

  qv_page_show_speed__deps: ['$QvDisplay'],
  qv_page_show_speed: function(text) {
    if (Module['showSpeed']) Module['showSpeed'](UTF8ToString(text));
  },
});
