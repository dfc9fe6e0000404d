// The web CDU: draws the page messages the server streams and sends the key words of the
// keys pressed, one at a time and in order.
'use strict';

(() => {
  const COLUMNS = 24;
  const ROWS = 14;
  const look = document.body.dataset.look === 'boeing' ? 'boeing' : 'airbus';

  // [caption, key word]; null leaves a gap.
  const LOOKS = {
    airbus: {
      name: 'Airbus',
      functions: [
        [['DIR', 'DIR'], ['INIT', 'INIT'], ['DATA', 'DATA'], ['MENU', 'MENU'], ['\u2191', 'UP']],
        [['F-PLN', 'FPLN'], ['RAD NAV', 'RADNAV'], ['AIRPORT', 'AIRPORT'], null, ['\u2193', 'DOWN']],
      ],
      lastLetters: [['Z', 'Z'], ['/', 'slash'], ['SP', 'space'], null, ['CLR', 'clear']],
      arrows: { ArrowUp: 'UP', ArrowDown: 'DOWN' },
    },
    boeing: {
      name: 'Boeing',
      functions: [
        [['INIT REF', 'initref'], ['RTE', 'rte'], ['DEP ARR', 'deparr'], ['LEGS', 'legs'],
          ['PROG', 'prog']],
        [['MENU', 'menu'], null, ['PREV PAGE', 'prev'], ['NEXT PAGE', 'next'], null],
      ],
      lastLetters: [['Z', 'Z'], ['SP', 'space'], ['DEL', 'del'], ['/', 'slash'], ['CLR', 'clear']],
      arrows: { ArrowUp: 'prev', ArrowDown: 'next', PageUp: 'prev', PageDown: 'next' },
    },
  };
  const unit = LOOKS[look];

  const $ = (id) => document.getElementById(id);
  const statusLine = $('status');
  const keysByWord = new Map();

  function makeKey(parent, entry, className) {
    if (entry === null) {
      const gap = document.createElement('span');
      gap.className = 'gap';
      parent.appendChild(gap);
      return;
    }
    const [caption, word] = entry;
    const key = document.createElement('button');
    key.type = 'button';
    key.className = className;
    key.dataset.key = word;
    key.textContent = caption;
    key.setAttribute('aria-label', word);
    parent.appendChild(key);
    keysByWord.set(word, key);
  }

  function buildKeys() {
    document.title = `Tavisk CDU (${unit.name})`;
    const display = $('display');
    for (let i = 1; i <= 6; i++) {
      for (const [side, column] of [['lsk', 1], ['rsk', 3]]) {
        makeKey(display, ['', side + i], side === 'lsk' ? 'key lsk left' : 'key lsk right');
        const key = keysByWord.get(side + i);
        key.style.gridColumn = String(column);
        // Label and data line of row i; the key sits at the data line.
        key.style.gridRow = `${2 * i} / span 2`;
      }
    }
    for (const line of unit.functions) {
      for (const entry of line) {
        const arrow = entry && entry[0].length === 1;
        makeKey($('functions'), entry, arrow ? 'key arrow' : 'key');
      }
    }
    for (const d of ['1', '2', '3', '4', '5', '6', '7', '8', '9', '.', '0']) {
      makeKey($('digits'), [d, d], 'key');
    }
    const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXY';
    for (const c of letters) {
      makeKey($('letters'), [c, c], 'key');
    }
    for (const entry of unit.lastLetters) {
      makeKey($('letters'), entry, entry && entry[0].length > 1 ? 'key word' : 'key');
    }
  }

  // The screen: 14 rows of 24 cells.
  const cells = [];
  const rows = [];
  function buildScreen() {
    const screen = $('screen');
    for (let r = 0; r < ROWS; r++) {
      const row = document.createElement('div');
      row.className = 'row';
      const line = [];
      for (let c = 0; c < COLUMNS; c++) {
        const cell = document.createElement('span');
        cell.className = 'cell';
        row.appendChild(cell);
        line.push(cell);
      }
      screen.appendChild(row);
      rows.push(row);
      cells.push(line);
    }
  }

  const COLOUR = /^#[0-9A-Fa-f]{6}$/;
  function draw(page) {
    for (let r = 0; r < ROWS; r++) {
      const row = page.rows && page.rows[r] ? page.rows[r] : { small: false, runs: [] };
      rows[r].classList.toggle('small', row.small === true);
      const glyphs = new Array(COLUMNS).fill('');
      const colours = new Array(COLUMNS).fill('');
      const inverse = new Array(COLUMNS).fill(false);
      for (const run of row.runs || []) {
        const colour = COLOUR.test(run.colour) ? run.colour : '#FFFFFF';
        Array.from(String(run.text)).forEach((ch, i) => {
          const x = run.x + i;
          if (x >= 0 && x < COLUMNS) {
            glyphs[x] = ch;
            colours[x] = colour;
            inverse[x] = run.inverse === true;
          }
        });
      }
      for (let c = 0; c < COLUMNS; c++) {
        const cell = cells[r][c];
        if (cell.textContent !== glyphs[c]) {
          cell.textContent = glyphs[c];
        }
        const fg = inverse[c] ? '#000000' : colours[c];
        const bg = inverse[c] ? colours[c] : '';
        if (cell.dataset.fg !== fg || cell.dataset.bg !== bg) {
          cell.style.color = fg;
          cell.style.backgroundColor = bg;
          cell.dataset.fg = fg;
          cell.dataset.bg = bg;
        }
      }
    }
  }

  function showStatus(text, kind) {
    statusLine.textContent = text;
    statusLine.className = 'status' + (kind ? ' ' + kind : '');
  }

  let gaugeText = 'waiting for the gauge';
  function listen() {
    const events = new EventSource('events');
    events.addEventListener('page', (e) => draw(JSON.parse(e.data)));
    events.addEventListener('gauge', (e) => {
      const connected = e.data === 'connected';
      gaugeText = connected ? `${unit.name} gauge connected` : 'waiting for the gauge';
      showStatus(gaugeText, connected ? 'connected' : '');
    });
    events.addEventListener('error', () => {
      showStatus('no connection to tavisk-cdu, trying again', 'error');
    });
  }

  // Keys go one after the other, so the gauge gets them in the order they were pressed.
  let queue = Promise.resolve();
  function press(word) {
    queue = queue.then(async () => {
      try {
        const answer = await fetch('key', {
          method: 'POST',
          headers: { 'Content-Type': 'text/plain' },
          body: word,
        });
        if (!answer.ok) {
          showStatus((await answer.text()).trim() || `key refused (${answer.status})`, 'error');
        }
      } catch (_) {
        showStatus('no connection to tavisk-cdu', 'error');
      }
    });
  }

  function flash(word) {
    const key = keysByWord.get(word);
    if (key) {
      key.classList.add('pressed');
      setTimeout(() => key.classList.remove('pressed'), 120);
    }
  }

  // The computer's keyboard: letters, digits, space, slash and the decimal point type;
  // Backspace is CLR; F1-F6 are the left line-select keys, with Shift the right ones.
  function wordForKey(e) {
    if (e.ctrlKey || e.altKey || e.metaKey) {
      return null;
    }
    const k = e.key;
    const f = /^F([1-6])$/.exec(k);
    if (f) {
      return (e.shiftKey ? 'rsk' : 'lsk') + f[1];
    }
    if (/^[A-Za-z0-9.]$/.test(k)) {
      return k.toUpperCase();
    }
    if (k === ' ') {
      return 'space';
    }
    if (k === '/') {
      return 'slash';
    }
    if (k === 'Backspace') {
      return 'clear';
    }
    if (k === 'Delete' && look === 'boeing') {
      return 'del';
    }
    return unit.arrows[k] || null;
  }

  function start() {
    buildScreen();
    buildKeys();
    $('cdu').addEventListener('click', (e) => {
      const key = e.target.closest('button[data-key]');
      if (key) {
        press(key.dataset.key);
      }
    });
    // A key keeps no focus, so Space and Enter never press the last key clicked again.
    $('cdu').addEventListener('mousedown', (e) => {
      if (e.target.closest('button')) {
        e.preventDefault();
      }
    });
    document.addEventListener('keydown', (e) => {
      const word = wordForKey(e);
      if (word) {
        e.preventDefault();
        flash(word);
        press(word);
      }
    });
    showStatus(gaugeText, '');
    listen();
  }

  start();
})();
