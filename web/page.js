// The page around the program: it turns the options in the address into the program's
// command line (?keys=SCRIPT plays a key script first, ?trace=1 records the trace,
// ?speed=X sets the drawing speed, ?autoplay=SECONDS plays the menu by itself), which the
// program checks before it runs; it fits the screen and its buttons into the window,
// gives touch screens and mice the program's keys, starts and stops autoplay and keeps
// the screen awake while it plays, says what the program is doing (the live region, the
// title and the screen's own description), says when it has ended and runs it again on
// request, each time as a new instance of the program.
//
// For tests, window.quovendral tells what the program is doing: `waitingForKey` is true
// while it waits for a key with every key pressed so far taken, `ended` and `exitCode`
// once it has ended, `trace` holds the trace lines, `runs` counts the runs started,
// `autoplay` is true while autoplay plays and `shown` the screen's size on the page in
// device pixels.
(function() {
  'use strict';

  var kWidth = 1024;
  var kHeight = 768;
  // A touch that moves less than this (CSS pixels) is a tap; farther, a swipe.
  var kSwipeDistance = 24;
  // A start that takes longer than this (milliseconds) is reported, with a Reload button.
  var kStartTimeoutMs = 8000;
  // Room around the screen for its focus ring (CSS pixels).
  var kRing = 3;

  var canvas = document.getElementById('screen');
  var status = document.getElementById('status');
  var consoleBox = document.getElementById('console');
  var speedLabel = document.getElementById('speed');
  var stage = document.getElementById('stage');
  var panel = document.getElementById('panel');
  var activityBox = document.getElementById('activity');
  var state = {
    ended: false,
    exitCode: null,
    trace: [],
    console: [],
    runs: 0,
    autoplay: false,
    get waitingForKey() {
      var display = window.Module && window.Module.display;
      return !!display && display.waitingForKey && display.pendingKeys() === 0;
    },
  };
  window.quovendral = state;

  // --- The address options -------------------------------------------------------

  // The options the program takes from the address: ?NAME=VALUE is its --NAME VALUE, and
  // its export qv_check_NAME says why it would refuse the value.
  var kOptions = ['keys', 'speed', 'autoplay'];

  var params = new URLSearchParams(window.location.search);
  var tracing = ['1', 'true', 'yes'].indexOf(params.get('trace') || '') >= 0;

  // The program's command line for the address.
  function commandLine() {
    var args = [];
    kOptions.forEach(function(name) {
      if (params.has(name)) args.push('--' + name, params.get(name));
    });
    if (tracing) args.push('--trace', '-');
    return args;
  }

  // What the program says of the first address option it would refuse, or null when it
  // takes them all. `module` is the program loaded and not yet run.
  function refusal(module) {
    for (var i = 0; i < kOptions.length; ++i) {
      var name = kOptions[i];
      if (!params.has(name)) continue;
      var said = module.ccall('qv_check_' + name, 'number', ['string'], [params.get(name)]);
      if (said === 0) continue;
      var message = module.UTF8ToString(said);
      module._free(said);
      return 'The program refused ?' + name + '=: ' + message;
    }
    return null;
  }

  var kFractions = {2: 'one half', 4: 'one quarter', 8: 'one eighth', 16: 'one sixteenth',
                    32: 'one thirty-second', 64: 'one sixty-fourth'};

  // A label in words: "speed 2 times", "speed one half", "speed maximum".
  function speedWords(label) {
    if (label === 'max') return 'speed maximum';
    var fraction = /^1\/([0-9]+)×$/.exec(label);
    if (fraction && kFractions[fraction[1]]) return 'speed ' + kFractions[fraction[1]];
    if (fraction) return 'speed one in ' + fraction[1];
    return 'speed ' + label.replace('×', '') + ' times';
  }

  // --- Layout --------------------------------------------------------------------

  // The screen's size in device pixels for `scale` device pixels per screen pixel: a
  // whole number of them per screen pixel from 1 up, below that a whole number of
  // device pixels in the screen's 4:3 shape.
  function snapped(scale) {
    if (scale >= 1) {
      var whole = Math.floor(scale);
      return {width: kWidth * whole, height: kHeight * whole, whole: true};
    }
    var quarter = Math.max(16, Math.floor(scale * kWidth / 4));
    return {width: 4 * quarter, height: 3 * quarter, whole: false};
  }

  // The scale the screen can have with the buttons under it or beside it.
  function room(beside) {
    stage.classList.toggle('beside', beside);
    var ratio = window.devicePixelRatio || 1;
    var width = document.documentElement.clientWidth - 2 * kRing;
    var height = window.innerHeight - 2 * kRing;
    if (beside) {
      width -= panel.offsetWidth + 8;
    } else {
      height -= panel.offsetHeight + 4;
    }
    return Math.max(Math.min(width * ratio / kWidth, height * ratio / kHeight), 1 / 64);
  }

  // Picks the arrangement that shows the screen larger (the buttons under it when both
  // are the same), sizes the screen and puts its left edge on a device pixel.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var under = room(false);
    var beside = room(true);
    var besideIsLarger = snapped(beside).width > snapped(under).width;
    stage.classList.toggle('beside', besideIsLarger);
    var size = snapped(besideIsLarger ? beside : under);
    var cssWidth = size.width / ratio;
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = size.height / ratio + 'px';
    var used = cssWidth + (besideIsLarger ? panel.offsetWidth + 8 : 0);
    var left = (document.documentElement.clientWidth - used) / 2;
    // The stage starts at the top of the page, on a device pixel.
    var ring = Math.ceil(kRing * ratio) / ratio;
    canvas.style.margin = ring + 'px 0 ' + ring + 'px ' +
                          Math.max(ring, Math.round(left * ratio) / ratio) + 'px';
    state.shown = {width: size.width, height: size.height};
    var display = window.Module && window.Module.display;
    if (display) display.showAt(size.whole ? 0 : size.width, size.whole ? 0 : size.height);
  }

  function say(text) {
    status.textContent = text;
    fit();
  }

  // --- What the program does, in words -----------------------------------------------

  var doing = {selected: null, figure: null, drawing: false};

  function spoken(figure) {
    return figure.replace('.', ' ');
  }

  function announce(text) {
    activityBox.textContent = text;
    document.title = text ? text + ' – quovendral' : 'quovendral';
  }

  function describeScreen() {
    var shows = doing.figure === null ? 'the menu' :
                doing.drawing ? spoken(doing.figure) + ', being drawn' :
                spoken(doing.figure) + ', drawn';
    if (doing.selected !== null && doing.selected !== doing.figure && !doing.drawing &&
        !state.ended) {
      shows += ', with ' + spoken(doing.selected) + ' selected';
    }
    canvas.setAttribute('aria-label', "The program's screen: " + shows);
  }

  function showActivity(what, figure) {
    doing.selected = figure;
    if (what === 'drawing') {
      doing.figure = figure;
      doing.drawing = true;
      announce('Drawing ' + spoken(figure) + '…');
    } else if (what === 'drawn') {
      doing.drawing = false;
      announce(spoken(figure) + ' drawn');
    } else {
      doing.drawing = false;
      announce(spoken(figure) + ' selected');
    }
    describeScreen();
  }

  // --- Ending --------------------------------------------------------------------

  function showConsole() {
    if (state.console.length === 0) return;
    consoleBox.textContent = state.console.join('\n');
    consoleBox.hidden = false;
  }

  function showTrace() {
    if (!tracing) return;
    document.getElementById('exit-code').textContent =
        state.exitCode === null ? 'No exit code (stopped by an error).' : 'Exit code ' + state.exitCode + '.';
    var text = state.trace.length ? state.trace.join('\n') + '\n' : '';
    document.getElementById('trace').value = text;
    var link = document.getElementById('trace-download');
    link.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
    document.getElementById('trace-box').hidden = false;
  }

  function runAgainButton() {
    var button = document.createElement('button');
    button.type = 'button';
    button.id = 'run-again';
    button.textContent = 'Run again';
    button.addEventListener('click', start);
    return button;
  }

  // The ending line for an exit code: the reason in words.
  function endingText(code) {
    switch (code) {
      case 0: return 'The program has ended.';
      case 255: return 'The program was stopped with Ctrl-Break.';
      case 1: return 'The program has ended: it could not open graphics mode.';
      case 2: return 'The program has ended: it refused its command line.';
      case 3: return 'The program has ended: it lost its display.';
      default: return 'The program has ended with an error.';
    }
  }

  function finished(text) {
    state.ended = true;
    setAutoplay(false);
    doing.drawing = false;
    announce(briefly(text));
    describeScreen();
    status.textContent = text + ' ';
    var button = runAgainButton();
    status.appendChild(button);
    fit();
    showConsole();
    showTrace();
    button.focus();
  }

  // The announcement for an ending line: its first sentence without the full stop.
  function briefly(text) {
    return text.replace(/[.:].*$/, '');
  }

  // The program refuses an address option: it does not run, and the page says why.
  function refuse(text) {
    state.ended = true;
    window.Module.display.stop();
    announce(briefly(text));
    say(text);
  }

  // --- Running -------------------------------------------------------------------

  function start() {
    var link = document.getElementById('trace-download');
    if (link.href.indexOf('blob:') === 0) URL.revokeObjectURL(link.href);
    document.getElementById('trace-box').hidden = true;
    consoleBox.hidden = true;
    state.ended = false;
    state.exitCode = null;
    state.trace = [];
    state.console = [];
    state.runs++;
    doing = {selected: null, figure: null, drawing: false};
    announce('');
    describeScreen();
    say('Loading…');
    var started = false;
    var speedSeen = false;
    var timer = setTimeout(function() {
      if (!started && !state.ended) notStarted('The program has not started.');
    }, kStartTimeoutMs);
    var module = {
      canvas: canvas,
      // Standard output is the trace when tracing, otherwise the console's lines ("^C").
      print: function(line) {
        (tracing ? state.trace : state.console).push(line);
      },
      printErr: function(line) {
        state.console.push(line);
      },
      // The run's first label is the speed it started with; a later one, a button's.
      showSpeed: function(text) {
        var changed = speedSeen && speedLabel.textContent !== text;
        speedSeen = true;
        speedLabel.textContent = text;
        if (!changed) return;
        // The label without its × is a speed the program takes ("1/4", "2", "max").
        chosenSpeed = text.replace(/×$/, '');
        announce(speedWords(text));
      },
      showActivity: showActivity,
      showAutoplay: function(playing) {
        setAutoplay(playing);
        announce(playing ? 'Autoplay on' : 'Autoplay off');
      },
      // The program is checked before it runs: EXIT_RUNTIME ends its runtime with main.
      noInitialRun: true,
      onRuntimeInitialized: function() {
        started = true;
        clearTimeout(timer);
        var refused = refusal(module);
        if (refused) {
          refuse(refused);
          return;
        }
        say('');
        canvas.focus();
        module.callMain(argumentsWithSpeed());
      },
      onExit: function(code) {
        clearTimeout(timer);
        state.exitCode = code;
        finished(endingText(code));
      },
      onAbort: function(what) {
        clearTimeout(timer);
        finished('The program stopped with an error: ' + what + '.');
      },
    };
    window.Module = module;
    // The factory's promise settles with the run; failures are reported through onAbort.
    window.Quovendral(module).catch(function() {});
  }

  // The speed last chosen with the buttons, as a --speed value; null before any.
  var chosenSpeed = null;

  // The command line, with the speed last chosen with the buttons in place of the
  // address's, so that Run again goes on at the speed last shown.
  function argumentsWithSpeed() {
    var args = commandLine();
    if (chosenSpeed === null) return args;
    var at = args.indexOf('--speed');
    if (at >= 0) args.splice(at, 2);
    args.push('--speed', chosenSpeed);
    return args;
  }

  function reloadButton() {
    var button = document.createElement('button');
    button.type = 'button';
    button.id = 'reload';
    button.textContent = 'Reload';
    button.addEventListener('click', function() { window.location.reload(); });
    return button;
  }

  // The program could not be loaded or has not started: the page says so and offers to
  // load it again.
  function notStarted(text) {
    status.textContent = text + ' ';
    status.appendChild(reloadButton());
    announce(text.replace(/\.$/, ''));
    fit();
  }

  function display() {
    return !state.ended && window.Module ? window.Module.display : null;
  }

  // --- Keys, touch and buttons ---------------------------------------------------

  function pressKey(name) {
    var shown = display();
    if (shown) shown.pressKey(name);
  }

  function setUpKeys() {
    // A mouse press leaves the keyboard focus where it was (on the screen), so that the
    // real keys go on working; Tab still reaches the buttons.
    Array.prototype.forEach.call(document.querySelectorAll('#keys button, #tools button'),
                                 function(button) {
      button.addEventListener('mousedown', function(event) { event.preventDefault(); });
    });
    Array.prototype.forEach.call(document.querySelectorAll('#keys button'), function(button) {
      button.addEventListener('click', function() { pressKey(button.dataset.key); });
    });
    document.getElementById('slower').addEventListener('click', function() {
      var shown = display();
      if (shown) shown.command('slower');
    });
    document.getElementById('faster').addEventListener('click', function() {
      var shown = display();
      if (shown) shown.command('faster');
    });
    document.getElementById('save').addEventListener('click', savePicture);
    autoplayButton.addEventListener('click', function() {
      var shown = display();
      if (shown) shown.command(state.autoplay ? 'autoplay-off' : 'autoplay-on');
    });
  }

  // --- Autoplay and the screen's wake lock ---------------------------------------------

  var autoplayButton = document.getElementById('autoplay');
  var wake = {lock: null, asking: false};

  function setAutoplay(playing) {
    state.autoplay = playing;
    autoplayButton.setAttribute('aria-pressed', String(playing));
    keepAwake();
  }

  // While autoplay plays, the page asks the browser to keep the screen on (where it has
  // the Screen Wake Lock API), and lets go once it stops. The browser drops the lock
  // while the page is hidden; it is asked for again when the page shows again.
  function keepAwake() {
    var wanted = state.autoplay && !state.ended && document.visibilityState === 'visible';
    if (!wanted) {
      if (wake.lock) wake.lock.release().catch(function() {});
      wake.lock = null;
      return;
    }
    if (wake.lock || wake.asking || !navigator.wakeLock) return;
    wake.asking = true;
    navigator.wakeLock.request('screen').then(function(lock) {
      wake.asking = false;
      wake.lock = lock;
      lock.addEventListener('release', function() {
        if (wake.lock === lock) wake.lock = null;
      });
      // Let go at once when autoplay stopped meanwhile.
      keepAwake();
    }, function() {
      wake.asking = false;
    });
  }

  // A tap on the screen is Enter, a swipe the arrow key of its direction. A gesture counts
  // only while exactly one finger is down: one that ever had more fingers (a pinch, a
  // two-finger swipe) presses nothing.
  function setUpTouch() {
    var fingers = {};
    var down = 0;
    var gesture = null;  // {id, x, y, spoilt}
    canvas.addEventListener('pointerdown', function(event) {
      canvas.focus();
      if (event.pointerType === 'mouse') return;
      event.preventDefault();
      fingers[event.pointerId] = true;
      down++;
      if (down === 1) {
        gesture = {id: event.pointerId, x: event.clientX, y: event.clientY, spoilt: false};
      } else if (gesture) {
        gesture.spoilt = true;
      }
    });
    var lift = function(event, cancelled) {
      if (!fingers[event.pointerId]) return;
      delete fingers[event.pointerId];
      down--;
      event.preventDefault();
      var ended = gesture;
      if (down > 0 || !ended) return;
      gesture = null;
      if (cancelled || ended.spoilt || ended.id !== event.pointerId) return;
      var dx = event.clientX - ended.x;
      var dy = event.clientY - ended.y;
      if (Math.max(Math.abs(dx), Math.abs(dy)) < kSwipeDistance) {
        pressKey('Enter');
      } else if (Math.abs(dx) >= Math.abs(dy)) {
        pressKey(dx > 0 ? 'Right' : 'Left');
      } else {
        pressKey(dy > 0 ? 'Down' : 'Up');
      }
    };
    canvas.addEventListener('pointerup', function(event) { lift(event, false); });
    canvas.addEventListener('pointercancel', function(event) { lift(event, true); });
  }

  // The Fullscreen API on the screen and its buttons; on a phone, held sideways where the
  // browser lets the page lock the orientation. The browser's own ways out work too.
  function setUpFullscreen() {
    var button = document.getElementById('fullscreen');
    if (!document.fullscreenEnabled || !stage.requestFullscreen) return;
    button.hidden = false;
    button.addEventListener('click', function() {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(function() {});
        return;
      }
      stage.requestFullscreen().then(function() {
        var coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
        if (coarse && screen.orientation && screen.orientation.lock) {
          screen.orientation.lock('landscape').catch(function() {});
        }
      }).catch(function() {});
    });
    document.addEventListener('fullscreenchange', function() {
      var full = document.fullscreenElement === stage;
      button.textContent = full ? 'Leave fullscreen' : 'Fullscreen';
      fit();
      if (!state.ended) canvas.focus();
    });
  }

  // The picture's name says what it shows: quovendral-rose.png for a figure drawn or
  // drawing (lower case, without the dot: quovendral-line1.png), else quovendral-menu.png.
  function pictureName() {
    var shows = doing.figure === null ? 'menu' : doing.figure.toLowerCase().replace(/\./g, '');
    return 'quovendral-' + shows + '.png';
  }

  // The whole screen at its own size, however large it is shown.
  function fullScreenCanvas() {
    var image = window.Module && window.Module.display && window.Module.display.image;
    if (!image) return canvas;
    var full = document.createElement('canvas');
    full.width = image.width;
    full.height = image.height;
    full.getContext('2d').putImageData(image, 0, 0);
    return full;
  }

  function savePicture() {
    var name = pictureName();
    fullScreenCanvas().toBlob(function(blob) {
      if (!blob) return;
      var link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
    }, 'image/png');
  }

  // --- Start-up ------------------------------------------------------------------

  window.addEventListener('resize', fit);
  document.addEventListener('visibilitychange', keepAwake);
  setUpKeys();
  setUpTouch();
  setUpFullscreen();
  if ('serviceWorker' in navigator) {
    // The worker's own file always from the network, so that a new build is found.
    navigator.serviceWorker.register('service-worker.js', {updateViaCache: 'none'})
        .catch(function() {});
  }
  fit();
  var script = document.createElement('script');
  script.src = 'quovendral.js';
  script.onload = start;
  script.onerror = function() { notStarted('The program could not be loaded.'); };
  document.body.appendChild(script);
})();
