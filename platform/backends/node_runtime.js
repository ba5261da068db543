// Runs first in quovendral.js. Under Node.js it loads the .wasm beside the script from
// disk (Node's fetch cannot read a plain file path) and writes standard output through
// one buffer straight to file descriptor 1, flushed as the process exits, so that a long
// trace comes out fast and byte for byte. In a browser it does nothing.
if (typeof process === 'object' && process.versions && process.versions.node) {
  (function() {
    var fs = require('fs');
    var path = require('path');
    if (!Module['wasmBinary']) {
      Module['wasmBinary'] = fs.readFileSync(path.join(__dirname, 'quovendral.wasm'));
    }
    if (Module['print']) return;
    var chunks = [];
    var size = 0;
    var flush = function() {
      if (size === 0) return;
      var data = Buffer.from(chunks.join(''), 'utf8');
      chunks = [];
      size = 0;
      for (var offset = 0; offset < data.length;) {
        try {
          offset += fs.writeSync(1, data, offset, data.length - offset);
        } catch (e) {
          // A pipe that Node has made non-blocking is full: try again.
          if (e.code !== 'EAGAIN') throw e;
        }
      }
    };
    Module['print'] = function(line) {
      chunks.push(line, '\n');
      size += line.length + 1;
      if (size >= 1 << 16) flush();
    };
    Module['printErr'] = function(line) {
      flush();
      fs.writeSync(2, line + '\n');
    };
    process.on('exit', flush);
  })();
}
