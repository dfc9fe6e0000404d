// The pairing page, on the computer that runs tavisk-cdu: a fresh single-use code at every
// load, drawn as a QR code per network address of the computer, the look, the gauge and the
// browsers connected now, and the button that forgets every tablet.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  let code = '';

  // The QR code of a text, drawn module by module on a canvas (no markup from text).
  function drawCode(canvas, text) {
    const qr = qrcode(0, 'M');
    qr.addData(text);
    qr.make();
    const count = qr.getModuleCount();
    const quiet = 4;
    // Whole pixels per module, drawn as they are: a camera (or a decoder) sees sharp edges.
    const scale = 6;
    const size = (count + 2 * quiet) * scale;
    canvas.width = size;
    canvas.height = size;
    canvas.style.width = size + 'px';
    canvas.style.height = size + 'px';
    const g = canvas.getContext('2d');
    g.fillStyle = '#ffffff';
    g.fillRect(0, 0, size, size);
    g.fillStyle = '#000000';
    for (let row = 0; row < count; row += 1) {
      for (let col = 0; col < count; col += 1) {
        if (qr.isDark(row, col)) {
          g.fillRect((col + quiet) * scale, (row + quiet) * scale, scale, scale);
        }
      }
    }
  }

  function showCodes(addresses) {
    const box = $('codes');
    box.textContent = '';
    for (const address of addresses) {
      const item = document.createElement('figure');
      item.className = 'code';
      const canvas = document.createElement('canvas');
      canvas.setAttribute('role', 'img');
      canvas.setAttribute('aria-label', 'QR code of ' + address);
      canvas.dataset.address = address;
      drawCode(canvas, address);
      const text = document.createElement('figcaption');
      text.className = 'address';
      text.textContent = address;
      item.append(canvas, text);
      box.append(item);
    }
  }

  async function newCode() {
    const answer = await fetch('pair/code', { method: 'POST', cache: 'no-store' });
    if (!answer.ok) {
      throw new Error('no code (' + answer.status + ')');
    }
    const made = await answer.json();
    code = made.code;
    showCodes(made.addresses);
    $('no-network').hidden = !(code && made.addresses.length === 0);
  }

  function showState(state) {
    $('look').textContent = { airbus: 'Airbus', boeing: 'Boeing' }[state.look]
      || 'that of the gauge, once it connects';
    $('gauge').textContent = state.gauge ? 'connected' : 'not connected';
    $('loopback-only').hidden = state.network;
    $('how').hidden = !state.network;
    const rows = $('browsers');
    rows.textContent = '';
    for (const browser of state.browsers) {
      const row = document.createElement('tr');
      const address = document.createElement('td');
      address.textContent = browser.address + (browser.local ? ' (this computer)' : '');
      const since = document.createElement('td');
      since.textContent = new Date(browser.since).toLocaleString();
      row.append(address, since);
      rows.append(row);
    }
    $('no-browsers').hidden = state.browsers.length > 0;
  }

  async function refresh() {
    try {
      const answer = await fetch('pair/state?code=' + encodeURIComponent(code),
                                 { cache: 'no-store' });
      if (!answer.ok) {
        throw new Error('tavisk-cdu answered ' + answer.status);
      }
      const state = await answer.json();
      showState(state);
      // A code that paired a browser pairs no other: the next tablet gets a new one.
      if (state.network && code && !state.codeLive) {
        await newCode();
      }
      if ($('message').dataset.kind === 'link') {
        $('message').textContent = '';
        $('message').dataset.kind = '';
      }
    } catch (error) {
      $('message').textContent = 'No link to tavisk-cdu: is it still running?';
      $('message').dataset.kind = 'link';
    }
  }

  $('forget').addEventListener('click', async () => {
    if (!window.confirm('Forget every paired tablet and phone? Each must be paired again.')) {
      return;
    }
    try {
      const answer = await fetch('pair/forget', { method: 'POST', cache: 'no-store' });
      if (!answer.ok) {
        throw new Error('tavisk-cdu answered ' + answer.status);
      }
      // The server says how long the forgetting lasts: a key it cannot keep lasts until it ends.
      const result = await answer.json();
      $('message').textContent = result.message;
      $('message').dataset.kind = result.forgotten ? 'forgotten' : '';
      if (result.forgotten) {
        await newCode();
        await refresh();
      }
    } catch (error) {
      $('message').textContent = 'Not forgotten: ' + error.message;
    }
  });

  (async () => {
    try {
      await newCode();
    } catch (error) {
      $('message').textContent = 'No pairing code: ' + error.message;
    }
    await refresh();
    setInterval(refresh, 2000);
  })();
})();
