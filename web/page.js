// The page around the program: it checks the options in the address and turns them
// into the program's command line (?keys=SCRIPT plays a key script first, ?trace=1
// records the trace, ?speed=X sets the drawing speed), fits the screen into the window,
// gives touch screens and mice the program's keys, says when the program has ended and
// runs it again on request, each time as a new instance of the program.
//
// For tests, window.quovendral tells what the program is doing: `waitingForKey` is true
// while it waits for a key with every key pressed so far taken, `ended` and `exitCode`
// once it has ended, `trace` holds the trace lines, `runs` counts the runs started and
// `commandLine(search)` is the program's command line for an address's options.
(function() {
  'use strict';

  var kWidth = 1024;
  var kHeight = 768;
  // A touch that moves less than this (CSS pixels) is a tap; farther, a swipe.
  var kSwipeDistance = 24;

  var canvas = document.getElementById('screen');
  var status = document.getElementById('status');
  var consoleBox = document.getElementById('console');
  var speedLabel = document.getElementById('speed');
  var state = {
    ended: false,
    exitCode: null,
    trace: [],
    console: [],
    runs: 0,
    get waitingForKey() {
      var display = window.Module && window.Module.display;
      return !!display && display.waitingForKey && display.pendingKeys() === 0;
    },
  };
  window.quovendral = state;

  // --- The address options -------------------------------------------------------

  var kKeyNames = ['Enter', 'Esc', 'Up', 'Down', 'Left', 'Right', 'Space', 'Tab', 'Backspace',
                   'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'CtrlBreak'];

  function isByte(digits) {
    return /^[0-9]+$/.test(digits) && Number(digits) <= 255;
  }

  // The key script's words as the program reads them: a name, one printable character,
  // #N or #0:N with N from 0 to 255.
  function isKey(word) {
    if (kKeyNames.indexOf(word) >= 0) return true;
    if (word.length === 1) return word > ' ' && word < '\x7f';
    if (word.indexOf('#0:') === 0) return isByte(word.slice(3));
    return word.charAt(0) === '#' && isByte(word.slice(1));
  }

  // A positive number (0.25, 4, 1e1, +2) up to a million, or max.
  function isSpeed(text) {
    if (text === 'max') return true;
    if (!/^\+?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$/.test(text)) return false;
    var value = Number(text);
    return value > 0 && value <= 1e6;
  }

  // The program's command line for the address, or { error } in the page's words.
  function commandLine(params) {
    var args = [];
    if (params.has('keys')) {
      var words = params.get('keys').split(' ').filter(function(word) { return word !== ''; });
      for (var i = 0; i < words.length; ++i) {
        if (!isKey(words[i])) {
          return {error: "Unknown key '" + words[i] + "' in ?keys=; known keys: " +
                         kKeyNames.join(', ') + ', a single character, #N for character code ' +
                         'N (0 to 255), #0:N for an extended key.'};
        }
      }
      args.push('--keys', params.get('keys'));
    }
    if (params.has('speed')) {
      var speed = params.get('speed');
      if (!isSpeed(speed)) {
        return {error: "Unknown speed '" + speed + "' in ?speed=; it takes a positive number " +
                       '(1 is the pace of a 1993 PC, 0.25 four times slower, 4 four times ' +
                       'faster) or max.'};
      }
      args.push('--speed', speed);
    }
    if (tracing) args.push('--trace', '-');
    return {args: args};
  }

  var params = new URLSearchParams(window.location.search);
  var tracing = ['1', 'true', 'yes'].indexOf(params.get('trace') || '') >= 0;
  var command = commandLine(params);
  state.commandLine = function(search) { return commandLine(new URLSearchParams(search)); };

  function speedText(speed) {
    // As the program labels it once it runs: 1/4× for a quarter, 2× for double.
    if (speed === 'max') return 'max';
    var factor = Number(speed);
    var inverse = 1 / factor;
    if (factor < 1 && inverse === Math.round(inverse)) return '1/' + inverse + '×';
    return Number(factor.toPrecision(6)) + '×';
  }

  // --- Layout --------------------------------------------------------------------

  // Largest size that fits the window above the keys and the status line: whole device
  // pixels per screen pixel when the window holds the screen at least once, otherwise
  // scaled down keeping its shape.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var below = document.getElementById('keys').offsetHeight + status.offsetHeight + 24;
    var width = document.documentElement.clientWidth;
    var height = Math.max(window.innerHeight - below, kHeight / 8);
    var scale = Math.min(width * ratio / kWidth, height * ratio / kHeight);
    if (scale >= 1) scale = Math.floor(scale);
    canvas.style.width = kWidth * scale / ratio + 'px';
    canvas.style.height = kHeight * scale / ratio + 'px';
  }

  function say(text) {
    status.textContent = text;
    fit();
  }

  // --- Ending --------------------------------------------------------------------

  function showConsole() {
    if (state.console.length === 0) return;
    consoleBox.textContent = state.console.join('\n');
    consoleBox.hidden = false;
  }

  function showTrace() {
    if (!tracing) return;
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

  function finished(text) {
    state.ended = true;
    status.textContent = text + ' ';
    var button = runAgainButton();
    status.appendChild(button);
    fit();
    showConsole();
    showTrace();
    button.focus();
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
    say('Loading…');
    var module = {
      arguments: command.args.slice(),
      canvas: canvas,
      // Standard output is the trace when tracing, otherwise the console's lines ("^C").
      print: function(line) {
        (tracing ? state.trace : state.console).push(line);
      },
      printErr: function(line) {
        state.console.push(line);
      },
      showSpeed: function(text) {
        speedLabel.textContent = text;
      },
      onRuntimeInitialized: function() {
        say('');
        canvas.focus();
      },
      onExit: function(code) {
        state.exitCode = code;
        finished('The program has ended (exit code ' + code + ').');
      },
      onAbort: function(what) {
        finished('The program stopped with an error: ' + what + '.');
      },
    };
    window.Module = module;
    // The factory's promise settles with the run; failures are reported through onAbort.
    window.Quovendral(module).catch(function() {});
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
  }

  // A tap on the screen is Enter, a swipe the arrow key of its direction.
  function setUpTouch() {
    var starts = {};
    canvas.addEventListener('pointerdown', function(event) {
      canvas.focus();
      if (event.pointerType === 'mouse') return;
      starts[event.pointerId] = {x: event.clientX, y: event.clientY};
      event.preventDefault();
    });
    canvas.addEventListener('pointercancel', function(event) {
      delete starts[event.pointerId];
    });
    canvas.addEventListener('pointerup', function(event) {
      var from = starts[event.pointerId];
      if (!from) return;
      delete starts[event.pointerId];
      event.preventDefault();
      var dx = event.clientX - from.x;
      var dy = event.clientY - from.y;
      if (Math.max(Math.abs(dx), Math.abs(dy)) < kSwipeDistance) {
        pressKey('Enter');
      } else if (Math.abs(dx) >= Math.abs(dy)) {
        pressKey(dx > 0 ? 'Right' : 'Left');
      } else {
        pressKey(dy > 0 ? 'Down' : 'Up');
      }
    });
  }

  function savePicture() {
    canvas.toBlob(function(blob) {
      if (!blob) return;
      var link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = 'quovendral.png';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
    }, 'image/png');
  }

  // --- Start-up ------------------------------------------------------------------

  window.addEventListener('resize', fit);
  setUpKeys();
  setUpTouch();
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('service-worker.js').catch(function() {});
  }
  fit();
  if (command.error) {
    state.ended = true;
    say(command.error);
    return;
  }
  speedLabel.textContent = speedText(params.get('speed') || '1');
  var script = document.createElement('script');
  script.src = 'quovendral.js';
  script.onload = start;
  script.onerror = function() { say('The program could not be loaded.'); };
  document.body.appendChild(script);
})();
