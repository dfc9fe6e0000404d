// The web CDU: draws the page messages the server streams and sends the key words of the
// keys pressed, one at a time and in order. The keys are those of the look the server tells
// (the look it was started with, or the gauge's own), laid out from the window's size alone.
// Tapping a screen row's half presses its line key; every key has its key on the computer's
// keyboard; brightness, night and key click are kept per browser; ?view=screen shows the screen
// alone. When there is no page to show, the screen says why and what to do.
'use strict';

(() => {
  const COLUMNS = 24;
  const ROWS = 14;
  const MAX_COLUMNS = 32;

  // Each look's keys as [caption, key word] (a caption's lines as on the unit's key); null
  // leaves a place free. The function keys take
  // ten places in two rows of five; where letters and digits share a panel, its key takes the
  // first free place. The edit keys end the letters' last row.
  const LOOKS = {
    airbus: {
      name: 'Airbus',
      functions: [['DIR', 'DIR'], ['INIT', 'INIT'], ['DATA', 'DATA'], ['MENU', 'MENU'],
        ['\u2191', 'UP'], ['F-PLN', 'FPLN'], ['RAD\nNAV', 'RADNAV'], ['AIRPORT', 'AIRPORT'], null,
        ['\u2193', 'DOWN']],
      edit: [['/', 'slash'], ['SP', 'space'], null, ['CLR', 'clear']],
      // The computer's keys for the function keys: Ctrl and a letter of the key's name, and
      // the arrows (or Page Up / Page Down) for the scroll keys.
      ctrl: { d: 'DIR', i: 'INIT', a: 'DATA', m: 'MENU', f: 'FPLN', r: 'RADNAV', p: 'AIRPORT' },
      plain: { ArrowUp: 'UP', ArrowDown: 'DOWN', PageUp: 'UP', PageDown: 'DOWN' },
      plainHelp: [['\u2191 or Page Up', 'UP'], ['\u2193 or Page Down', 'DOWN']],
    },
    boeing: {
      name: 'Boeing',
      functions: [['INIT\nREF', 'initref'], ['RTE', 'rte'], ['DEP\nARR', 'deparr'], ['LEGS', 'legs'],
        ['PROG', 'prog'], ['MENU', 'menu'], null, ['PREV\nPAGE', 'prev'], ['NEXT\nPAGE', 'next'],
        null],
      edit: [['SP', 'space'], ['DEL', 'del'], ['/', 'slash'], ['CLR', 'clear']],
      ctrl: { i: 'initref', r: 'rte', d: 'deparr', l: 'legs', p: 'prog', m: 'menu' },
      plain: { ArrowUp: 'prev', ArrowDown: 'next', PageUp: 'prev', PageDown: 'next',
        Delete: 'del' },
      plainHelp: [['\u2191 or Page Up', 'PREV PAGE'], ['\u2193 or Page Down', 'NEXT PAGE'],
        ['Delete', 'DEL']],
    },
  };
  const DIGITS = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '.', '0'];
  const LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';

  // Sizes in keys (--k). The display: a line key, the screen of 24 cells of 0.26 k with a
  // margin on each side, a line key; 14 rows of half a key, so a line key is a key high. Where
  // the keys would fall short of a finger's size (upright phones, whose width sets the size),
  // the screen gives up some of its width, down to NARROW_SCREEN, and its text shrinks with it.
  const SCREEN = 6.36;
  const NARROW_SCREEN = 5.8;
  const DISPLAY_HEIGHT = 7;
  const BAR = 1;
  const GAP = 0.1;
  const MARGIN = 2; // px around the unit
  const RIM = 0.15;
  const ROOMY = 56; // px: keys this large are no phone's
  // The keys' arrangements: all keys (digits beside the letters), or letters and digits on
  // one panel that its key switches, for windows where all cannot keep a finger's size.
  const PADS = {
    all8: { columns: 8, rows: 8, digits: [0, 2, 3, 4], letters: [3, 2, 5, 6] },
    all9: { columns: 9, rows: 7, digits: [0, 2, 3, 4], letters: [3, 2, 6, 5] },
    panel6: { columns: 6, rows: 7, panel: true, letters: [0, 2, 6, 5] },
    panel8: { columns: 8, rows: 6, panel: true, letters: [0, 2, 8, 4] },
  };
  // A finger's size in CSS px; 40 on phones smaller than 360 x 640.
  const FINGER = 44;
  const SMALL_FINGER = 40;

  const $ = (id) => document.getElementById(id);
  const statusLine = $('status');
  const banner = $('banner');
  const pad = $('pad');
  const keysByWord = new Map();
  let look = LOOKS[document.body.dataset.look] ? document.body.dataset.look : '';
  let unit = LOOKS[look] || null;
  let arrangement = null;

  const NO_GAUGE = 'NO LINK TO THE SIMULATOR';
  const WAITING = 'WAITING FOR THE SIMULATOR';
  const NO_GAUGE_YET = 'NO GAUGE SINCE TAVISK-CDU STARTED';
  const NO_SERVER = 'NO LINK TO TAVISK-CDU';
  const NOT_ANSWERING = 'SIMULATOR NOT ANSWERING';

  function makeKey(parent, entry, className, area) {
    if (entry === null) {
      return null;
    }
    const [caption, word] = entry;
    const key = document.createElement('button');
    key.type = 'button';
    key.className = className;
    key.dataset.key = word;
    key.setAttribute('aria-label', word);
    const label = document.createElement('span');
    label.className = 'label';
    label.textContent = caption;
    key.appendChild(label);
    if (area) {
      key.style.gridArea = area;
    }
    parent.appendChild(key);
    keysByWord.set(word, key);
    return key;
  }

  // grid-area of a rectangle at column c, row r (from 0), w wide and h high.
  const area = (c, r, w = 1, h = 1) => `${r + 1} / ${c + 1} / span ${h} / span ${w}`;

  function buildLineKeys() {
    const display = $('display');
    for (let i = 1; i <= 6; i++) {
      for (const [side, column] of [['lsk', 1], ['rsk', 3]]) {
        // Label and data row of line i: the key is beside both.
        makeKey(display, ['', side + i], `key lsk ${side === 'lsk' ? 'left' : 'right'}`,
          `${2 * i} / ${column} / span 2 / span 1`);
      }
    }
  }

  // The keys of the look in the arrangement: function keys in two rows of five across the
  // top, then the digits and the letters, or the panel of either.
  function buildPad() {
    for (const [word, key] of keysByWord) {
      if (!key.classList.contains('lsk')) {
        keysByWord.delete(word);
      }
    }
    pad.textContent = '';
    if (!unit) {
      return;
    }
    const layout = PADS[arrangement.pad];
    pad.style.gridTemplateColumns = `repeat(${layout.columns}, var(--k))`;
    pad.style.gridTemplateRows = `repeat(${layout.rows}, var(--k))`;
    const functions = document.createElement('div');
    functions.className = 'functions';
    functions.style.gridArea = area(0, 0, layout.columns, 2);
    pad.appendChild(functions);
    let toggleAt = layout.panel ? unit.functions.indexOf(null) : -1;
    unit.functions.forEach((entry, i) => {
      const where = area(i % 5, Math.floor(i / 5));
      if (i === toggleAt) {
        const toggle = document.createElement('button');
        toggle.type = 'button';
        toggle.className = 'panel-toggle';
        toggle.dataset.panel = 'toggle';
        toggle.style.gridArea = where;
        toggle.innerHTML = '<span class="label"></span>';
        functions.appendChild(toggle);
        return;
      }
      const arrow = entry && entry[0].length === 1;
      makeKey(functions, entry, arrow ? 'key arrow' : 'key', where);
    });
    // Letters, then the edit keys at the end of their last row.
    const [lc, lr, lw] = layout.letters;
    const letters = Array.from(LETTERS, (c) => [c, c]).concat(unit.edit);
    letters.forEach((entry, i) => {
      const where = area(lc + (i % lw), lr + Math.floor(i / lw));
      const isLetter = i < LETTERS.length;
      const single = entry && entry[0].length === 1;
      makeKey(pad, entry, `key${single ? ' char' : ''}${layout.panel && isLetter ? ' only-letters' : ''}`,
        where);
    });
    DIGITS.forEach((d, i) => {
      let where;
      if (layout.panel) {
        // Digits two places wide in the letters' rows; the edit keys stay.
        const across = Math.floor(lw / 2);
        where = area(lc + 2 * (i % across), lr + Math.floor(i / across), 2, 1);
      } else {
        const [dc, dr] = layout.digits;
        where = area(dc + (i % 3), dr + Math.floor(i / 3));
      }
      makeKey(pad, [d, d], `key char${layout.panel ? ' only-digits' : ''}`, where);
    });
    showPanel(pad.dataset.panel || 'letters');
  }

  function showPanel(which) {
    pad.dataset.panel = which;
    const toggle = pad.querySelector('.panel-toggle');
    if (toggle) {
      toggle.firstChild.textContent = which === 'letters' ? '123' : 'ABC';
      toggle.setAttribute('aria-label', which === 'letters' ? 'show the digits'
        : 'show the letters');
      fitLabel(toggle);
    }
  }

  // The arrangement with the largest keys that fits the window: the screen and its keys side
  // by side in a landscape window, one above the other in a portrait one. All keys at once
  // where they keep a finger's size, else letters and digits on one panel. Where even that
  // falls short, a narrower screen, then no margin round the unit.
  function arrange(width, height) {
    const sideBySide = width >= height;
    const finger = Math.min(width, height) >= 360 && Math.max(width, height) >= 640 ? FINGER
      : SMALL_FINGER;
    const choose = (narrowest, margin) => {
      let best = null;
      let bestAll = null;
      for (const [name, layout] of Object.entries(PADS)) {
        // Across, besides the screen: its line keys, and beside them the keys.
        const others = sideBySide ? 2 + GAP + layout.columns : 2;
        const across = (screen) => (sideBySide ? others + screen
          : Math.max(others + screen, layout.columns));
        const down = sideBySide ? Math.max(DISPLAY_HEIGHT + BAR, layout.rows)
          : DISPLAY_HEIGHT + BAR + GAP + layout.rows;
        const fit = (rim) => Math.floor(100 * Math.min(
          (width - 2 * margin) / (across(narrowest) + 2 * rim),
          (height - 2 * margin) / (down + 2 * rim))) / 100;
        // Large keys leave room for a rim of bezel all round; on a phone the keys take it.
        const rim = fit(RIM) >= ROOMY ? RIM : 0;
        const k = fit(rim);
        // The screen takes the room left across, up to its full width.
        const screen = Math.min(SCREEN,
          Math.max(narrowest, Math.floor(100 * ((width - 2 * margin) / k - 2 * rim - others))
            / 100));
        const candidate = { pad: name, k, across: across(screen), down, sideBySide, rim,
          screen, margin };
        if (!best || k > best.k) {
          best = candidate;
        }
        if (!layout.panel && (!bestAll || k > bestAll.k)) {
          bestAll = candidate;
        }
      }
      return bestAll.k >= finger ? bestAll : best;
    };
    let chosen = choose(SCREEN, MARGIN);
    for (const [narrowest, margin] of [[NARROW_SCREEN, MARGIN], [NARROW_SCREEN, 0]]) {
      if (chosen.k >= finger) {
        break;
      }
      const other = choose(narrowest, margin);
      if (other.k > chosen.k) {
        chosen = other;
      }
    }
    return chosen;
  }

  function place(element, left, top, width, height, k) {
    element.style.left = `${left * k}px`;
    element.style.top = `${top * k}px`;
    element.style.width = `${width * k}px`;
    element.style.height = `${height * k}px`;
  }

  const viewScreen = new URLSearchParams(location.search).get('view') === 'screen';

  function layOut() {
    // The layout viewport: what the page may fill without scrolling.
    const width = document.documentElement.clientWidth;
    const height = document.documentElement.clientHeight;
    const cdu = $('cdu');
    if (viewScreen) {
      // The screen alone: 6.36 keys wide (its margins included), 7 high.
      const k = Math.floor(100 * Math.min(width / SCREEN, height / DISPLAY_HEIGHT) * 0.98) / 100;
      document.documentElement.style.setProperty('--k', `${k}px`);
      place(cdu, 0, 0, SCREEN, DISPLAY_HEIGHT, k);
      cdu.style.position = 'relative';
      place($('display'), 0, 0, SCREEN, DISPLAY_HEIGHT, k);
      return;
    }
    const wanted = arrange(width, height);
    const changed = !arrangement || arrangement.pad !== wanted.pad;
    arrangement = wanted;
    const { k, across, down, sideBySide, margin } = wanted;
    const displayWidth = 2 + wanted.screen;
    // A rim of bezel where the window leaves room for it.
    const rimX = Math.max(wanted.rim, width - 2 * margin - across * k >= RIM * 2 * k ? RIM : 0);
    const rimY = Math.max(wanted.rim, height - 2 * margin - down * k >= RIM * 2 * k ? RIM : 0);
    const root = document.documentElement.style;
    root.setProperty('--k', `${k}px`);
    root.setProperty('--screen', `${wanted.screen * k}px`);
    root.setProperty('--screen-scale', String(wanted.screen / SCREEN));
    cdu.style.width = `${(across + 2 * rimX) * k}px`;
    cdu.style.height = `${(down + 2 * rimY) * k}px`;
    const layout = PADS[wanted.pad];
    if (sideBySide) {
      const left = DISPLAY_HEIGHT + BAR;
      const top = rimY + (down - left) / 2;
      place($('display'), rimX, top, displayWidth, DISPLAY_HEIGHT, k);
      place($('bar'), rimX, top + DISPLAY_HEIGHT, displayWidth, BAR, k);
      place(pad, rimX + displayWidth + GAP, rimY + (down - layout.rows) / 2, layout.columns,
        layout.rows, k);
    } else {
      place($('display'), rimX + (across - displayWidth) / 2, rimY, displayWidth,
        DISPLAY_HEIGHT, k);
      place($('bar'), rimX, rimY + DISPLAY_HEIGHT, across, BAR, k);
      place(pad, rimX + (across - layout.columns) / 2, rimY + DISPLAY_HEIGHT + BAR + GAP,
        layout.columns, layout.rows, k);
    }
    if (changed) {
      buildPad();
    }
    fitLabels();
  }

  // A label wider or higher than its key's face is drawn smaller until it fits.
  function fitLabel(button) {
    const label = button.querySelector('.label');
    if (!label || button.getClientRects().length === 0) {
      return;
    }
    label.style.fontSize = '';
    const box = button.getBoundingClientRect();
    const border = parseFloat(getComputedStyle(button).borderTopWidth) || 0;
    const room = { width: box.width - 4 * border, height: box.height - 4 * border };
    for (let i = 0; i < 4; i++) {
      const used = label.getBoundingClientRect();
      const scale = Math.min(room.width / used.width, room.height / used.height);
      if (!(scale < 1)) {
        return;
      }
      const size = parseFloat(getComputedStyle(label).fontSize);
      label.style.fontSize = `${Math.floor(size * scale * 10) / 10}px`;
    }
  }

  function fitLabels() {
    document.querySelectorAll('#cdu button').forEach(fitLabel);
  }

  let layoutPending = false;
  function layOutSoon() {
    if (!layoutPending) {
      layoutPending = true;
      requestAnimationFrame(() => {
        layoutPending = false;
        layOut();
      });
    }
  }

  // The screen: 14 rows of 24 cells; a row whose sides overlap gets more, condensed cells.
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

  // What the page knows: how tavisk-cdu is reached, the gauge, and the looks.
  const state = {
    server: 'connecting', // connecting, open, reconnecting, unreachable, unpaired, stale
    silent: false, // nothing heard for SILENT_MS
    gauge: false,
    gaugeSilent: false, // connected, but it answered no page request: its simulator is frozen
    looks: {
      keys: look, gauge: '', forced: false, hadGauge: false, mismatch: '', gaugeLate: false,
    },
  };
  // Only a live link shows the screen as it is and takes keys: a key pressed while the screen
  // is marked stale is refused, never kept to be sent later.
  const live = () => state.server === 'open' && !state.silent && !state.gaugeSilent;
  const EMPTY = { rows: [] };
  let lastPage = EMPTY;
  let bannerShown = true;

  // Why there is no page, and what to do: [title, what to do], or null while the page shows.
  function why() {
    const s = state;
    if (s.server === 'connecting') {
      return ['CONNECTING', ''];
    }
    // Reconnecting, the last page stays, marked as stale.
    if (s.server === 'unreachable') {
      return [NO_SERVER, 'tavisk-cdu cannot be reached. Start it again on the computer with the '
        + 'simulator; this page keeps trying.'];
    }
    // Where the computer that runs tavisk-cdu shows the pairing addresses as codes to scan.
    const pairingPage = `http://127.0.0.1:${location.port || 80}/pair`;
    if (s.server === 'unpaired') {
      return ['This browser is not paired: open the pairing address that tavisk-cdu shows',
        `On the computer that runs tavisk-cdu, open ${pairingPage} and scan a code with this `
        + 'device, or type the pairing address tavisk-cdu prints. This page checks again by '
        + 'itself every few seconds.'];
    }
    if (s.server === 'stale') {
      return ['PAIRING NO LONGER VALID', 'tavisk-cdu has a new pairing key (all tablets were '
        + `forgotten), so this browser's pairing has ended. Open ${pairingPage} on the computer `
        + 'that runs tavisk-cdu and scan a new code to pair it again; this page checks by '
        + 'itself every few seconds.'];
    }
    if (s.looks.mismatch) {
      return [s.looks.mismatch, 'Start tavisk-cdu without --look (it then takes the look of the '
        + `gauge), or load an aircraft with the ${LOOKS[s.looks.keys].name} gauge.`];
    }
    if (!s.gauge || !s.looks.gauge) {
      if (!s.looks.hadGauge && s.looks.gaugeLate) {
        // What the console says 15 s after the start, in the pilot's words.
        return [NO_GAUGE_YET, 'If the simulator is already flying the aircraft, tavisk-cdu was '
          + 'started again during the flight and the gauge does not look for it: load the '
          + 'aircraft again. To have the CDU come back by itself next time, turn on Reconnect '
          + '(in the setup program, or open reconnect.reg). Otherwise start the simulator and '
          + 'load an aircraft that has the Tavisk gauge.'];
      }
      if (!s.looks.hadGauge || (!s.gauge && !s.looks.keys)) {
        return [WAITING, 'Start the simulator and load an aircraft that has the Tavisk gauge.'];
      }
      if (!s.gauge) {
        return [NO_GAUGE, 'The gauge has gone: the simulator ended or its aircraft was '
          + 'unloaded. The CDU comes back when an aircraft with the gauge is loaded.'];
      }
      return [WAITING, ''];
    }
    return null;
  }

  function showState() {
    const reason = why();
    bannerShown = reason !== null;
    banner.hidden = !bannerShown;
    $('banner-title').textContent = reason ? reason[0] : '';
    $('banner-detail').textContent = reason ? reason[1] : '';
    draw(bannerShown ? EMPTY : lastPage);
    const s = state;
    $('screen').classList.toggle('stale', !live());
    if (s.server === 'connecting' && !s.silent) {
      showStatus('connecting', '');
    } else if (s.server === 'unpaired' || s.server === 'stale') {
      showStatus(s.server === 'unpaired' ? 'not paired, checking again'
        : 'pairing no longer valid', 'error');
    } else if (s.silent) {
      showStatus('link to tavisk-cdu lost, reconnecting', 'error');
    } else if (s.server === 'reconnecting') {
      showStatus('reconnecting to tavisk-cdu', 'error');
    } else if (s.server === 'unreachable') {
      showStatus('no connection to tavisk-cdu, trying again', 'error');
    } else if (s.looks.mismatch) {
      showStatus(`the aircraft has the ${LOOKS[s.looks.gauge].name} gauge`, 'error');
    } else if (s.gauge && s.gaugeSilent) {
      showStatus('simulator not answering, screen may be stale', 'error');
    } else if (s.gauge && unit && s.looks.gauge) {
      showStatus(`${unit.name} gauge connected`, 'connected');
    } else if (s.server === 'open') {
      showStatus(s.looks.hadGauge ? 'waiting for the gauge' : 'waiting for the simulator', '');
    }
  }

  function showStatus(text, kind) {
    statusLine.firstElementChild.textContent = text;
    statusLine.className = 'status' + (kind ? ' ' + kind : '');
  }

  function setLook(name) {
    const wanted = LOOKS[name] ? name : '';
    if (wanted === look) {
      return;
    }
    look = wanted;
    unit = LOOKS[look] || null;
    document.body.dataset.look = look;
    document.title = unit ? `Tavisk CDU (${unit.name})` : 'Tavisk CDU';
    buildPad();
    buildHelp();
    fitLabels();
  }

  // The event stream, read by the page itself rather than by EventSource, which hides the
  // server's heartbeats (comments): every byte heard, heartbeat or event, says the link is
  // live, and a stream silent for SILENT_MS is a lost link, said on the status line and on the
  // screen. A stream that ends or cannot be opened is tried again at once, then after a
  // growing pause; /status says meanwhile whether tavisk-cdu is away or this browser is not
  // (or no longer) paired.
  const SILENT_MS = 14000; // nearly three heartbeats: said within 15 s
  const OPEN_MS = 5000; // an attempt without an answer by then is given up and made again
  const STATUS_MS = 4000;
  const BACKOFF_MS = [250, 500, 1000, 2000];
  const MAX_EVENT = 1 << 20; // bytes of one event: a page is a few kB
  let stream = null; // the AbortController of the stream being opened or read
  let retry = null;
  let failures = 0;
  let lastHeard = performance.now();

  function heard() {
    lastHeard = performance.now();
    if (state.silent) {
      state.silent = false;
      showState();
    }
  }

  // One event of the stream: its fields as the server writes them.
  function dispatch(block) {
    let name = 'message';
    const data = [];
    for (const line of block.split(/\r\n|\r|\n/)) {
      if (line === '' || line.startsWith(':')) {
        continue;
      }
      const colon = line.indexOf(':');
      const field = colon < 0 ? line : line.slice(0, colon);
      const value = colon < 0 ? '' : line.slice(colon + 1).replace(/^ /, '');
      if (field === 'event') {
        name = value;
      } else if (field === 'data') {
        data.push(value);
      }
    }
    if (data.length === 0) {
      return;
    }
    const text = data.join('\n');
    try {
      if (name === 'page') {
        lastPage = JSON.parse(text);
        if (!bannerShown) {
          draw(lastPage);
        }
      } else if (name === 'look') {
        const looks = JSON.parse(text);
        state.looks = looks;
        setLook(looks.keys);
        showState();
      } else if (name === 'gauge') {
        state.gauge = text === 'connected' || text === 'silent';
        state.gaugeSilent = text === 'silent';
        showState();
      }
    } catch (_) {
      // A damaged event is dropped; the next page replaces it.
    }
  }

  async function listen() {
    clearTimeout(retry);
    if (stream) {
      stream.abort();
    }
    const mine = new AbortController();
    stream = mine;
    const giveUp = setTimeout(() => mine.abort(), OPEN_MS);
    let openedAt = -1;
    try {
      const answer = await fetch('events', {
        cache: 'no-store',
        headers: { Accept: 'text/event-stream' },
        signal: mine.signal,
      });
      clearTimeout(giveUp);
      if (answer.ok && answer.body) {
        openedAt = performance.now();
        state.server = 'open';
        heard();
        showState();
        const reader = answer.body.getReader();
        const decoder = new TextDecoder();
        let buffer = '';
        for (;;) {
          const { value, done } = await reader.read();
          if (done || stream !== mine) {
            break;
          }
          heard();
          buffer += decoder.decode(value, { stream: true });
          const blocks = buffer.split(/\r\n\r\n|\n\n|\r\r/);
          buffer = blocks.pop();
          blocks.forEach(dispatch);
          if (buffer.length > MAX_EVENT) {
            break;
          }
        }
      }
    } catch (_) {
      // Refused, unreachable, given up or aborted: tried again below.
    }
    clearTimeout(giveUp);
    if (stream !== mine) {
      return; // replaced by a newer attempt
    }
    stream = null;
    mine.abort();
    // A stream that lasted starts the pauses afresh; one that ends as it opens does not.
    if (openedAt >= 0 && performance.now() - openedAt > 2000) {
      failures = 0;
    }
    streamEnded();
  }

  // The stream is down: at once the first time, then after a growing pause, with what /status
  // says in between.
  function streamEnded() {
    if (state.server === 'open') {
      state.server = 'reconnecting';
      showState();
    }
    if (failures === 0) {
      failures = 1;
      listen();
      return;
    }
    const pause = BACKOFF_MS[Math.min(failures - 1, BACKOFF_MS.length - 1)];
    failures++;
    check(pause);
  }

  async function check(pause) {
    let pairing = null;
    const mine = new AbortController();
    const giveUp = setTimeout(() => mine.abort(), STATUS_MS);
    try {
      const answer = await fetch('status', { cache: 'no-store', signal: mine.signal });
      pairing = answer.ok ? (await answer.json()).pairing : 'unknown';
    } catch (_) {
      pairing = null;
    }
    clearTimeout(giveUp);
    const before = state.server;
    if (pairing === null) {
      state.server = 'unreachable';
    } else if (pairing === 'unpaired' || pairing === 'stale') {
      state.server = pairing;
    } else if (state.server !== 'open' && state.server !== 'reconnecting') {
      // Reachable, and paired now: the stream is opened again.
      state.server = 'connecting';
    }
    // Said again only when it changed: a key's refusal stays until then.
    if (state.server !== before) {
      showState();
    }
    clearTimeout(retry);
    retry = setTimeout(listen, pause);
  }

  // Silence is checked twice a second, also while attempts hang.
  function watchSilence() {
    setInterval(() => {
      const silent = performance.now() - lastHeard > SILENT_MS;
      if (silent && !state.silent) {
        state.silent = true;
        showState();
        // The stream may hang on a connection that is gone: it is opened again.
        if (stream && state.server === 'open') {
          stream.abort();
        }
      }
    }, 500);
  }

  // Keys go one after the other, so the gauge gets them in the order they were pressed. A key
  // still waiting its turn KEY_WAIT_MS after it was pressed and after the last answer (one
  // before it had none) is dropped, and one without an answer after KEY_ANSWER_MS is given up.
  // Keys typed fast while answers keep coming all go, however long the burst takes to send.
  const KEY_WAIT_MS = 2000;
  let answeredAt = -Infinity;
  function refused() {
    let why = { unpaired: 'not paired', stale: 'pairing no longer valid' }[state.server];
    if (!why && state.server === 'open' && !state.silent && state.gaugeSilent) {
      why = NOT_ANSWERING;
    }
    showStatus(`${why || NO_SERVER}: key not sent`, 'error');
  }
  const KEY_ANSWER_MS = 4000;
  let queue = Promise.resolve();
  function press(word) {
    keyClick();
    if (!live()) {
      refused();
      return;
    }
    const pressedAt = performance.now();
    queue = queue.then(async () => {
      if (!live() || performance.now() - Math.max(pressedAt, answeredAt) > KEY_WAIT_MS) {
        refused();
        return;
      }
      const mine = new AbortController();
      const giveUp = setTimeout(() => mine.abort(), KEY_ANSWER_MS);
      try {
        const answer = await fetch('key', {
          method: 'POST',
          headers: { 'Content-Type': 'text/plain' },
          body: word,
          signal: mine.signal,
        });
        answeredAt = performance.now();
        if (answer.ok) {
          // Taken: an older refusal on the status line is no longer true.
          showState();
          return;
        }
        const reason = (await answer.text()).trim();
        if (answer.status === 401 || (answer.status === 403 && /pairing key/.test(reason))) {
          showStatus(answer.status === 401 ? 'not paired: key not sent'
            : 'pairing no longer valid: key not sent', 'error');
          if (stream) {
            stream.abort();
          }
        } else if (answer.status === 503 && /gauge is not connected/.test(reason)) {
          showStatus(`${state.looks.hadGauge ? NO_GAUGE : WAITING}: key not sent`, 'error');
        } else if (answer.status === 503 && /simulator is not answering/.test(reason)) {
          showStatus(`${NOT_ANSWERING}: key not sent`, 'error');
        } else if (answer.status === 503 && /^The aircraft has/.test(reason)) {
          showStatus('wrong gauge: key not sent', 'error');
        } else {
          showStatus(reason || `key refused (${answer.status})`, 'error');
        }
      } catch (_) {
        showStatus(mine.signal.aborted ? `${NO_SERVER}: no answer, key may arrive late`
          : `${NO_SERVER}: key not sent`, 'error');
      } finally {
        clearTimeout(giveUp);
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
    awake: load('awake', true),
  };

  function control(name) {
    return document.querySelector(`[data-control="${name}"]`);
  }

  function applySettings() {
    const brightness = settings.isNight ? settings.night : settings.day;
    // The keys dim half as much as the screen: their labels must stay legible at night.
    const keys = 0.5 + brightness / 2;
    document.documentElement.style.setProperty('--key-brightness', String(keys));
    document.documentElement.style.setProperty('--screen-brightness',
      String(Math.round((1000 * brightness) / keys) / 1000));
    document.body.classList.toggle('night', settings.isNight);
    control('night').setAttribute('aria-pressed', String(settings.isNight));
    control('click').setAttribute('aria-pressed', String(settings.click));
    control('awake').setAttribute('aria-pressed', String(settings.awake));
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
    } else if (name === 'awake') {
      settings.awake = !settings.awake;
      save('awake', settings.awake);
      applySettings();
      keepAwake(null, true);
      return;
    } else if (name === 'more') {
      toggleOverlay('more');
      return;
    } else if (name === 'fullscreen') {
      toggleOverlay('more', false);
      toggleFullScreen();
      return;
    } else if (name === 'help') {
      toggleOverlay('more', false);
      toggleOverlay('help');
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

  // The display stays on while the page is seen, unless turned off: through the Wake Lock API
  // where the browser offers it (a secure context, such as this computer's own address), else
  // (plain HTTP on the home network) with a muted inline video of a stream the page draws
  // itself, for which the tablets' browsers keep the display on while it plays. A video may
  // start only from a touch, so the first touch starts it; a hidden page stops it and a shown
  // one starts it again. No loop attribute: the stream never ends, and one browser lets the
  // display sleep beside a looping video.
  const awake = { lock: null, asking: false, refused: false, stream: null, audio: null,
    paint: null, painter: null };
  const awakeVideo = $('awake-video');
  const showAwake = (how) => { document.body.dataset.awake = how; };

  async function keepAwake(e, fromSetting) {
    const visible = document.visibilityState === 'visible';
    if (!settings.awake || !visible) {
      pauseVideo();
      if (awake.lock) {
        const lock = awake.lock;
        awake.lock = null;
        lock.release().catch(() => {});
      }
      showAwake(settings.awake ? 'hidden' : 'off');
      return;
    }
    if (navigator.wakeLock && !awake.refused) {
      if (awake.lock || awake.asking) {
        return;
      }
      awake.asking = true;
      try {
        const lock = await navigator.wakeLock.request('screen');
        awake.asking = false;
        if (!settings.awake || document.visibilityState !== 'visible') {
          lock.release().catch(() => {});
          return;
        }
        awake.lock = lock;
        showAwake('wake lock');
        lock.addEventListener('release', () => {
          if (awake.lock === lock) {
            awake.lock = null;
            showAwake('hidden');
          }
        });
        return;
      } catch (_) {
        // Refused here (a policy, a low battery): the video does it from the next touch.
        awake.asking = false;
        awake.refused = true;
      }
    }
    // A touch, a click or a key allows a video to play; so does one that played before.
    const activated = (e && e.isTrusted && e.type !== 'visibilitychange') || fromSetting;
    if (!awake.stream && !activated) {
      showAwake('waiting for a touch');
      return;
    }
    playVideo();
  }

  function playVideo() {
    if (!awake.stream) {
      const canvas = document.createElement('canvas');
      if (!canvas.captureStream) {
        showAwake('no video stream here');
        return;
      }
      canvas.width = 16;
      canvas.height = 16;
      const paint = canvas.getContext('2d');
      let n = 0;
      // A stream sends frames only while its canvas changes.
      awake.paint = () => {
        n = (n + 1) % 2;
        paint.fillStyle = n ? '#000' : '#010101';
        paint.fillRect(0, 0, 16, 16);
      };
      awake.paint();
      awake.stream = canvas.captureStream();
      // A silent sound track too: one browser keeps the display on only for a video that has
      // one (muted or not).
      try {
        awake.audio = new (window.AudioContext || window.webkitAudioContext)();
        const silence = awake.audio.createGain();
        silence.gain.value = 0;
        const tone = awake.audio.createOscillator();
        const out = awake.audio.createMediaStreamDestination();
        tone.connect(silence).connect(out);
        tone.start();
        out.stream.getAudioTracks().forEach((track) => awake.stream.addTrack(track));
      } catch (_) {
        awake.audio = null;
      }
      awakeVideo.muted = true;
      awakeVideo.srcObject = awake.stream;
    }
    if (!awake.painter) {
      awake.painter = setInterval(awake.paint, 500);
    }
    if (awake.audio && awake.audio.state === 'suspended') {
      awake.audio.resume().catch(() => {});
    }
    const playing = awakeVideo.play();
    showAwake('video');
    if (playing) {
      playing.catch(() => {
        if (awakeVideo.paused) {
          // Not allowed yet: the next touch tries again.
          pauseVideo();
          showAwake('waiting for a touch');
        }
      });
    }
  }

  function pauseVideo() {
    clearInterval(awake.painter);
    awake.painter = null;
    if (awake.stream) {
      awakeVideo.pause();
    }
    if (awake.audio && awake.audio.state === 'running') {
      awake.audio.suspend().catch(() => {});
    }
  }

  // Full screen where the browser has it (the prefixed form on iPads); where it has none the
  // choice is not offered.
  function toggleFullScreen() {
    const root = document.documentElement;
    const shown = document.fullscreenElement || document.webkitFullscreenElement;
    try {
      if (shown) {
        (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      } else if (root.requestFullscreen) {
        root.requestFullscreen().catch(() => showStatus('full screen refused by the browser',
          'error'));
      } else if (root.webkitRequestFullscreen) {
        root.webkitRequestFullscreen();
      }
    } catch (_) {
      showStatus('full screen refused by the browser', 'error');
    }
  }

  function showFullScreen() {
    const choice = control('fullscreen');
    const root = document.documentElement;
    choice.hidden = !(root.requestFullscreen || root.webkitRequestFullscreen);
    const shown = document.fullscreenElement || document.webkitFullscreenElement;
    choice.textContent = shown ? 'Leave full screen' : 'Full screen';
    layOutSoon();
  }

  // The caption of a key word on the unit's key, on one line.
  function caption(word) {
    const entry = unit && unit.functions.concat(unit.edit).find((e) => e && e[1] === word);
    return entry ? entry[0].replace('\n', ' ') : word;
  }

  // The keyboard map: every key of the look and the computer's key that presses it.
  function buildHelp() {
    const lines = [
      ['A-Z  0-9  .', 'the character'],
      ['Space', 'SP'],
      ['/', '/'],
      ['Backspace', 'CLR'],
      ['F1 - F6', 'line keys 1L - 6L'],
      ['Shift + F1 - F6', 'line keys 1R - 6R'],
    ];
    if (unit) {
      for (const [letter, word] of Object.entries(unit.ctrl)) {
        lines.push([`Ctrl + ${letter.toUpperCase()}`, caption(word)]);
      }
      lines.push(...unit.plainHelp);
    }
    lines.push(['?', 'this list'], ['Esc', 'closes it']);
    $('help-title').textContent = unit ? `Keyboard (${unit.name} CDU)` : 'Keyboard';
    const table = $('help-keys');
    table.textContent = '';
    for (const [keys, what] of lines) {
      const tr = table.insertRow();
      tr.insertCell().textContent = keys;
      tr.insertCell().textContent = what;
    }
  }

  // The help and MORE overlays: open flips, or opens (true) or closes (false).
  function toggleOverlay(id, open) {
    const overlay = $(id);
    overlay.hidden = open === undefined ? !overlay.hidden : !open;
  }

  function flash(word) {
    const key = keysByWord.get(word);
    if (key) {
      key.classList.add('pressed');
      setTimeout(() => key.classList.remove('pressed'), 120);
    }
  }

  // The computer's keyboard: letters, digits, space, slash and the decimal point type;
  // Backspace is CLR; F1-F6 are the left line-select keys, with Shift the right ones; Ctrl and
  // a letter the function keys; the arrows and Page Up / Page Down scroll.
  function wordForKey(e) {
    if (e.altKey || e.metaKey) {
      return null;
    }
    const k = e.key;
    if (e.ctrlKey) {
      return unit && k.length === 1 ? unit.ctrl[k.toLowerCase()] || null : null;
    }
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
    return unit ? unit.plain[k] || null : null;
  }

  function start() {
    document.body.classList.toggle('view-screen', viewScreen);
    buildScreen();
    buildLineKeys();
    if (unit) {
      document.title = `Tavisk CDU (${unit.name})`;
    }
    buildHelp();
    applySettings();
    layOut();
    window.addEventListener('resize', layOutSoon);
    if (window.visualViewport) {
      window.visualViewport.addEventListener('resize', layOutSoon);
    }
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
      if (e.target.closest('button[data-panel]')) {
        showPanel(pad.dataset.panel === 'letters' ? 'digits' : 'letters');
        return;
      }
      const word = bannerShown ? null : rowKey(e);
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
    $('help').addEventListener('click', () => toggleOverlay('help', false));
    $('more').addEventListener('click', (e) => {
      const setting = e.target.closest('button[data-control]');
      if (setting) {
        changeSetting(setting.dataset.control);
      } else if (!e.target.closest('.overlay-box')) {
        toggleOverlay('more', false);
      }
    });
    document.addEventListener('keydown', (e) => {
      if (e.key === 'Escape' && !$('more').hidden) {
        e.preventDefault();
        toggleOverlay('more', false);
        return;
      }
      if (e.key === '?' || (e.key === 'Escape' && !$('help').hidden)) {
        e.preventDefault();
        toggleOverlay('help', e.key === '?' ? undefined : false);
        return;
      }
      const word = $('help').hidden ? wordForKey(e) : null;
      if (word) {
        e.preventDefault();
        flash(word);
        press(word);
      }
    });
    // The events that let a page start a video: a touch ends, a click, a key.
    for (const type of ['pointerup', 'touchend', 'click', 'keydown']) {
      document.addEventListener(type, keepAwake, true);
    }
    document.addEventListener('visibilitychange', keepAwake);
    document.addEventListener('fullscreenchange', showFullScreen);
    document.addEventListener('webkitfullscreenchange', showFullScreen);
    showFullScreen();
    keepAwake();
    showState();
    watchSilence();
    listen();
  }

  start();
})();
