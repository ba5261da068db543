// The WebAssembly build run by Node.js with the native command line: every trace must
// equal the native program's byte for byte, which shows that the software
// floating-point unit computes the same figures on a 32-bit target.
// QV_WEB_JS names the built quovendral.js, QV_NATIVE the native program.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';

for (const name of ['QV_WEB_JS', 'QV_NATIVE']) {
  if (!process.env[name]) throw new Error(`${name} is not set: run these tests through tools/web-test`);
}

const webScript = process.env.QV_WEB_JS;
const nativeProgram = process.env.QV_NATIVE;

// Every figure once, Flowers a second time (its generator goes on), then Esc.
const kAllFigures = ['Enter', ...Array(9).fill('Right Enter'), 'Enter', 'Esc'].join(' ');

function run(command, args) {
  const result = spawnSync(command, args, { maxBuffer: 1 << 30, timeout: 600_000 });
  if (result.error) throw result.error;
  return { code: result.status, stdout: result.stdout, stderr: result.stderr.toString() };
}

const runWeb = (args) => run(process.execPath, [webScript, ...args]);
const runNative = (args) => run(nativeProgram, args);

// Names the first line where two outputs part, for a readable failure.
function firstDifference(actual, expected) {
  const a = actual.toString('latin1').split('\n');
  const b = expected.toString('latin1').split('\n');
  for (let i = 0; i < Math.max(a.length, b.length); ++i) {
    if (a[i] !== b[i]) {
      return `line ${i + 1}: wasm ${JSON.stringify(a[i])}, native ${JSON.stringify(b[i])}`;
    }
  }
  return 'none';
}

const kSameAsNative = [
  { name: 'every figure, Flowers twice', args: ['--headless', '--keys', kAllFigures, '--trace', '-'] },
  { name: 'Ctrl-Break during the menu', args: ['--headless', '--keys', 'Right CtrlBreak', '--trace', '-'] },
  { name: 'the end of a headless key script', args: ['--headless', '--keys', 'Down Up x', '--trace', '-'] },
  { name: 'help', args: ['--help'] },
  { name: 'a bad key in the script', args: ['--headless', '--keys', 'Right Nope'] },
];

for (const { name, args } of kSameAsNative) {
  test(`same output and exit code as the native program: ${name}`, () => {
    const web = runWeb(args);
    const native = runNative(args);
    assert.equal(web.stderr, native.stderr);
    assert.ok(web.stdout.equals(native.stdout),
              `standard output differs at ${firstDifference(web.stdout, native.stdout)}`);
    assert.equal(web.code, native.code);
  });
}

const kWebOnly = [
  {
    name: 'without a display graphics mode does not open',
    args: ['--keys', 'Enter'],
    code: 1,
    stdout: 'BGI Error: Graphics not initialized (use InitGraph)\n',
    stderr: /^$/,
  },
  {
    name: 'screenshots are refused',
    args: ['--headless', '--screenshot', 'x.png'],
    code: 2,
    stdout: '',
    stderr: /^quovendral: --screenshot is not available in the WebAssembly build\n$/,
  },
  {
    name: 'a trace file is refused',
    args: ['--headless', '--trace', 'trace.txt'],
    code: 2,
    stdout: '',
    stderr: /^quovendral: .*only to standard output \(--trace -\)\n$/,
  },
];

for (const { name, args, code, stdout, stderr } of kWebOnly) {
  test(`under Node.js: ${name}`, () => {
    const web = runWeb(args);
    assert.equal(web.stdout.toString(), stdout);
    assert.match(web.stderr, stderr);
    assert.equal(web.code, code);
  });
}

// The checks the page asks of the program before a run say what the program itself
// says of the same value on its command line, and nothing when it takes the value.
const kChecked = [
  {
    check: 'keys',
    args: (text) => ['--headless', '--keys', text],
    texts: ['Right Enter', 'Esc', 'Rigth Enter', 'Right #999', 'a\nb\u0085', ''],
  },
  {
    check: 'speed',
    args: (text) => ['--headless', '--keys', 'Esc', '--speed', text],
    texts: ['1', '1/4', 'max', '65', 'fast', '0', ''],
  },
  {
    check: 'autoplay',
    args: (text) => ['--headless', '--keys', 'Esc', '--autoplay', text],
    texts: ['5', '0.1', '3600', '0.05', '3601', 'soon', '1/2', ''],
  },
];

test('the exported checks say what the program says of --keys, --speed and --autoplay', async () => {
  const Quovendral = createRequire(import.meta.url)(webScript);
  const module = await Quovendral({ noInitialRun: true });
  const ask = (name, text) => {
    const result = module.ccall(`qv_check_${name}`, 'number', ['string'], [text]);
    if (result === 0) return null;
    const message = module.UTF8ToString(result);
    module._free(result);
    return message;
  };
  for (const { check, args, texts } of kChecked) {
    for (const text of texts) {
      const native = runNative(args(text));
      const said = ask(check, text);
      const what = `${check} ${JSON.stringify(text)}`;
      if (native.code === 2) {
        assert.equal(said === null ? null : `${said}\n`, native.stderr, what);
      } else {
        assert.equal(said, null, what);
      }
    }
  }
});
