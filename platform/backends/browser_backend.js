// The page side of the browser back end, linked into quovendral.js as a JavaScript
// library: it draws on the page's canvas, turns key presses into the codes a DOS
// keyboard reader returns, keeps them in a queue until the program takes them, and
// lets the program sleep (through Asyncify) until a key arrives or a paced frame is due.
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
// reads; every other key is the browser's.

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

    // The event kinds in the bits above the two code bytes (keys: 0), as
    // browser_backend.cpp unpacks them.
    BREAK: 1,
    SLOWER: 2,
    FASTER: 3,
    AUTOPLAY_ON: 4,
    AUTOPLAY_OFF: 5,

    // The on-screen keys: the same codes as the real keys.
    namedKeys: {
      'Left': 75 << 8, 'Right': 77 << 8, 'Up': 72 << 8, 'Down': 80 << 8,
      'Enter': 13, 'Esc': 27,
    },

    // Keys without a character code: the scan code alone and with Ctrl. The keypad with
    // Num Lock off reports the same key names, so it gives the same codes.
    cursorKeys: {
      'Home': [71, 119], 'ArrowUp': [72, 72], 'PageUp': [73, 132],
      'ArrowLeft': [75, 115], 'ArrowRight': [77, 116], 'End': [79, 117],
      'ArrowDown': [80, 80], 'PageDown': [81, 118], 'Insert': [82, 82], 'Delete': [83, 83],
    },
    // Scan codes of the letter keys A..Z, by their place on the keyboard (for Alt).
    letterScanCodes: [0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25,
                      0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1f, 0x14, 0x16, 0x2f,
                      0x11, 0x2d, 0x15, 0x2c],

    character: function(code) { return code; },
    extended: function(scan) { return scan << 8; },

    // Keys whose character code is a control code.
    controlKey: function(event, ctrl) {
      switch (event.key) {
        case 'Enter': return QvDisplay.character(ctrl ? 10 : 13);
        case 'Escape': return QvDisplay.character(27);
        case 'Backspace': return QvDisplay.character(ctrl ? 127 : 8);
        case 'Tab': return event.shiftKey ? QvDisplay.extended(15) : QvDisplay.character(9);
      }
      return null;
    },

    cursorKey: function(event, ctrl) {
      var entry = QvDisplay.cursorKeys[event.key];
      return entry ? QvDisplay.extended(ctrl ? entry[1] : entry[0]) : null;
    },

    // F1..F10 are 59..68; Shift, Ctrl and Alt move them to 84, 94 and 104 onwards.
    // F11 and F12 stay with the browser (full screen, developer tools).
    functionKey: function(event, ctrl, alt) {
      var match = /^F([0-9]+)$/.exec(event.key);
      if (!match || Number(match[1]) < 1 || Number(match[1]) > 10) return null;
      var base = alt ? 104 : ctrl ? 94 : event.shiftKey ? 84 : 59;
      return QvDisplay.extended(base + Number(match[1]) - 1);
    },

    // Ctrl with a letter of the layout gives 1..26; Alt with a letter gives 0 and the
    // scan code of the letter's place on the keyboard.
    letterKey: function(event, ctrl, alt) {
      if (alt) {
        var place = /^Key([A-Z])$/.exec(event.code || '');
        return place ? QvDisplay.extended(QvDisplay.letterScanCodes[place[1].charCodeAt(0) - 65]) : null;
      }
      if (!ctrl || event.key.length !== 1) return null;
      var letter = event.key.toUpperCase().charCodeAt(0);
      return letter >= 65 && letter <= 90 ? QvDisplay.character(letter - 64) : null;
    },

    // Only ASCII characters have the same code here as on the original keyboard.
    printable: function(event, ctrl, alt) {
      if (ctrl || alt || event.key.length !== 1) return null;
      var code = event.key.charCodeAt(0);
      return code >= 32 && code < 127 ? QvDisplay.character(code) : null;
    },

    isBreak: function(event) {
      return event.ctrlKey && (event.code === 'Pause' || event.key === 'Pause' || event.key === 'Cancel');
    },

    // The packed event a key press gives, or null when the program does not take it
    // (it is then left to the browser). AltGr selects characters only.
    translate: function(event) {
      if (QvDisplay.isBreak(event)) return QvDisplay.BREAK << 16;
      var altGr = !!(event.getModifierState && event.getModifierState('AltGraph'));
      var ctrl = event.ctrlKey && !altGr;
      var alt = event.altKey && !altGr;
      var steps = [QvDisplay.controlKey, QvDisplay.cursorKey, QvDisplay.functionKey,
                   QvDisplay.letterKey, QvDisplay.printable];
      for (var i = 0; i < steps.length; ++i) {
        var packed = steps[i](event, ctrl, alt);
        if (packed !== null) return packed;
      }
      return null;
    },

    // The keys the program reads and the page takes: the arrows, Enter, Esc, Backspace,
    // Space and the printable characters, F1 to F10 but F5, none of them with Alt or Ctrl
    // (but Ctrl+Enter and Ctrl+Backspace, which have codes of their own), and Ctrl+Pause.
    // The browser keeps Tab, Home, End, the page keys, F5 (reload) and every shortcut.
    takes: function(event) {
      if (QvDisplay.isBreak(event)) return true;
      var altGr = !!(event.getModifierState && event.getModifierState('AltGraph'));
      if (event.metaKey || (event.altKey && !altGr)) return false;
      var ctrl = event.ctrlKey && !altGr;
      if (event.key === 'Enter' || event.key === 'Backspace') return true;
      if (ctrl) return false;
      if (/^(Arrow(Up|Down|Left|Right)|Escape)$/.test(event.key)) return true;
      if (/^F([1-46-9]|10)$/.test(event.key)) return true;
      return event.key.length === 1;
    },

    keydown: function(event) {
      if (ABORT) {
        // Ended without the runtime's exit (a runtime error): the keys are the browser's.
        QvDisplay.stop();
        return;
      }
      if (!QvDisplay.takes(event)) return;
      var packed = QvDisplay.translate(event);
      if (packed === null) return;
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
      QvDisplay.push(QvDisplay.namedKeys[name]);
    },

    // Page commands that are not keys: the program never reads them with ReadKey.
    command: function(name) {
      var kinds = {'slower': QvDisplay.SLOWER, 'faster': QvDisplay.FASTER,
                   'autoplay-on': QvDisplay.AUTOPLAY_ON, 'autoplay-off': QvDisplay.AUTOPLAY_OFF};
      if (!kinds.hasOwnProperty(name)) throw new Error('no command ' + name);
      QvDisplay.push(kinds[name] << 16);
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
