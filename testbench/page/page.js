// The run's page: one board-time axis, a lane for each pin, serial port, bus address, part and
// display, drawn on a canvas from the trace the page carries. Everything it needs is inside it.
(function () {
  'use strict';
  var data = JSON.parse(document.getElementById('norv-data').textContent);
  var kinds = data.kinds;
  var n = data.k.length;
  var T = new Float64Array(n);  // board microseconds, exact up to 2^53
  var K = Uint8Array.from(data.k);
  var W = Uint8Array.from(data.w);
  var V = Int32Array.from(data.v);
  (function () {
    var t = 0;
    for (var i = 0; i < n; i++) { t += data.t[i]; T[i] = t; }
  })();
  data.t = data.k = data.w = data.v = null;
  var kind = {};
  kinds.forEach(function (name, i) { kind[name] = i; });
  var endTime = Math.max(data.end || 0, n ? T[n - 1] : 0, 1);

  // ---- Time as people read it
  function pad(v, w) { v = String(v); while (v.length < w) v = '0' + v; return v; }
  function formatTime(us, decimals) {
    if (decimals === undefined) decimals = 6;
    var neg = us < 0; if (neg) us = -us;
    var whole = Math.floor(us / 1e6);
    var frac = us - whole * 1e6;
    var f = decimals > 0 ? '.' + pad(Math.round(frac / Math.pow(10, 6 - decimals)), decimals) : '';
    if (decimals > 0 && f.length > decimals + 1) { whole += 1; f = '.' + pad(0, decimals); }
    var s;
    if (whole >= 3600) {
      s = Math.floor(whole / 3600) + ':' + pad(Math.floor(whole / 60) % 60, 2) + ':' + pad(whole % 60, 2) + f;
    } else if (whole >= 60) {
      s = Math.floor(whole / 60) + ':' + pad(whole % 60, 2) + f;
    } else {
      s = whole + f + ' s';
    }
    return (neg ? '\u2212' : '') + s;
  }
  function charText(c) {
    if (c === 10) return '\u21b5';
    if (c === 13) return '\u240d';
    if (c === 9) return '\u21e5';
    if (c >= 32 && c < 127) return String.fromCharCode(c);
    return '\\x' + pad(c.toString(16), 2);
  }
  function hex(b) { return pad((b & 255).toString(16).toUpperCase(), 2); }

  // ---- Lanes, built in one pass over the trace
  var lanes = [];
  var byKey = {};
  function lane(key, make) {
    var l = byKey[key];
    if (!l) { l = make(); l.idx = []; byKey[key] = l; lanes.push(l); }
    return l;
  }
  function portName(p) { return p === 0 ? 'Serial' : 'Serial' + p; }
  var i2cOpen = {};
  for (var i = 0; i < n; i++) {
    var k = K[i], w = W[i], name = kinds[k], l;
    if (name === 'digital' || name === 'pwm' || name === 'mode') {
      l = lane('out' + w, function () { return { type: 'level', name: 'pin ' + w, order: 100 + w, pin: w }; });
    } else if (name === 'input') {
      l = lane('in' + w, function () { return { type: 'level', name: 'pin ' + w + ' in', order: 100 + w + 0.5, pin: w }; });
    } else if (name === 'analog') {
      l = lane('an' + w, function () { return { type: 'value', name: 'analog ' + w, order: 400 + w, max: 1023 }; });
    } else if (name === 'servo') {
      l = lane('servo' + w, function () { return { type: 'value', name: 'servo pin ' + w, order: 500 + w, max: 180 }; });
    } else if (name === 'tone') {
      l = lane('tone' + w, function () { return { type: 'value', name: 'tone pin ' + w, order: 500 + w + 0.5, unit: ' Hz' }; });
    } else if (name === 'tx' || name === 'rx') {
      l = lane(name + w, function () {
        return { type: 'text', name: portName(w) + (name === 'tx' ? ' out' : ' in'), order: (name === 'tx' ? 0 : 0.5) + w };
      });
    } else if (name === 'i2c_start' || name === 'i2c_tx' || name === 'i2c_rx' || name === 'i2c_end') {
      l = lane('i2c' + w, function () {
        return { type: 'bus', name: 'I2C 0x' + hex(w), order: 200 + w, items: [] };
      });
      var tr = i2cOpen[w];
      if (name === 'i2c_start') {
        tr = { t0: T[i], t1: T[i], text: '', read: (V[i] & 1) === 1, nack: (V[i] & 2) === 2, bytes: [], end: null };
        i2cOpen[w] = tr;
        l.items.push(tr);
      } else if (tr) {
        tr.t1 = T[i];
        if (name === 'i2c_end') { tr.end = V[i]; i2cOpen[w] = null; }
        else tr.bytes.push({ b: V[i] & 255, nack: (V[i] & 256) !== 0 });
      }
    } else if (name === 'spi') {
      l = lane('spi' + w, function () {
        return { type: 'bus', name: w === 255 ? 'SPI, none selected' : 'SPI cs ' + w, order: 300 + w, items: [], spi: true };
      });
      var last = l.items[l.items.length - 1];
      // Bytes close together are one exchange; a pause of a millisecond starts the next.
      if (!last || T[i] - last.t1 > 1000) {
        last = { t0: T[i], t1: T[i], bytes: [] };
        l.items.push(last);
      }
      last.t1 = T[i];
      last.bytes.push({ out: (V[i] >> 8) & 255, back: V[i] & 255 });
    } else if (name === 'part') {
      // A part's state as a number (its changes are what matter), named by the circuit's id.
      l = lane('part:' + w, function () {
        return { type: 'value', name: (data.partNames && data.partNames[w]) || 'part ' + w, order: 40 + w / 1000 };
      });
    } else {
      l = lane(name + ':' + w, function () { return { type: 'value', name: name + ' ' + w, order: 600 + k + w / 1000 }; });
    }
    l.idx.push(i);
  }
  lanes.forEach(function (l) {
    l.idx = Int32Array.from(l.idx);
    if (l.type === 'text') {
      var chars = new Array(l.idx.length);
      for (var j = 0; j < l.idx.length; j++) chars[j] = String.fromCharCode(V[l.idx[j]]);
      l.text = chars.join('');
    }
    if (l.type === 'bus') l.items.forEach(function (it) { it.label = busLabel(l, it); });
  });
  function busLabel(l, it) {
    if (l.spi) {
      return it.bytes.map(function (b) { return hex(b.out) + '\u2192' + hex(b.back); }).join(' ');
    }
    // An address nobody acknowledged says so; a byte refused is marked with '!'.
    var s = (it.read ? 'R' : 'W') + (it.nack ? ' NACK' : '');
    if (it.bytes.length) s += ' ' + it.bytes.map(function (b) { return hex(b.b) + (b.nack ? '!' : ''); }).join(' ');
    else if (!it.nack) s += ', no bytes';
    if (it.end === null) s += ' \u2026';
    else if (it.end >= 256) s += ' (kept)';
    else if (it.end !== 0) s += ' (status ' + it.end + ')';
    return s;
  }
  (data.frames || []).forEach(function (f) {
    var l = lane('frame:' + f.lane, function () { return { type: 'frames', name: f.lane, order: 50, frames: [] }; });
    var img = new Image();
    img.src = f.png;
    img.onload = function () { requestDraw(); };
    l.frames.push({ t: f.t, img: img, src: f.png });
  });
  lanes.sort(function (a, b) { return a.order - b.order; });
  lanes.forEach(function (l) {
    l.height = l.type === 'frames' ? 48 : (l.type === 'level' ? 26 : 30);
  });

  // ---- Geometry and view
  var axis = document.getElementById('axis');
  var canvas = document.getElementById('lanes');
  var labelWidth = 168;
  var axisHeight = 26;
  // The whole run, and a little past its end so that a change at the very end shows.
  var fitEnd = endTime * 1.04;
  var view = { t0: 0, t1: fitEnd };
  var cursorT = null;
  var plotWidth = 100;
  function xOf(t) { return labelWidth + (t - view.t0) / (view.t1 - view.t0) * plotWidth; }
  function tAt(x) { return view.t0 + (x - labelWidth) / plotWidth * (view.t1 - view.t0); }
  function lowerBound(idx, t) {  // first j with T[idx[j]] >= t
    var lo = 0, hi = idx.length;
    while (lo < hi) { var mid = (lo + hi) >> 1; if (T[idx[mid]] < t) lo = mid + 1; else hi = mid; }
    return lo;
  }
  function upperBound(idx, t) {  // first j with T[idx[j]] > t
    var lo = 0, hi = idx.length;
    while (lo < hi) { var mid = (lo + hi) >> 1; if (T[idx[mid]] <= t) lo = mid + 1; else hi = mid; }
    return lo;
  }
  function itemsAt(items, t) {  // last item starting at or before t
    var lo = 0, hi = items.length;
    while (lo < hi) { var mid = (lo + hi) >> 1; if (items[mid].t0 <= t) lo = mid + 1; else hi = mid; }
    return lo - 1;
  }
  function clampView() {
    var span = view.t1 - view.t0;
    var minSpan = 2, maxSpan = endTime * 1.05;
    if (span < minSpan) { var c = (view.t0 + view.t1) / 2; view.t0 = c - minSpan / 2; view.t1 = c + minSpan / 2; }
    if (span > maxSpan) { view.t0 = 0; view.t1 = maxSpan; }
    span = view.t1 - view.t0;
    if (view.t0 < -span * 0.05) { view.t0 = -span * 0.05; view.t1 = view.t0 + span; }
    if (view.t1 > endTime + span * 0.05) { view.t1 = endTime + span * 0.05; view.t0 = view.t1 - span; }
  }
  function setView(t0, t1) { view.t0 = t0; view.t1 = t1; clampView(); requestDraw(); }
  function zoom(factor, atX) {
    var t = tAt(atX === undefined ? labelWidth + plotWidth / 2 : atX);
    setView(t - (t - view.t0) * factor, t + (view.t1 - t) * factor);
  }
  function pan(fraction) {
    var d = (view.t1 - view.t0) * fraction;
    setView(view.t0 + d, view.t1 + d);
  }

  // ---- Drawing
  var colours = { level: '#1f6fd1', pwm: '#0f9d74', value: '#8a4fd0', text: '#b5581a', bus: '#c23d6a', grid: '#eef0f4', label: '#1d2330', muted: '#6a7386' };
  var pending = false;
  function requestDraw() { if (!pending) { pending = true; requestAnimationFrame(function () { pending = false; draw(); }); } }
  function sizeCanvases() {
    var ratio = window.devicePixelRatio || 1;
    var width = Math.max(300, document.getElementById('plot').clientWidth);
    var height = lanes.reduce(function (s, l) { return s + l.height; }, 0) + 4;
    plotWidth = width - labelWidth - 8;
    [[axis, axisHeight], [canvas, height]].forEach(function (c) {
      c[0].width = Math.round(width * ratio); c[0].height = Math.round(c[1] * ratio);
      c[0].style.width = width + 'px'; c[0].style.height = c[1] + 'px';
      c[0].getContext('2d').setTransform(ratio, 0, 0, ratio, 0, 0);
    });
  }
  function niceStep(span, pixels) {
    var raw = span / Math.max(1, pixels / 110);
    var p = Math.pow(10, Math.floor(Math.log10(raw)));
    var steps = [1, 2, 5, 10];
    for (var s = 0; s < steps.length; s++) if (steps[s] * p >= raw) return steps[s] * p;
    return 10 * p;
  }
  function drawAxis(g, width) {
    g.clearRect(0, 0, width, axisHeight);
    g.fillStyle = '#f7f8fa'; g.fillRect(0, 0, width, axisHeight);
    var step = niceStep(view.t1 - view.t0, plotWidth);
    var decimals = Math.max(0, Math.min(6, -Math.floor(Math.log10(step / 1e6) + 1e-9)));
    g.fillStyle = colours.muted; g.strokeStyle = '#b9bfcc'; g.font = '11px "DejaVu Sans", sans-serif';
    g.textBaseline = 'middle';
    for (var t = Math.ceil(view.t0 / step) * step; t <= view.t1; t += step) {
      var x = Math.round(xOf(t)) + 0.5;
      g.beginPath(); g.moveTo(x, axisHeight - 7); g.lineTo(x, axisHeight); g.stroke();
      g.fillText(formatTime(t, decimals), x + 3, axisHeight / 2 - 2);
    }
    g.fillStyle = colours.label;
    g.fillText('board time', 8, axisHeight / 2 - 2);
    if (cursorT !== null) cursorLine(g, axisHeight);
    return step;
  }
  function cursorLine(g, h) {
    var x = Math.round(xOf(cursorT)) + 0.5;
    if (x < labelWidth || x > labelWidth + plotWidth) return;
    g.strokeStyle = '#e0302a'; g.lineWidth = 1;
    g.beginPath(); g.moveTo(x, 0); g.lineTo(x, h); g.stroke();
  }
  function levelOf(l, j) {  // 0..1 for the lane's drawing, from entry j of the lane
    var e = l.idx[j], name = kinds[K[e]];
    if (name === 'pwm') return V[e] / 255;
    if (name === 'mode') return null;
    return V[e] ? 1 : 0;
  }
  function valueOf(l, j) {
    var v = V[l.idx[j]];
    if (l.max) return Math.max(0, Math.min(1, v / l.max));
    if (l.peak === undefined) {
      l.peak = 1;
      for (var q = 0; q < l.idx.length; q++) l.peak = Math.max(l.peak, Math.abs(V[l.idx[q]]));
    }
    return Math.max(0, Math.min(1, v / l.peak));
  }
  // Steps of a lane, walked pixel by pixel: a run of changes inside one pixel column is drawn as
  // the band they cover, so a day of toggles costs what the canvas width does.
  function drawSteps(g, l, y, h, value, colour) {
    var idx = l.idx;
    var top = y + 4, span = h - 8;
    function yOf(v) { return top + span - v * span; }
    var j = upperBound(idx, view.t0) - 1;
    var cur = null;
    for (var back = j; back >= 0 && cur === null; back--) cur = value(l, back);
    var x = labelWidth;
    var xEnd = labelWidth + plotWidth;
    j = Math.max(j + 1, 0);
    g.strokeStyle = colour; g.fillStyle = colour; g.lineWidth = 1.5;
    g.beginPath();
    var started = false;
    function to(xx, v) {
      if (v === null) { started = false; return; }
      if (!started) { g.moveTo(x, yOf(v)); started = true; }
      g.lineTo(xx, yOf(v));
    }
    while (j < idx.length) {
      var tj = T[idx[j]];
      if (tj > view.t1) break;
      var xj = Math.max(labelWidth, Math.floor(xOf(tj)));
      to(xj, cur);
      var k = lowerBound(idx, tAt(xj + 1));
      if (k <= j) k = j + 1;
      var lo = Infinity, hi = -Infinity, last = cur;
      if (k - j > 64) { lo = 0; hi = 1; }
      for (var q = j; q < k && k - j <= 64; q++) {
        var v = value(l, q);
        if (v !== null) { lo = Math.min(lo, v); hi = Math.max(hi, v); }
      }
      for (var r = k - 1; r >= j; r--) { var vv = value(l, r); if (vv !== null) { last = vv; break; } }
      if (cur !== null) { lo = Math.min(lo, cur); hi = Math.max(hi, cur); }
      if (hi >= lo && started) { g.moveTo(xj, yOf(lo)); g.lineTo(xj, yOf(hi)); g.moveTo(xj, yOf(last)); }
      else if (last !== null) { g.moveTo(xj, yOf(last)); started = true; }
      cur = last; x = xj; j = k;
    }
    to(xEnd, cur);
    g.stroke();
  }
  function drawText(g, l, y, h) {
    var idx = l.idx;
    g.font = '12px "DejaVu Sans Mono", monospace'; g.textBaseline = 'middle';
    var charW = 8;
    var j = lowerBound(idx, view.t0);
    var freeX = -Infinity;
    g.fillStyle = colours.text;
    while (j < idx.length) {
      var tj = T[idx[j]];
      if (tj > view.t1) break;
      var xj = xOf(tj);
      var k = lowerBound(idx, tAt(Math.floor(xj) + 1));
      if (k <= j) k = j + 1;
      var nextX = k < idx.length ? xOf(T[idx[k]]) : Infinity;
      if (k - j === 1 && xj >= freeX && nextX - xj >= charW) {
        g.fillText(charText(V[idx[j]]), xj, y + h / 2);
        freeX = xj + charW;
      } else {
        g.globalAlpha = 0.55;
        g.fillRect(Math.floor(xj), y + h / 2 - 5, 1, 10);
        g.globalAlpha = 1;
      }
      j = k;
    }
  }
  function drawBus(g, l, y, h) {
    var items = l.items;
    var j = Math.max(0, itemsAt(items, view.t0));
    g.font = '11px "DejaVu Sans Mono", monospace'; g.textBaseline = 'middle';
    var freeX = -Infinity;
    for (; j < items.length; j++) {
      var it = items[j];
      if (it.t0 > view.t1) break;
      if (it.t1 < view.t0) continue;
      var x0 = Math.max(labelWidth, xOf(it.t0)), x1 = Math.min(labelWidth + plotWidth, xOf(it.t1));
      var w = Math.max(2, x1 - x0);
      if (x0 + w < freeX) continue;
      g.fillStyle = it.nack ? '#f4c7c3' : '#f6d9e3';
      g.fillRect(x0, y + 5, w, h - 10);
      g.fillStyle = colours.bus; g.fillRect(x0, y + 5, 1.5, h - 10);
      var label = it.label;
      var room = w - 6;
      if (room > 20) {
        g.save(); g.beginPath(); g.rect(x0, y, w, h); g.clip();
        g.fillStyle = '#5b1230'; g.fillText(label, x0 + 4, y + h / 2);
        g.restore();
      }
      freeX = x0 + w + 1;
    }
  }
  function drawFrames(g, l, y, h) {
    var frames = l.frames;
    var freeX = -Infinity;
    for (var j = 0; j < frames.length; j++) {
      var f = frames[j];
      var next = j + 1 < frames.length ? frames[j + 1].t : Infinity;
      if (next < view.t0 || f.t > view.t1) continue;
      var x = Math.max(labelWidth, xOf(f.t));
      g.fillStyle = '#9aa3b5'; g.fillRect(Math.floor(x), y + 2, 1, h - 4);
      if (x < freeX || !f.img.complete || !f.img.naturalWidth) continue;
      var ih = h - 8, iw = f.img.naturalWidth * ih / f.img.naturalHeight;
      // Of pictures too close to draw each, the last is drawn: the look the display settled on.
      if (next !== Infinity && Math.max(labelWidth, xOf(next)) < x + iw + 6) continue;
      // Shrunk, a display's dots need smoothing to stay legible; the lane's clip cuts the last.
      g.imageSmoothingEnabled = ih < f.img.naturalHeight;
      g.drawImage(f.img, x + 2, y + 4, iw, ih);
      freeX = x + iw + 6;
    }
  }
  function draw() {
    var width = labelWidth + plotWidth + 8;
    var ga = axis.getContext('2d');
    drawAxis(ga, width);
    var g = canvas.getContext('2d');
    var total = lanes.reduce(function (s, l) { return s + l.height; }, 0) + 4;
    g.clearRect(0, 0, width, total);
    var step = niceStep(view.t1 - view.t0, plotWidth);
    g.strokeStyle = colours.grid; g.lineWidth = 1;
    for (var t = Math.ceil(view.t0 / step) * step; t <= view.t1; t += step) {
      var gx = Math.round(xOf(t)) + 0.5;
      g.beginPath(); g.moveTo(gx, 0); g.lineTo(gx, total); g.stroke();
    }
    var y = 0;
    lanes.forEach(function (l, li) {
      l.y = y;
      if (li % 2 === 1) { g.fillStyle = 'rgba(240,242,246,0.6)'; g.fillRect(0, y, width, l.height); }
      g.save(); g.beginPath(); g.rect(labelWidth, y, plotWidth, l.height); g.clip();
      if (l.type === 'level') drawSteps(g, l, y, l.height, levelOf, colours.level);
      else if (l.type === 'value') drawSteps(g, l, y, l.height, valueOf, colours.value);
      else if (l.type === 'text') drawText(g, l, y, l.height);
      else if (l.type === 'bus') drawBus(g, l, y, l.height);
      else if (l.type === 'frames') drawFrames(g, l, y, l.height);
      g.restore();
      g.fillStyle = colours.label; g.font = '12px "DejaVu Sans", sans-serif'; g.textBaseline = 'middle';
      g.fillText(l.name, 8, y + l.height / 2);
      g.strokeStyle = '#e3e6ec'; g.beginPath(); g.moveTo(0, y + l.height + 0.5); g.lineTo(width, y + l.height + 0.5); g.stroke();
      y += l.height;
    });
    // Past the first dropped entry the lanes show only what came before: say so over them.
    if (data.dropped) {
      var xd = Math.max(labelWidth, xOf(data.firstDrop));
      if (xd < labelWidth + plotWidth) {
        g.fillStyle = 'rgba(120,128,145,0.22)';
        g.fillRect(xd, 0, labelWidth + plotWidth - xd, total);
        ga.fillStyle = colours.muted;
        ga.fillText('not recorded', Math.min(xd + 4, labelWidth + plotWidth - 80), axisHeight / 2 + 8);
      }
    }
    if (cursorT !== null) cursorLine(g, total);
    document.body.setAttribute('data-view', view.t0 + ' ' + view.t1);
  }

  // ---- What every lane shows at a time
  function lineAround(l, j) {  // the line of serial text that holds byte j
    var s = l.text;
    var a = s.lastIndexOf('\n', j - 1) + 1;
    var b = s.indexOf('\n', j);
    if (b < 0) b = s.length;
    if (b - a > 160) { a = Math.max(a, j - 80); b = Math.min(b, j + 80); }
    var out = '';
    for (var q = a; q < b; q++) out += charText(s.charCodeAt(q));
    return out;
  }
  function readAt(l, t) {
    if (l.type === 'level' || l.type === 'value') {
      var j = upperBound(l.idx, t) - 1;
      var parts = [];
      var mode = null, level = null;
      for (; j >= 0 && (level === null || (l.type === 'level' && mode === null)); j--) {
        var e = l.idx[j], name = kinds[K[e]];
        if (name === 'mode') { if (mode === null) mode = String.fromCharCode(V[e]); continue; }
        if (level !== null) continue;
        if (name === 'pwm') level = 'PWM ' + V[e] + ' (' + Math.round(V[e] / 2.55) + ' %)';
        else if (name === 'digital' || name === 'input') level = V[e] ? 'HIGH' : 'LOW';
        else level = V[e] + (l.unit || '');
        level += ' since ' + formatTime(T[e]);
      }
      if (level !== null) parts.push(level);
      if (mode !== null) parts.push('mode ' + ({ o: 'OUTPUT', z: 'INPUT', Z: 'INPUT_PULLUP' }[mode] || mode));
      return parts.length ? parts.join(', ') : '\u2013';
    }
    if (l.type === 'text') {
      var b = upperBound(l.idx, t) - 1;
      if (b < 0) return '\u2013';
      return lineAround(l, b) + '  (last byte ' + formatTime(T[l.idx[b]]) + ')';
    }
    if (l.type === 'bus') {
      var q = itemsAt(l.items, t);
      if (q < 0) return '\u2013';
      var it = l.items[q];
      return (t <= it.t1 ? '' : 'last: ') + it.label + ' at ' + formatTime(it.t0);
    }
    if (l.type === 'frames') {
      var f = null;
      for (var r = 0; r < l.frames.length && l.frames[r].t <= t; r++) f = l.frames[r];
      return f ? 'as at ' + formatTime(f.t) : '\u2013';
    }
    return '';
  }
  var readout = document.getElementById('readout');
  function setCursor(t) {
    cursorT = t;
    document.getElementById('cursor-time').textContent = formatTime(Math.max(0, t));
    readout.textContent = '';
    var picture = document.getElementById('picture');
    picture.textContent = '';
    lanes.forEach(function (l) {
      var tr = document.createElement('tr');
      tr.setAttribute('data-lane', l.name);
      var a = document.createElement('td'); a.textContent = l.name;
      var b = document.createElement('td'); b.textContent = readAt(l, t);
      tr.appendChild(a); tr.appendChild(b); readout.appendChild(tr);
      if (l.type === 'frames') {
        var f = null;
        for (var r = 0; r < l.frames.length && l.frames[r].t <= t; r++) f = l.frames[r];
        if (f) {
          var img = document.createElement('img'); img.src = f.src; img.alt = l.name;
          picture.appendChild(img);
        }
      }
    });
    document.body.setAttribute('data-cursor', String(t));
    requestDraw();
  }

  // ---- Search in serial text
  var search = document.getElementById('search');
  var searchStatus = document.getElementById('search-status');
  var lastFind = { text: '', lane: 0, at: -1 };
  function find(text) {
    var serial = lanes.filter(function (l) { return l.type === 'text'; });
    if (!text || !serial.length) { searchStatus.textContent = ''; return; }
    if (text !== lastFind.text) lastFind = { text: text, lane: 0, at: -1 };
    for (var tries = 0; tries <= serial.length; tries++) {
      var l = serial[lastFind.lane % serial.length];
      var at = l.text.indexOf(text, lastFind.at + 1);
      if (at >= 0) {
        lastFind.at = at;
        var t = T[l.idx[at]], tEnd = T[l.idx[at + text.length - 1]];
        var span = Math.min(view.t1 - view.t0, Math.max((tEnd - t) * 4, 2000));
        setView(t - span / 3, t - span / 3 + span);
        setCursor(t);
        var count = 0;
        for (var p = l.text.indexOf(text); p >= 0; p = l.text.indexOf(text, p + 1)) count++;
        searchStatus.textContent = l.name + ': ' + formatTime(t);
        searchStatus.setAttribute('data-count', String(count));
        return;
      }
      lastFind.lane++; lastFind.at = -1;
    }
    searchStatus.textContent = 'not found';
  }
  search.addEventListener('keydown', function (e) { if (e.key === 'Enter') find(search.value); });

  // ---- Mouse and keys
  var drag = null;
  var tip = document.getElementById('tip');
  canvas.addEventListener('wheel', function (e) {
    e.preventDefault();
    var rect = canvas.getBoundingClientRect();
    if (e.shiftKey || Math.abs(e.deltaX) > Math.abs(e.deltaY)) pan((e.deltaX || e.deltaY) / 1000);
    else zoom(e.deltaY > 0 ? 1.25 : 0.8, e.clientX - rect.left);
  }, { passive: false });
  canvas.addEventListener('mousedown', function (e) {
    var rect = canvas.getBoundingClientRect();
    drag = { x: e.clientX, t0: view.t0, t1: view.t1, moved: false, left: rect.left };
  });
  window.addEventListener('mousemove', function (e) {
    if (drag) {
      var dx = e.clientX - drag.x;
      if (Math.abs(dx) > 3) drag.moved = true;
      if (drag.moved) {
        var dt = dx / plotWidth * (drag.t1 - drag.t0);
        setView(drag.t0 - dt, drag.t1 - dt);
      }
      return;
    }
    hover(e);
  });
  window.addEventListener('mouseup', function (e) {
    if (drag && !drag.moved) {
      var x = e.clientX - drag.left;
      if (x >= labelWidth) setCursor(tAt(x));
    }
    drag = null;
  });
  function hover(e) {
    var rect = canvas.getBoundingClientRect();
    var x = e.clientX - rect.left, y = e.clientY - rect.top;
    if (x < labelWidth || x > rect.width || y < 0 || y > rect.height) { tip.style.display = 'none'; return; }
    var l = null;
    for (var q = 0; q < lanes.length; q++) if (y >= lanes[q].y && y < lanes[q].y + lanes[q].height) l = lanes[q];
    if (!l) { tip.style.display = 'none'; return; }
    var t = tAt(x), text = '';
    if (l.type === 'text') {
      var j = lowerBound(l.idx, t);
      var best = -1, dist = 6;
      [j - 1, j].forEach(function (c) {
        if (c >= 0 && c < l.idx.length && Math.abs(xOf(T[l.idx[c]]) - x) <= dist) { best = c; dist = Math.abs(xOf(T[l.idx[c]]) - x); }
      });
      if (best >= 0) {
        var v = V[l.idx[best]];
        text = charText(v) + '  0x' + hex(v) + '  at ' + formatTime(T[l.idx[best]]) + '\n' + lineAround(l, best);
      }
    } else {
      text = formatTime(Math.max(0, t)) + '\n' + readAt(l, t);
    }
    if (!text) { tip.style.display = 'none'; return; }
    tip.textContent = l.name + ': ' + text;
    tip.style.left = (e.clientX + 14) + 'px'; tip.style.top = (e.clientY + 14) + 'px';
    tip.style.display = 'block';
  }
  canvas.addEventListener('mouseleave', function () { tip.style.display = 'none'; });
  window.addEventListener('keydown', function (e) {
    if (e.target === search) return;
    if (e.key === '+' || e.key === '=') zoom(0.5);
    else if (e.key === '-' || e.key === '_') zoom(2);
    else if (e.key === 'ArrowLeft') pan(-0.1);
    else if (e.key === 'ArrowRight') pan(0.1);
    else if (e.key === 'Home' || e.key === '0') setView(0, fitEnd);
    else if (e.key === '/') { search.focus(); e.preventDefault(); return; }
    else return;
    e.preventDefault();
  });
  window.addEventListener('resize', function () { sizeCanvases(); requestDraw(); });

  // ---- Start
  var info = formatTime(endTime) + ' of board time, ' + n + ' entries';
  if (data.dropped) info += '; the trace filled up: ' + data.dropped + ' later entries dropped, the first at ' + formatTime(data.firstDrop);
  document.getElementById('info').textContent = info;
  sizeCanvases();
  clampView();
  draw();
  setCursor(0);
  // What scripts that drive the page (and its tests) use: the mapping between time and the
  // canvas, and the view.
  window.norvPage = { xOf: xOf, tAt: tAt, setView: setView, setCursor: setCursor, find: find, lanes: lanes, view: view };
  document.body.setAttribute('data-ready', String(Math.round(performance.now())));
})();
