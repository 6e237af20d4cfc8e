// Checks of the run page of SettingsLcd, put into a copy of the page after its own script. They
// drive it as a person does (a search, a click) and write what they found into the page, where
// the headless browser's dump of the document shows it.
(function () {
  'use strict';
  var out = [];
  function check(name, ok, detail) { out.push((ok ? 'ok ' : 'fail ') + name + (ok ? '' : ': ' + detail)); }
  function row(lane) {
    var tr = document.querySelector('#readout tr[data-lane="' + lane + '"]');
    return tr ? tr.lastChild.textContent : null;
  }
  var page = window.norvPage;
  check('the page started', !!page, 'window.norvPage is missing');
  var lanes = Array.prototype.map.call(document.querySelectorAll('#readout tr'), function (tr) {
    return tr.getAttribute('data-lane');
  });
  ['LCD at 0x27', 'Serial out', 'Serial in', 'I2C 0x27', 'I2C 0x50'].forEach(function (name) {
    check('lane ' + name, lanes.indexOf(name) >= 0, 'lanes are ' + lanes.join(', '));
  });

  // A search jumps to the serial line and puts the cursor on its first byte.
  page.find('saved 21.5');
  var status = document.getElementById('search-status').textContent;
  check('search finds the line', /^Serial out: 0\.5\d+ s$/.test(status), status);
  check('cursor on the line', /saved 21\.5/.test(row('Serial out')), row('Serial out'));

  // The EEPROM's write of the new set point, decoded, and its polling while it writes.
  var eeprom = page.lanes.filter(function (l) { return l.name === 'I2C 0x50'; })[0].items;
  var write = eeprom.filter(function (it) { return it.t0 > 400000 && it.bytes.length === 7; })[0];
  page.setCursor(write ? (write.t0 + write.t1) / 2 : 0);
  check('the write to the EEPROM', /^W 00 00 A5 00 D7 00 01 at 0\.5/.test(row('I2C 0x50')), row('I2C 0x50'));
  page.setCursor(write ? write.t1 + 150 : 0);
  check('its write cycle refuses the address', /^W NACK \(status 2\) at 0\.51/.test(row('I2C 0x50')), row('I2C 0x50'));

  // A click at 0.7 s reads every lane there.
  page.setView(0, 1000000);
  var canvas = document.getElementById('lanes');
  var rect = canvas.getBoundingClientRect();
  var x = Math.round(page.xOf(700000));
  var at = page.tAt(x);
  canvas.dispatchEvent(new MouseEvent('mousedown', { clientX: rect.left + x, clientY: rect.top + 5, bubbles: true }));
  window.dispatchEvent(new MouseEvent('mouseup', { clientX: rect.left + x, clientY: rect.top + 5, bubbles: true }));
  var shown = document.getElementById('cursor-time').textContent;
  check('the click sets the cursor', Math.abs(Number(document.body.getAttribute('data-cursor')) - at) < 1 &&
        /^0\.7\d{5} s$/.test(shown), shown);
  check('the input lane there', /set 21\.5/.test(row('Serial in')), row('Serial in'));
  check('the display there', /^as at 0\.\d+ s$/.test(row('LCD at 0x27') || ''), row('LCD at 0x27'));

  var pre = document.createElement('pre');
  pre.id = 'norv-check';
  pre.textContent = out.join('\n') + '\ndone';
  document.body.appendChild(pre);
})();
