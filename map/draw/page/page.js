'use strict';
// pellando-map's page: the intra, inter and overall maps of a report, drawn on a canvas, to
// hover, zoom, search, recolour and save. The data stand in the page (map/draw/html_page.cpp writes
// them): settings, names, merges and the pairs' values in compressed blocks.
const PellandoPage = (() => {
  // How the report writes a value and a file's tag, from the page's data: a value v is shown as
  // v / one with `decimals` decimals (one is 1.00000); tags[f] is file f + 1's tag.
  const format = {one: 0, decimals: 0, tags: []};
  const kTables = ['intra', 'inter', 'overall'];
  const kMinNameCell = 11;         // CSS pixels a row or column needs for its name
  const kTagSpacing = 14;          // CSS pixels between two tags on an axis
  const kHeadings = 22;            // room above the column labels for the maps' titles
  const kTopLabels = 120;          // room for the column labels
  const kRightLabels = 170;        // room for the row labels, right of the last map
  const kDendrogram = 110;         // room for the tree, left of the first map (cluster order)
  const kGap = 18;                 // between two maps
  const kBarRoom = 76;             // the colour bar and its labels
  const kMargin = 12;
  const kLabelFont = '11px monospace';
  const kMarkColour = '#e0115f';
  const kDragDistance = 4;         // CSS pixels a press must move to be a drag

  // ---- Reading the data

  function dataElement(id) {
    const element = document.getElementById(id);
    if (!element) throw new Error('the page lacks its element ' + id);
    return element;
  }

  function base64Bytes(text) {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  const decoder = new TextDecoder('utf-8', {fatal: false, ignoreBOM: true});

  // A name's bytes as text to show: invalid UTF-8 as U+FFFD, control characters as their
  // pictures (a TAB as U+2409), as the SVG picture shows them.
  function shownName(bytes) {
    return decoder.decode(bytes).replace(/[\u0000-\u001f\u007f]/g, (c) =>
      c === '\u007f' ? '\u2421' : String.fromCharCode(0x2400 + c.charCodeAt(0)));
  }

  function readNames(count) {
    const bytes = base64Bytes(dataElement('page-names').textContent);
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const names = [];
    let at = 0;
    for (let i = 0; i < count; ++i) {
      if (at + 4 > bytes.length) throw new Error('the names are cut short');
      const length = view.getUint32(at, true);
      at += 4;
      if (at + length > bytes.length) throw new Error('the names are cut short');
      names.push(shownName(bytes.subarray(at, at + length)));
      at += length;
    }
    if (at !== bytes.length) throw new Error('the names do not match the files');
    return names;
  }

  // The floor of the root of `value` (below 2^52), exactly, as the writer computes it.
  function integerSquareRoot(value) {
    let root = Math.floor(Math.sqrt(value));
    while (root * root > value) --root;
    while ((root + 1) * (root + 1) <= value) ++root;
    return root;
  }

  // Puts the values of one block (see map/draw/pair_encoding.h) into the tables from pair `first`.
  function decodeBlock(bytes, first, expectedPairs, tables) {
    const damaged = () => new Error('block of pairs from ' + first + ' is damaged');
    if (bytes.length < 44) throw damaged();
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const pairs = view.getUint32(0, true);
    const tagged = view.getUint32(4, true);
    if (pairs !== expectedPairs) throw damaged();
    const starts = [];
    let at = 44 + Math.ceil(pairs / 8);
    const tagStart = at;
    at += tagged;
    for (let s = 0; s < 9; ++s) {
      starts.push(at);
      at += view.getUint32(8 + 4 * s, true);
    }
    if (at !== bytes.length) throw damaged();
    const ends = starts.slice(1).concat([at]);
    const [intra, inter, overall] = tables;
    let tag = tagStart;
    let i0 = starts[0], i1 = starts[1], i2 = starts[2];
    let j0 = starts[3], j1 = starts[4], j2 = starts[5];
    let o0 = starts[6], o1 = starts[7], o2 = starts[8];
    for (let k = 0; k < pairs; ++k) {
      if ((bytes[44 + (k >> 3)] & (1 << (k & 7))) === 0) continue;  // all three are 0
      const t = bytes[tag++];
      let i = 0, j = 0, o = 0;
      const li = t & 3, lj = (t >> 2) & 3, lo = (t >> 4) & 3;
      if (li > 0) i = bytes[i0++];
      if (li > 1) i |= bytes[i1++] << 8;
      if (li > 2) i |= bytes[i2++] << 16;
      if (lj > 0) j = bytes[j0++];
      if (lj > 1) j |= bytes[j1++] << 8;
      if (lj > 2) j |= bytes[j2++] << 16;
      if (lo > 0) o = bytes[o0++];
      if (lo > 1) o |= bytes[o1++] << 8;
      if (lo > 2) o |= bytes[o2++] << 16;
      const value = integerSquareRoot(i * j) + ((o & 1) ? -(o + 1) / 2 : o / 2);
      if (i > format.one || j > format.one || value < 0 || value > format.one) throw damaged();
      intra[first + k] = i;
      inter[first + k] = j;
      overall[first + k] = value;
    }
    const cursors = [i0, i1, i2, j0, j1, j2, o0, o1, o2];
    if (tag !== starts[0] || cursors.some((cursor, s) => cursor !== ends[s])) throw damaged();
  }

  async function readPairs(settings) {
    const tables = kTables.map(() => new Uint32Array(settings.pairs));
    const elements = document.querySelectorAll('script.page-pairs');
    if (elements.length !== settings.blocks) throw new Error('blocks of pairs are missing');
    await Promise.all(Array.from(elements, async (element, block) => {
      const bytes = await inflate(base64Bytes(element.textContent));
      const first = block * settings.blockPairs;
      decodeBlock(bytes, first, Math.min(settings.blockPairs, settings.pairs - first), tables);
    }));
    return tables;
  }

  // The files' positions in cluster order: the leaves of the merges, as the writer orders them.
  function leafOrder(count, merges) {
    const next = new Int32Array(count).fill(-1);
    const last = Int32Array.from({length: count}, (_, i) => i);
    for (const [first, second] of merges) {
      next[last[first]] = second;
      last[first] = last[second];
    }
    const order = new Int32Array(count);
    for (let file = count > 0 ? 0 : -1, i = 0; file !== -1; file = next[file]) order[i++] = file;
    return order;
  }

  // The tree's lines in display positions (y) and heights (1 - overall), leaves at height 0.
  function treeLines(merges, position) {
    const y = Float64Array.from(position, (p) => p + 0.5);
    const height = new Float64Array(position.length);
    const lines = [];
    let top = 0;
    for (const [first, second, sum, pairs] of merges) {
      const h = sum / pairs / format.one;
      lines.push([height[first], y[first], h, y[first]], [height[second], y[second], h, y[second]],
                 [h, y[first], h, y[second]]);
      y[first] = (y[first] + y[second]) / 2;
      height[first] = h;
      top = Math.max(top, h);
    }
    return {lines, top};
  }

  // ---- Texts as the report prints them

  function fileTag(number) { return format.tags[number - 1]; }

  function valueText(value) {
    return Math.floor(value / format.one) + '.' +
           String(value % format.one).padStart(format.decimals, '0');
  }

  // A range bound as typed: "0.95" for 95000.
  function boundText(value) { return String(value / format.one); }

  // ---- The page's state

  const state = {
    count: 0,
    names: [],
    tables: null,
    rowStart: null,     // pair index of (a, b), a < b, is rowStart[a] + b
    order: null,        // file at each display position
    position: null,     // display position of each file
    tree: null,
    palette: null,      // the colours of the levels, as canvas pixels
    diagonal: 0,
    range: {low: 0, high: 0},  // set from the data
    colours: null,      // the pixel of each value under the range
    view: null,         // {r0, r1, c0, c1}: display positions shown, ends excluded
    history: [],
    marked: -1,         // the display position the search marked
    matches: [],
    match: 0,
    layout: null,
    drag: null,
  };

  function value(table, a, b) {
    return a < b ? state.tables[table][state.rowStart[a] + b]
                 : state.tables[table][state.rowStart[b] + a];
  }

  // A colour "#rrggbb" as a canvas pixel (RGBA bytes in memory order).
  function pixelOf(hex) {
    const rgb = parseInt(hex.slice(1), 16);
    const bytes = new Uint8Array([rgb >> 16, (rgb >> 8) & 255, rgb & 255, 255]);
    return new Uint32Array(bytes.buffer)[0];
  }

  // The level of each value: (value - low) / (high - low) over the levels, rounded half up,
  // values outside the range at the nearer end; with the range 0 to 1 the level the SVG uses.
  function setRange(low, high) {
    state.range = {low, high};
    const top = state.palette.length - 1;
    const width = high - low;
    const colours = new Uint32Array(format.one + 1);
    for (let v = 0; v <= format.one; ++v) {
      const clamped = Math.min(Math.max(v, low), high) - low;
      colours[v] = state.palette[Math.floor((2 * clamped * top + width) / (2 * width))];
    }
    state.colours = colours;
  }

  // ---- Layout and drawing

  const elements = {};

  function computeLayout() {
    const stage = elements.stage;
    const headerHeight = document.querySelector('header').getBoundingClientRect().height;
    const width = Math.max(stage.clientWidth, 480);
    const height = Math.max(window.innerHeight - headerHeight - 4, 320);
    const left = kMargin + (state.tree ? kDendrogram : 0);
    const top = kHeadings + kTopLabels;
    const byWidth = (width - left - 2 * kGap - kRightLabels - kBarRoom - kMargin) / 3;
    const side = Math.max(40, Math.floor(Math.min(byWidth, height - top - kMargin)));
    const mapX = [0, 1, 2].map((t) => left + t * (side + kGap));
    const labelsX = mapX[2] + side + 6;
    const barX = labelsX + kRightLabels;
    return {
      width: Math.max(width, barX + kBarRoom), height: top + side + kMargin, side, mapX,
      mapY: top, labelsX, bar: {x: barX, y: top, width: 16, height: side},
      ratio: window.devicePixelRatio || 1,
    };
  }

  function sizeCanvases() {
    const layout = state.layout = computeLayout();
    for (const canvas of [elements.picture, elements.overlay]) {
      canvas.width = Math.round(layout.width * layout.ratio);
      canvas.height = Math.round(layout.height * layout.ratio);
      canvas.style.width = layout.width + 'px';
      canvas.style.height = layout.height + 'px';
    }
    elements.stage.style.height = layout.height + 'px';
  }

  // Each map's cells, a device pixel at a time: the cell under the pixel's centre.
  function drawMaps(context) {
    const {side, mapX, mapY, ratio} = state.layout;
    const {r0, r1, c0, c1} = state.view;
    const pixels = Math.max(1, Math.round(side * ratio));
    const image = context.createImageData(pixels, pixels);
    const out = new Uint32Array(image.data.buffer);
    const columnFile = new Int32Array(pixels);
    for (let x = 0; x < pixels; ++x) {
      columnFile[x] = state.order[c0 + Math.floor((x + 0.5) * (c1 - c0) / pixels)];
    }
    const {rowStart, colours, diagonal} = state;
    for (let table = 0; table < 3; ++table) {
      const values = state.tables[table];
      for (let y = 0; y < pixels; ++y) {
        const a = state.order[r0 + Math.floor((y + 0.5) * (r1 - r0) / pixels)];
        const base = rowStart[a];
        const row = y * pixels;
        for (let x = 0; x < pixels; ++x) {
          const b = columnFile[x];
          out[row + x] = a < b ? colours[values[base + b]]
                       : a > b ? colours[values[rowStart[b] + a]] : diagonal;
        }
      }
      context.putImageData(image, Math.round(mapX[table] * ratio), Math.round(mapY * ratio));
    }
  }

  // Text cut to `width` pixels, with "…" for what is left out.
  function fitted(context, text, width) {
    if (context.measureText(text).width <= width) return text;
    const characters = Array.from(text);
    let low = 0, high = characters.length;
    while (low < high) {
      const middle = Math.ceil((low + high) / 2);
      if (context.measureText(characters.slice(0, middle).join('') + '…').width <= width) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    return characters.slice(0, low).join('') + '…';
  }

  // The labels of an axis: every file's name when the cells are tall enough, else the tags of
  // every first, second, fifth, tenth ... file.
  function axisLabels(start, end, cell) {
    const labels = [];
    if (cell >= kMinNameCell) {
      for (let p = start; p < end; ++p) labels.push({p, text: state.names[state.order[p]]});
      return {labels, names: true};
    }
    let step = 1;
    for (const s of [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000]) {
      step = s;
      if (s * cell >= kTagSpacing) break;
    }
    for (let p = Math.ceil(start / step) * step; p < end; p += step) {
      labels.push({p, text: fileTag(state.order[p] + 1)});
    }
    return {labels, names: false};
  }

  // Draws the labels; returns whether the rows and the columns got names or tags.
  function drawLabels(context) {
    const {side, mapX, mapY, labelsX} = state.layout;
    const {r0, r1, c0, c1} = state.view;
    const rowCell = side / (r1 - r0);
    const columnCell = side / (c1 - c0);
    context.font = kLabelFont;
    context.textBaseline = 'middle';
    const rows = axisLabels(r0, r1, rowCell);
    for (const {p, text} of rows.labels) {
      context.fillStyle = p === state.marked ? kMarkColour : '#222222';
      context.textAlign = 'left';
      context.fillText(fitted(context, text, kRightLabels - 10), labelsX,
                       mapY + (p - r0 + 0.5) * rowCell);
    }
    const columns = axisLabels(c0, c1, columnCell);
    for (let table = 0; table < 3; ++table) {
      for (const {p, text} of columns.labels) {
        context.save();
        context.translate(mapX[table] + (p - c0 + 0.5) * columnCell, mapY - 5);
        context.rotate(-Math.PI / 2);
        context.fillStyle = p === state.marked ? kMarkColour : '#222222';
        context.textAlign = 'left';
        context.fillText(fitted(context, text, kTopLabels - 10), 0, 0);
        context.restore();
      }
    }
    return {rows: rows.names ? 'names' : 'tags', columns: columns.names ? 'names' : 'tags'};
  }

  // Where the tree stands: leaves at x = right, the highest merge at right - width.
  function treePlace() {
    return {right: state.layout.mapX[0] - 4, width: kDendrogram - 14,
            top: Math.max(state.tree.top, 1 / format.one)};
  }

  function drawTree(context) {
    if (!state.tree) return;
    const {side, mapY} = state.layout;
    const {r0, r1} = state.view;
    const {right, width, top} = treePlace();
    const x = (h) => right - h / top * width;
    const y = (p) => mapY + (p - r0) * side / (r1 - r0);
    context.save();
    context.beginPath();
    context.rect(right - width - 2, mapY, width + 6, side);
    context.clip();
    context.strokeStyle = '#444444';
    context.lineWidth = 1;
    context.beginPath();
    for (const [h0, y0, h1, y1] of state.tree.lines) {
      if (Math.max(y0, y1) < r0 || Math.min(y0, y1) > r1) continue;
      context.moveTo(x(h0), y(y0));
      context.lineTo(x(h1), y(y1));
    }
    context.stroke();
    context.restore();
    context.fillStyle = '#555555';
    context.font = '10px sans-serif';
    context.textAlign = 'left';
    context.textBaseline = 'alphabetic';
    context.fillText('1 \u2212 overall', right - width, mapY - 18);
    context.fillText('0', right - 4, mapY - 4);
    context.textAlign = 'left';
    context.fillText(String(Math.round(top * 1000) / 1000), right - width, mapY - 4);
  }

  function drawMark(context) {
    const p = state.marked;
    if (p < 0) return;
    const {side, mapX, mapY} = state.layout;
    const {r0, r1, c0, c1} = state.view;
    const rowCell = side / (r1 - r0);
    const columnCell = side / (c1 - c0);
    context.save();
    context.lineWidth = 2;
    context.strokeStyle = kMarkColour;
    for (let table = 0; table < 3; ++table) {
      context.save();
      context.beginPath();
      context.rect(mapX[table], mapY, side, side);
      context.clip();
      if (p >= r0 && p < r1) {
        context.strokeRect(mapX[table] - 2, mapY + (p - r0) * rowCell - 1, side + 4, rowCell + 2);
      }
      if (p >= c0 && p < c1) {
        context.strokeRect(mapX[table] + (p - c0) * columnCell - 1, mapY - 2, columnCell + 2,
                           side + 4);
      }
      context.restore();
    }
    context.restore();
  }

  function tickText(value, width) {
    const wanted = Math.ceil(-Math.log10(width / format.one / 4)) + 1;
    const digits = Math.min(format.decimals, Math.max(1, wanted));
    return (value / format.one).toFixed(digits);
  }

  function drawColourBar(context) {
    const {bar} = state.layout;
    const {low, high} = state.range;
    const levels = state.palette.length;
    const bytes = new Uint8Array(state.palette.buffer);
    for (let level = 0; level < levels; ++level) {
      const y0 = bar.y + bar.height - (level + 1) * bar.height / levels;
      context.fillStyle = `rgb(${bytes[4 * level]},${bytes[4 * level + 1]},${bytes[4 * level + 2]})`;
      context.fillRect(bar.x, y0, bar.width, bar.height / levels + 0.5);
    }
    context.strokeStyle = '#444444';
    context.lineWidth = 1;
    context.strokeRect(bar.x - 0.5, bar.y - 0.5, bar.width + 1, bar.height + 1);
    context.fillStyle = '#222222';
    context.font = '11px sans-serif';
    context.textAlign = 'left';
    context.textBaseline = 'middle';
    for (let k = 0; k <= 4; ++k) {
      const y = bar.y + bar.height - k * bar.height / 4;
      context.fillRect(bar.x + bar.width, y - 0.5, 4, 1);
      context.fillText(tickText(low + (high - low) * k / 4, high - low), bar.x + bar.width + 7, y);
    }
    context.textBaseline = 'alphabetic';
    context.fillText('similarity', bar.x, bar.y - 8);
  }

  function draw() {
    const {layout, view} = state;
    const context = elements.picture.getContext('2d');
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, elements.picture.width, elements.picture.height);
    if (state.count > 0) drawMaps(context);
    context.setTransform(layout.ratio, 0, 0, layout.ratio, 0, 0);
    context.fillStyle = '#222222';
    context.font = 'bold 13px sans-serif';
    context.textAlign = 'center';
    context.textBaseline = 'alphabetic';
    for (let table = 0; table < 3; ++table) {
      context.fillText(kTables[table], layout.mapX[table] + layout.side / 2, 16);
      context.strokeStyle = '#444444';
      context.lineWidth = 1;
      context.strokeRect(layout.mapX[table] - 0.5, layout.mapY - 0.5, layout.side + 1,
                         layout.side + 1);
    }
    let labels = null;
    if (state.count > 0) {
      labels = drawLabels(context);
      drawTree(context);
      drawMark(context);
    }
    drawColourBar(context);
    // Where things are, for tools that read the picture.
    elements.picture.dataset.geometry = JSON.stringify({
      maps: layout.mapX.map((x) => ({x, y: layout.mapY, size: layout.side})),
      view: [view.r0, view.r1, view.c0, view.c1],
      bar: layout.bar, range: [state.range.low, state.range.high], marked: state.marked,
      labels, tree: state.tree ? treePlace() : null,
    });
    elements.back.disabled = state.history.length === 0;
    elements.whole.disabled = isWhole(view);
    drawOverlay();
  }

  // ---- The view: zoom, back, search

  function wholeView() { return {r0: 0, r1: state.count, c0: 0, c1: state.count}; }

  function isWhole(view) {
    return view.r0 === 0 && view.c0 === 0 && view.r1 === state.count && view.c1 === state.count;
  }

  function sameView(a, b) { return a.r0 === b.r0 && a.r1 === b.r1 && a.c0 === b.c0 && a.c1 === b.c1; }

  // Shows `view`, the one before it kept for Back; draws in either case.
  function showView(view) {
    if (!sameView(view, state.view)) {
      state.history.push(state.view);
      state.view = view;
    }
    draw();
  }

  function back() {
    if (state.history.length === 0) return;
    state.view = state.history.pop();
    draw();
  }

  // The map, row and column (display positions) under a point of the canvas, or null.
  function cellAt(x, y) {
    const {side, mapX, mapY} = state.layout;
    const {r0, r1, c0, c1} = state.view;
    if (state.count === 0 || y < mapY || y >= mapY + side) return null;
    for (let table = 0; table < 3; ++table) {
      if (x >= mapX[table] && x < mapX[table] + side) {
        const row = Math.min(r1 - 1, r0 + Math.floor((y - mapY) * (r1 - r0) / side));
        const column = Math.min(c1 - 1, c0 + Math.floor((x - mapX[table]) * (c1 - c0) / side));
        return {table, row, column};
      }
    }
    return null;
  }

  function search(text, step) {
    const status = elements.searchStatus;
    const query = text.toLowerCase();
    if (query === '') {
      state.matches = [];
      state.marked = -1;
      status.textContent = '';
      draw();
      return;
    }
    if (step === 0) {
      state.matches = [];
      for (let p = 0; p < state.count; ++p) {
        if (state.names[state.order[p]].toLowerCase().includes(query)) state.matches.push(p);
      }
      state.match = 0;
    } else if (state.matches.length > 0) {
      state.match = (state.match + step + state.matches.length) % state.matches.length;
    }
    if (state.matches.length === 0) {
      state.marked = -1;
      status.textContent = 'no name holds this';
      draw();
      return;
    }
    const p = state.marked = state.matches[state.match];
    const file = state.order[p];
    status.textContent = `${fileTag(file + 1)} ${state.names[file]}` +
        (state.matches.length > 1 ? ` (${state.match + 1} of ${state.matches.length}, Enter: next)`
                                  : '');
    goTo(p);
  }

  // Shows position `p` on both axes with room for names, unless the view shows it so already.
  function goTo(p) {
    const {side} = state.layout;
    const {r0, r1, c0, c1} = state.view;
    const fits = (start, end) => p >= start && p < end && side / (end - start) >= kMinNameCell;
    if (fits(r0, r1) && fits(c0, c1)) {
      draw();
      return;
    }
    const span = Math.min(state.count, Math.max(1, Math.floor(side / (kMinNameCell + 5))));
    const start = Math.min(Math.max(0, p - Math.floor(span / 2)), state.count - span);
    showView({r0: start, r1: start + span, c0: start, c1: start + span});
  }

  // ---- Hover and drag

  function drawOverlay(pointer) {
    const {layout} = state;
    const context = elements.overlay.getContext('2d');
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, elements.overlay.width, elements.overlay.height);
    context.setTransform(layout.ratio, 0, 0, layout.ratio, 0, 0);
    const {side, mapX, mapY} = layout;
    const {r0, r1, c0, c1} = state.view;
    const rowCell = side / (r1 - r0);
    const columnCell = side / (c1 - c0);
    const outline = (table, rowStart, rowEnd, columnStart, columnEnd) => {
      const x = mapX[table] + (columnStart - c0) * columnCell;
      const y = mapY + (rowStart - r0) * rowCell;
      const w = (columnEnd - columnStart) * columnCell;
      const h = (rowEnd - rowStart) * rowCell;
      context.lineWidth = 3;
      context.strokeStyle = '#ffffff';
      context.strokeRect(x - 1.5, y - 1.5, w + 3, h + 3);
      context.lineWidth = 1;
      context.strokeStyle = '#000000';
      context.strokeRect(x - 1.5, y - 1.5, w + 3, h + 3);
    };
    if (state.drag && state.drag.moved) {
      const {start, end} = state.drag;
      for (let table = 0; table < 3; ++table) {
        outline(table, Math.min(start.row, end.row), Math.max(start.row, end.row) + 1,
                Math.min(start.column, end.column), Math.max(start.column, end.column) + 1);
      }
    } else if (pointer) {
      for (let table = 0; table < 3; ++table) {
        outline(table, pointer.row, pointer.row + 1, pointer.column, pointer.column + 1);
      }
    }
  }

  function line(className, text) {
    const div = document.createElement('div');
    div.className = className;
    div.textContent = text;
    return div;
  }

  function showCellInfo(cell, x, y) {
    const info = elements.cellInfo;
    const a = state.order[cell.row];
    const b = state.order[cell.column];
    const lines = [line('row-file', `${fileTag(a + 1)} ${state.names[a]}`)];
    if (a === b) {
      lines.push(line('values', 'the file itself'));
    } else {
      lines.push(line('column-file', `${fileTag(b + 1)} ${state.names[b]}`));
      lines.push(line('values', kTables.map((word, t) => `${word} ${valueText(value(t, a, b))}`)
                                       .join('   ')));
    }
    info.replaceChildren(...lines);
    info.hidden = false;
    const stage = elements.stage.getBoundingClientRect();
    const width = info.offsetWidth;
    const left = x + 16 + width > stage.width ? Math.max(0, x - 16 - width) : x + 16;
    info.style.left = left + 'px';
    info.style.top = (y + 16) + 'px';
  }

  function hideCellInfo() { elements.cellInfo.hidden = true; }

  function pointerPlace(event) {
    const rect = elements.overlay.getBoundingClientRect();
    return {x: event.clientX - rect.left, y: event.clientY - rect.top};
  }

  function onPointerMove(event) {
    const {x, y} = pointerPlace(event);
    const drag = state.drag;
    if (drag) {
      const {side, mapX, mapY} = state.layout;
      const {r0, r1, c0, c1} = state.view;
      const mapLeft = mapX[drag.start.table];
      const cx = Math.min(Math.max(x, mapLeft), mapLeft + side - 0.001);
      const cy = Math.min(Math.max(y, mapY), mapY + side - 0.001);
      drag.end = {row: r0 + Math.floor((cy - mapY) * (r1 - r0) / side),
                  column: c0 + Math.floor((cx - mapLeft) * (c1 - c0) / side)};
      drag.moved = drag.moved || Math.hypot(x - drag.x, y - drag.y) >= kDragDistance;
      hideCellInfo();
      drawOverlay();
      return;
    }
    const cell = cellAt(x, y);
    if (!cell) {
      hideCellInfo();
      drawOverlay();
      return;
    }
    showCellInfo(cell, x, y);
    drawOverlay(cell);
  }

  function onPointerDown(event) {
    if (event.button !== 0) return;
    const {x, y} = pointerPlace(event);
    const cell = cellAt(x, y);
    if (!cell) return;
    elements.overlay.setPointerCapture(event.pointerId);
    state.drag = {start: cell, end: {row: cell.row, column: cell.column}, x, y, moved: false};
  }

  function onPointerUp(event) {
    const drag = state.drag;
    if (!drag) return;
    state.drag = null;
    if (drag.moved) {
      const {start, end} = drag;
      showView({r0: Math.min(start.row, end.row), r1: Math.max(start.row, end.row) + 1,
                c0: Math.min(start.column, end.column), c1: Math.max(start.column, end.column) + 1});
    }
    onPointerMove(event);
  }

  // ---- Controls

  function applyRange() {
    const parse = (input) => {
      const number = Number(input.value);
      return input.value.trim() !== '' && Number.isFinite(number) && number >= 0 && number <= 1
                 ? Math.round(number * format.one) : NaN;
    };
    const low = parse(elements.rangeLow);
    const high = parse(elements.rangeHigh);
    const valid = low < high;
    const message = valid ? '' : 'Give two values from 0 to 1, the first below the second.';
    elements.rangeLow.setCustomValidity(message);
    elements.rangeHigh.setCustomValidity(message);
    if (!valid) return;
    setRange(low, high);
    draw();
  }

  function showRange() {
    elements.rangeLow.value = boundText(state.range.low);
    elements.rangeHigh.value = boundText(state.range.high);
    elements.rangeLow.setCustomValidity('');
    elements.rangeHigh.setCustomValidity('');
  }

  function savePicture() {
    elements.picture.toBlob((blob) => {
      if (!blob) return;
      const url = URL.createObjectURL(blob);
      const link = document.createElement('a');
      link.href = url;
      link.download = 'pellando-map.png';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    }, 'image/png');
  }

  function wireControls() {
    const form = elements.controls;
    form.addEventListener('submit', (event) => event.preventDefault());
    elements.search.addEventListener('input', () => search(elements.search.value, 0));
    elements.search.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        search(elements.search.value, event.shiftKey ? -1 : 1);
      }
    });
    elements.back.addEventListener('click', back);
    elements.whole.addEventListener('click', () => showView(wholeView()));
    elements.rangeLow.addEventListener('change', applyRange);
    elements.rangeHigh.addEventListener('change', applyRange);
    elements.rangeReset.addEventListener('click', () => {
      setRange(0, format.one);
      showRange();
      draw();
    });
    elements.save.addEventListener('click', savePicture);
    const overlay = elements.overlay;
    overlay.addEventListener('pointermove', onPointerMove);
    overlay.addEventListener('pointerdown', onPointerDown);
    overlay.addEventListener('pointerup', onPointerUp);
    overlay.addEventListener('pointercancel', () => { state.drag = null; drawOverlay(); });
    overlay.addEventListener('pointerleave', () => {
      if (!state.drag) {
        hideCellInfo();
        drawOverlay();
      }
    });
    overlay.addEventListener('dblclick', back);
    document.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && event.target !== elements.search) back();
    });
    let pending = false;
    window.addEventListener('resize', () => {
      if (pending) return;
      pending = true;
      requestAnimationFrame(() => {
        pending = false;
        sizeCanvases();
        draw();
      });
    });
  }

  async function start() {
    for (const [key, id] of [['stage', 'stage'], ['picture', 'picture'], ['overlay', 'overlay'],
                             ['cellInfo', 'cell-info'], ['message', 'message'],
                             ['controls', 'controls'], ['search', 'search'],
                             ['searchStatus', 'search-status'], ['back', 'back'],
                             ['whole', 'whole'], ['rangeLow', 'range-low'],
                             ['rangeHigh', 'range-high'], ['rangeReset', 'range-reset'],
                             ['save', 'save']]) {
      elements[key] = document.getElementById(id);
    }
    try {
      if (typeof DecompressionStream !== 'function') {
        throw new Error('this browser lacks DecompressionStream; open the page in a current ' +
                        'Chromium, Firefox or Safari');
      }
      const settings = JSON.parse(dataElement('page-settings').textContent);
      format.one = settings.shownOne;
      format.decimals = settings.shownDecimals;
      format.tags = JSON.parse(dataElement('page-tags').textContent);
      if (format.tags.length !== settings.files) throw new Error('the tags do not match the files');
      const count = state.count = settings.files;
      document.getElementById('title').textContent =
          `Similarities of ${count} ${count === 1 ? 'file' : 'files'}`;
      document.title = `pellando-map: ${count} ${count === 1 ? 'file' : 'files'}`;
      document.getElementById('caption').textContent = count === 0
          ? 'The report lists no files.'
          : 'Cell: the similarity of its row\u2019s file and its column\u2019s file; grey: a file ' +
            'with itself. Order: ' + (settings.clustered
                ? 'average-linkage clustering on 1 \u2212 overall (the tree on the left).'
                : 'as numbered in the report.');
      state.names = readNames(count);
      const merges = JSON.parse(dataElement('page-merges').textContent);
      state.order = settings.clustered ? leafOrder(count, merges)
                                       : Int32Array.from({length: count}, (_, i) => i);
      state.position = new Int32Array(count);
      state.order.forEach((file, p) => { state.position[file] = p; });
      // The files' numbers along the axes, for tools that read the picture.
      elements.picture.dataset.order = Array.from(state.order, (file) => file + 1).join(' ');
      if (settings.clustered && count > 1) state.tree = treeLines(merges, state.position);
      state.rowStart = Int32Array.from({length: count}, (_, a) => a * (2 * count - a - 1) / 2 - a - 1);
      state.palette = Uint32Array.from(settings.palette, pixelOf);
      state.diagonal = pixelOf(settings.diagonal);
      state.tables = await readPairs(settings);
      setRange(settings.range[0], settings.range[1]);
      showRange();
      state.view = wholeView();
      sizeCanvases();
      wireControls();
      draw();
      elements.message.textContent = '';
      // The picture is shown with the next frame.
      await new Promise((resolve) => requestAnimationFrame(resolve));
      performance.mark('first-picture');
      document.body.dataset.state = 'ready';
    } catch (error) {
      elements.message.textContent = 'This page cannot show its report: ' + error.message;
      document.body.dataset.state = 'failed';
    }
  }

  return {start};
})();
