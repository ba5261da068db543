// The page around the program: it turns the options in the address into the program's
// command line (?keys=SCRIPT plays a key script first, ?trace=1 records the trace),
// fits the screen into the window, and says when the program has ended.
//
// For tests, window.quovendral tells what the program is doing: `waitingForKey` is true
// while it waits for a key with every key pressed so far taken, `ended` and `exitCode`
// once it has ended, and `trace` holds the trace lines.
(function() {
  'use strict';

  var kWidth = 1024;
  var kHeight = 768;

  var params = new URLSearchParams(window.location.search);
  var tracing = ['1', 'true', 'yes'].indexOf(params.get('trace') || '') >= 0;
  var args = [];
  if (params.has('keys')) args.push('--keys', params.get('keys'));
  if (tracing) args.push('--trace', '-');

  var canvas = document.getElementById('screen');
  var status = document.getElementById('status');
  var consoleBox = document.getElementById('console');
  var traceLines = [];
  var consoleLines = [];

  // Largest size that fits the window: whole device pixels per screen pixel when the
  // window holds the screen at least once, otherwise scaled down keeping its shape.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var below = document.getElementById('help').offsetHeight + status.offsetHeight + 16;
    var width = document.documentElement.clientWidth;
    var height = Math.max(window.innerHeight - below, 1);
    var scale = Math.min(width * ratio / kWidth, height * ratio / kHeight);
    if (scale >= 1) scale = Math.floor(scale);
    canvas.style.width = kWidth * scale / ratio + 'px';
    canvas.style.height = kHeight * scale / ratio + 'px';
  }

  function say(text) {
    status.textContent = text;
    fit();
  }

  function showConsole() {
    if (consoleLines.length === 0) return;
    consoleBox.textContent = consoleLines.join('\n');
    consoleBox.hidden = false;
  }

  function showTrace() {
    if (!tracing) return;
    var text = traceLines.length ? traceLines.join('\n') + '\n' : '';
    document.getElementById('trace').value = text;
    var link = document.getElementById('trace-download');
    link.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
    document.getElementById('trace-box').hidden = false;
  }

  function restartLink() {
    var link = document.createElement('a');
    link.href = window.location.href;
    link.textContent = 'Reload the page';
    return link;
  }

  function ended(code) {
    var state = window.quovendral;
    state.ended = true;
    state.exitCode = code;
    status.textContent = 'The program has ended (exit code ' + code + '). ';
    status.appendChild(restartLink());
    status.appendChild(document.createTextNode(' to start it again.'));
    fit();
    showConsole();
    showTrace();
  }

  window.quovendral = {
    ended: false,
    exitCode: null,
    trace: traceLines,
    console: consoleLines,
    get waitingForKey() {
      var display = window.Module.display;
      return !!display && display.waitingForKey && display.pendingKeys() === 0;
    },
  };

  window.Module = {
    arguments: args,
    canvas: canvas,
    // Standard output is the trace when tracing, otherwise the console's lines ("^C").
    print: function(line) {
      (tracing ? traceLines : consoleLines).push(line);
    },
    printErr: function(line) {
      consoleLines.push(line);
    },
    onRuntimeInitialized: function() {
      say('');
      canvas.focus();
    },
    onExit: ended,
    onAbort: function(what) {
      window.quovendral.ended = true;
      say('The program stopped with an error: ' + what + '. Reload the page to start it again.');
      showConsole();
    },
  };

  window.addEventListener('resize', fit);
  canvas.addEventListener('pointerdown', function() { canvas.focus(); });
  fit();
})();
