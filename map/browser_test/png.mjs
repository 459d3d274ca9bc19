// Reads PNG images (8 bits a channel, grey, RGB or RGBA, palette, not interlaced) into RGBA
// pixels, enough for screenshots and the page's saved pictures.
import {inflateSync} from 'node:zlib';

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// {width, height, pixels (RGBA bytes), at(x, y) -> [r, g, b]}; throws for what it cannot read.
export function readPng(buffer) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (buffer.length < 8 || !buffer.subarray(0, 8).equals(signature)) {
    throw new Error('not a PNG file');
  }
  let width = 0, height = 0, depth = 0, type = 0, interlace = 0;
  let palette = null;
  const data = [];
  for (let at = 8; at < buffer.length;) {
    const length = buffer.readUInt32BE(at);
    const kind = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      interlace = body[12];
    } else if (kind === 'PLTE') {
      palette = body;
    } else if (kind === 'IDAT') {
      data.push(body);
    } else if (kind === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[type];
  if (depth !== 8 || interlace !== 0 || channels === undefined) {
    throw new Error(`unsupported PNG: depth ${depth}, type ${type}, interlace ${interlace}`);
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? rows[y * stride + i - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const corner = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
      const predicted = [0, left, up, (left + up) >> 1, paeth(left, up, corner)][filter];
      if (predicted === undefined) throw new Error(`bad PNG filter ${filter}`);
      rows[y * stride + i] = (line[i] + predicted) & 255;
    }
  }
  const pixels = Buffer.alloc(width * height * 4);
  for (let k = 0; k < width * height; ++k) {
    const s = rows.subarray(k * channels, (k + 1) * channels);
    const rgba = type === 0 ? [s[0], s[0], s[0], 255]
               : type === 2 ? [s[0], s[1], s[2], 255]
               : type === 3 ? [palette[3 * s[0]], palette[3 * s[0] + 1], palette[3 * s[0] + 2], 255]
               : type === 4 ? [s[0], s[0], s[0], s[1]]
               : [s[0], s[1], s[2], s[3]];
    pixels.set(rgba, k * 4);
  }
  return {
    width, height, pixels,
    at(x, y) {
      const col = Math.floor(x), row = Math.floor(y);
      if (col < 0 || row < 0 || col >= width || row >= height) {
        throw new Error(`pixel ${x},${y} outside ${width}x${height}`);
      }
      const k = (row * width + col) * 4;
      return [pixels[k], pixels[k + 1], pixels[k + 2]];
    },
  };
}
