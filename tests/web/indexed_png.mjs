// Reads the 8-bit indexed PNGs that the native program writes as screenshots: the
// palette and one index per pixel. Only what those files use is supported.
import { inflateSync } from 'node:zlib';

const kSignature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function chunks(data) {
  const found = [];
  for (let at = kSignature.length; at < data.length;) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    found.push({ type, body: data.subarray(at + 8, at + 8 + length) });
    at += 12 + length;
  }
  return found;
}

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the per-row filters (one byte per pixel, so the left neighbour is 1 back).
function unfilter(raw, width, height) {
  const pixels = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const row = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    for (let x = 0; x < width; ++x) {
      const left = x > 0 ? pixels[y * width + x - 1] : 0;
      const up = y > 0 ? pixels[(y - 1) * width + x] : 0;
      const upLeft = x > 0 && y > 0 ? pixels[(y - 1) * width + x - 1] : 0;
      const predictors = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)];
      if (filter > 4) throw new Error(`unknown PNG filter ${filter}`);
      pixels[y * width + x] = (row[x] + predictors[filter]) & 0xff;
    }
  }
  return pixels;
}

// Returns { width, height, palette: [[r, g, b], ...], indices: Uint8Array }.
export function readIndexedPng(data) {
  if (!data.subarray(0, 8).equals(kSignature)) throw new Error('not a PNG file');
  const parts = chunks(data);
  const header = parts.find((c) => c.type === 'IHDR').body;
  const width = header.readUInt32BE(0);
  const height = header.readUInt32BE(4);
  if (header[8] !== 8 || header[9] !== 3 || header[12] !== 0) {
    throw new Error('only 8-bit indexed, non-interlaced PNGs are read here');
  }
  const plte = parts.find((c) => c.type === 'PLTE').body;
  const palette = [];
  for (let i = 0; i + 2 < plte.length; i += 3) palette.push([plte[i], plte[i + 1], plte[i + 2]]);
  const compressed = Buffer.concat(parts.filter((c) => c.type === 'IDAT').map((c) => c.body));
  return { width, height, palette, indices: unfilter(inflateSync(compressed), width, height) };
}
