// The web CDU: draws the page messages the server streams and sends the key words of the
// keys pressed, one at a time and in order. Tapping a screen row's half presses its line key;
// brightness, night and key click are kept per browser; ?view=screen shows the screen alone.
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
      arrowHelp: [['\u2191 \u2193', 'the scroll keys']],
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
      arrowHelp: [['\u2191  Page Up', 'PREV PAGE'], ['\u2193  Page Down', 'NEXT PAGE'],
        ['Delete', 'DEL']],
    },
  };
  const unit = LOOKS[look];

  const $ = (id) => document.getElementById(id);
  const statusLine = $('status');
  const banner = $('banner');
  const keysByWord = new Map();
  const NO_GAUGE = 'NO LINK TO THE SIMULATOR';
  const NO_SERVER = 'NO LINK TO TAVISK-CDU';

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

  // The screen: 14 rows of 24 cells; a row whose sides overlap gets more, condensed cells.
  const MAX_COLUMNS = 32;
  const cells = [];
  const rows = [];
  function buildScreen() {
    const screen = $('screen');
    for (let r = 0; r < ROWS; r++) {
      const row = document.createElement('div');
      row.className = 'row';
      row.dataset.columns = String(COLUMNS);
      screen.insertBefore(row, banner);
      rows.push(row);
      cells.push([]);
      setColumns(r, COLUMNS);
    }
  }

  function setColumns(r, n) {
    const row = rows[r];
    const line = cells[r];
    while (line.length < n) {
      const cell = document.createElement('span');
      cell.className = 'cell';
      row.appendChild(cell);
      line.push(cell);
    }
    while (line.length > n) {
      row.removeChild(line.pop());
    }
    if (row.dataset.columns !== String(n)) {
      // Laid out n cells wide, then squeezed back into the screen: every character stays.
      const wide = n !== COLUMNS;
      row.dataset.columns = String(n);
      row.classList.toggle('condensed', wide);
      row.style.gridTemplateColumns = wide ? `repeat(${n}, 1fr)` : '';
      row.style.width = wide ? `${(100 * n) / COLUMNS}%` : '';
      row.style.transform = wide ? `scaleX(${COLUMNS / n})` : '';
    }
  }

  const COLOUR = /^#[0-9A-Fa-f]{6}$/;
  function draw(page) {
    for (let r = 0; r < ROWS; r++) {
      const row = page.rows && page.rows[r] ? page.rows[r] : { small: false, runs: [] };
      const wanted = Number(row.columns);
      const n = Number.isInteger(wanted) && wanted > COLUMNS && wanted <= MAX_COLUMNS
        ? wanted : COLUMNS;
      setColumns(r, n);
      rows[r].classList.toggle('small', row.small === true);
      const glyphs = new Array(n).fill('');
      const colours = new Array(n).fill('');
      const inverse = new Array(n).fill(false);
      for (const run of row.runs || []) {
        const colour = COLOUR.test(run.colour) ? run.colour : '#FFFFFF';
        Array.from(String(run.text)).forEach((ch, i) => {
          const x = run.x + i;
          if (x >= 0 && x < n) {
            glyphs[x] = ch;
            colours[x] = colour;
            inverse[x] = run.inverse === true;
          }
        });
      }
      for (let c = 0; c < n; c++) {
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

  // While the gauge (or tavisk-cdu) is away the screen shows no page, only why.
  const EMPTY = { rows: [] };
  let lastPage = EMPTY;
  let linkText = 'CONNECTING';
  function showLink(text) {
    linkText = text;
    banner.textContent = text;
    banner.hidden = text === '';
    draw(text === '' ? lastPage : EMPTY);
  }

  function showStatus(text, kind) {
    statusLine.textContent = text;
    statusLine.className = 'status' + (kind ? ' ' + kind : '');
  }

  let gaugeText = 'waiting for the gauge';
  function listen() {
    const events = new EventSource('events');
    events.addEventListener('page', (e) => {
      lastPage = JSON.parse(e.data);
      if (linkText === '') {
        draw(lastPage);
      }
    });
    events.addEventListener('gauge', (e) => {
      const connected = e.data === 'connected';
      gaugeText = connected ? `${unit.name} gauge connected` : 'waiting for the gauge';
      showStatus(gaugeText, connected ? 'connected' : '');
      showLink(connected ? '' : NO_GAUGE);
    });
    events.addEventListener('error', () => {
      showStatus('no connection to tavisk-cdu, trying again', 'error');
      showLink(NO_SERVER);
    });
  }

  // Keys go one after the other, so the gauge gets them in the order they were pressed.
  let queue = Promise.resolve();
  function press(word) {
    keyClick();
    queue = queue.then(async () => {
      try {
        const answer = await fetch('key', {
          method: 'POST',
          headers: { 'Content-Type': 'text/plain' },
          body: word,
        });
        if (!answer.ok) {
          const reason = (await answer.text()).trim();
          if (answer.status === 503 && /gauge/.test(reason)) {
            showStatus(`${NO_GAUGE}: key not sent`, 'error');
          } else {
            showStatus(reason || `key refused (${answer.status})`, 'error');
          }
        }
      } catch (_) {
        showStatus('no connection to tavisk-cdu', 'error');
      }
    });
  }

  // A screen row's left or right half is its line key: rows 1-2 are line 1, and so on.
  function rowKey(e) {
    const row = e.target.closest('.row');
    const r = rows.indexOf(row);
    if (r < 1 || r > 12) {
      return null;
    }
    const box = $('screen').getBoundingClientRect();
    const side = e.clientX < box.left + box.width / 2 ? 'lsk' : 'rsk';
    return side + Math.floor((r + 1) / 2);
  }

  // Settings of this browser: brightness by day and by night, night on or off, key click.
  const STORE = 'tavisk-cdu.';
  function load(name, fallback) {
    try {
      const value = JSON.parse(localStorage.getItem(STORE + name));
      return typeof value === typeof fallback ? value : fallback;
    } catch (_) {
      return fallback;
    }
  }
  function save(name, value) {
    try {
      localStorage.setItem(STORE + name, JSON.stringify(value));
    } catch (_) {
      // Private windows may refuse: the setting lasts for this page.
    }
  }
  const level = (v, fallback) =>
    Number.isFinite(v) ? Math.min(1, Math.max(0.2, Math.round(v * 10) / 10)) : fallback;
  const settings = {
    day: level(load('day', 1), 1),
    night: level(load('night', 0.5), 0.5),
    isNight: load('isNight', false),
    click: load('click', false),
  };

  function control(name) {
    return document.querySelector(`[data-control="${name}"]`);
  }

  function applySettings() {
    const brightness = settings.isNight ? settings.night : settings.day;
    document.documentElement.style.setProperty('--brightness', String(brightness));
    document.body.classList.toggle('night', settings.isNight);
    control('night').setAttribute('aria-pressed', String(settings.isNight));
    control('click').setAttribute('aria-pressed', String(settings.click));
  }

  function changeSetting(name) {
    const mode = settings.isNight ? 'night' : 'day';
    if (name === 'dim' || name === 'bright') {
      settings[mode] = level(settings[mode] + (name === 'dim' ? -0.1 : 0.1), settings[mode]);
      save(mode, settings[mode]);
    } else if (name === 'night') {
      settings.isNight = !settings.isNight;
      save('isNight', settings.isNight);
    } else if (name === 'click') {
      settings.click = !settings.click;
      save('click', settings.click);
      keyClick();
    } else if (name === 'help') {
      toggleHelp();
      return;
    }
    applySettings();
  }

  // A short click made on the spot: no sound files.
  let audio = null;
  function keyClick() {
    if (!settings.click) {
      return;
    }
    try {
      audio = audio || new (window.AudioContext || window.webkitAudioContext)();
      if (audio.state === 'suspended') {
        audio.resume();
      }
      const t = audio.currentTime;
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 2200;
      gain.gain.setValueAtTime(0.12, t);
      gain.gain.exponentialRampToValueAtTime(0.001, t + 0.02);
      tone.connect(gain).connect(audio.destination);
      tone.start(t);
      tone.stop(t + 0.025);
    } catch (_) {
      // No audio here: keys work without their click.
    }
  }

  // The screen stays on while the page is seen, where the browser can keep it on.
  let wakeLock = null;
  async function keepAwake() {
    if (!navigator.wakeLock || wakeLock || document.visibilityState !== 'visible') {
      return;
    }
    try {
      wakeLock = await navigator.wakeLock.request('screen');
      wakeLock.addEventListener('release', () => { wakeLock = null; });
    } catch (_) {
      wakeLock = null;
    }
  }

  function buildHelp() {
    const lines = [
      ['A-Z  0-9  .', 'type the character'],
      ['Space  /', 'SP and /'],
      ['Backspace', 'CLR'],
      ['F1 - F6', 'line keys 1L - 6L'],
      ['Shift + F1 - F6', 'line keys 1R - 6R'],
      ...unit.arrowHelp,
      ['?', 'this list'],
      ['Esc', 'closes it'],
    ];
    const table = $('help-keys');
    for (const [keys, what] of lines) {
      const tr = table.insertRow();
      tr.insertCell().textContent = keys;
      tr.insertCell().textContent = what;
    }
  }

  function toggleHelp(open) {
    const help = $('help');
    help.hidden = open === undefined ? !help.hidden : !open;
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
    if (new URLSearchParams(location.search).get('view') === 'screen') {
      document.body.classList.add('view-screen');
    }
    buildScreen();
    buildKeys();
    buildHelp();
    applySettings();
    $('cdu').addEventListener('click', (e) => {
      const key = e.target.closest('button[data-key]');
      if (key) {
        press(key.dataset.key);
        return;
      }
      const setting = e.target.closest('button[data-control]');
      if (setting) {
        changeSetting(setting.dataset.control);
        return;
      }
      const word = rowKey(e);
      if (word) {
        flash(word);
        press(word);
      }
    });
    // A key keeps no focus, so Space and Enter never press the last key clicked again.
    $('cdu').addEventListener('mousedown', (e) => {
      if (e.target.closest('button')) {
        e.preventDefault();
      }
    });
    $('help').addEventListener('click', () => toggleHelp(false));
    document.addEventListener('keydown', (e) => {
      if (e.key === '?' || (e.key === 'Escape' && !$('help').hidden)) {
        e.preventDefault();
        toggleHelp(e.key === '?' ? undefined : false);
        return;
      }
      const word = $('help').hidden ? wordForKey(e) : null;
      if (word) {
        e.preventDefault();
        flash(word);
        press(word);
      }
    });
    document.addEventListener('visibilitychange', keepAwake);
    document.addEventListener('pointerdown', keepAwake);
    keepAwake();
    showStatus(gaugeText, '');
    showLink('CONNECTING');
    listen();
  }

  start();
})();
