// The page glue of every program of the suite. It sets up the emscripten
// Module before the program's script loads: settings from the page address
// (VPC_* as in the native environment), drive K in IndexedDB, the picture
// on a canvas, keys and pointer from the page, the speaker on WebAudio, and
// the text console on a terminal view. Start reading at window.Module.
//
// Page address: program.html?VPC_DISPLAY=headless&VPC_KEYS=...&stdin=...
//   VPC_*  handed to the program as its environment (UTF-8, as natively)
//   stdin  bytes for a console program's standard input, then end of input
//          (the browser tests; otherwise the terminal view types)
'use strict';

(function () {
  const config = window.dalventProgram; // {name, console, pointerLock}
  const params = new URLSearchParams(location.search);
  const settings = {};
  for (const [k, v] of params) if (k.startsWith('VPC_') || k === 'DALVENT_LOCK_FD') settings[k] = v;
  const headless = settings.VPC_DISPLAY === 'headless';
  // A command's program started by another page's interpreter (see children
  // below): its terminal is the parent's console box.
  const childId = params.has('child') ? Number(params.get('child')) : 0;
  const scriptedInput = params.has('stdin') ? new TextEncoder().encode(params.get('stdin')) : null;

  // What the browser tests read back: the program's output bytes, its exit
  // status, the frame rate, the pictures drawn so far, the speaker's tones
  // (Hz, 0 for silence), and the files of its file system (Module.FS).
  const state = window.dalvent = { output: [], status: null, ready: false, fps: 0, draws: 0, tones: [] };

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  const statusLine = $('status');

  // ---- The terminal view: the console's text, and its keys when typed. ----
  let term = null;
  const keys = []; // bytes typed and not yet read by the program
  let keyWaiter = null;
  let endOfInput = false;
  if (scriptedInput) { keys.push(...scriptedInput); endOfInput = true; }

  function typed(bytes) {
    keys.push(...bytes);
    if (keyWaiter) { const w = keyWaiter; keyWaiter = null; w(); }
  }

  // The terminal view (xterm.js): a line end starts the next line at its
  // left, as on a terminal whose line discipline adds the CR (ONLCR). A
  // console program's page loads xterm.js with the page; a page with a
  // picture loads it only once its program writes with no picture shown
  // (a message after it left graphics mode). What a program writes while
  // its picture is shown (the text screen, which it also draws) goes to no
  // terminal.
  let terminalLoading = null;
  function withTerminal(then) {
    if (headless || childId) return;
    if (term) { then(); return; }
    if (!terminalLoading) {
      terminalLoading = [];
      const made = () => {
        term = new Terminal({ cols: 80, rows: 25, convertEol: true, fontFamily: 'monospace', fontSize: 16 });
        term.open($('terminal'));
        term.onData((text) => typed(new TextEncoder().encode(text)));
        for (const f of terminalLoading.splice(0)) f();
      };
      if (window.Terminal) {
        made();
      } else {
        const style = document.createElement('link');
        style.rel = 'stylesheet';
        style.href = 'xterm.css';
        document.head.appendChild(style);
        const script = document.createElement('script');
        script.src = 'xterm.js';
        script.onload = made;
        document.head.appendChild(script);
      }
    }
    if (term) then(); else terminalLoading.push(then);
  }
  const pendingOut = [];
  let flushQueued = false;
  const toParent = [];
  function flushToParent() {
    if (toParent.length) window.parent.postMessage({ dalventChild: childId, out: toParent.splice(0) }, location.origin);
  }
  function out(byte) {
    state.output.push(byte);
    if (childId) {
      if (!toParent.length) setTimeout(flushToParent, 0);
      toParent.push(byte);
      return;
    }
    if (headless || image) return;
    pendingOut.push(byte);
    if (!flushQueued) {
      flushQueued = true;
      setTimeout(() => withTerminal(() => {
        flushQueued = false;
        term.write(new Uint8Array(pendingOut.splice(0)));
        showTerminal(true);
      }), 0);
    }
  }
  function showTerminal(on) {
    $('terminal').hidden = !on;
    if (on && term) term.focus();
  }

  // ---- The picture, placed as the native window places it. ----
  // Always 4:3 and centred, in the screen's own pixels (so a high-density
  // screen gets the same crispness). VPC_SCALE as natively: sharp (the
  // default) enlarges the picture by whole factors until each pixel is at
  // least as large as shown, and the browser smooths it down the rest of the
  // way; integer shows whole multiples of 640x480 when they fit; fit is the
  // largest 4:3 picture, smoothed.
  let image = null; // the picture as the program drew it
  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d');
  let scaling = 0; // 0 sharp, 1 integer, 2 fit (the order of the program's settings)
  let frames = 0, fpsSince = performance.now();
  function fit() {
    if (!image) return;
    const box = $('frame').getBoundingClientRect();
    const dpr = window.devicePixelRatio || 1;
    const outW = Math.floor(box.width * dpr), outH = Math.floor((box.height || box.width * 3 / 4) * dpr);
    const fitH = Math.min(outH, Math.floor(outW * 3 / 4)), fitW = Math.floor(fitH * 4 / 3);
    let w = fitW, h = fitH, enlargeX = 1, enlargeY = 1, smooth = true;
    if (scaling === 1) {
      const k = Math.floor(Math.min(outW / 640, outH / 480));
      if (k >= 1) { w = 640 * k; h = 480 * k; smooth = false; }
    } else if (scaling === 0) {
      enlargeX = Math.max(1, Math.ceil(fitW / image.width));
      enlargeY = Math.max(1, Math.ceil(fitH / image.height));
    }
    if (canvas.width !== image.width * enlargeX || canvas.height !== image.height * enlargeY) {
      canvas.width = image.width * enlargeX;
      canvas.height = image.height * enlargeY;
      draw();
    }
    canvas.style.imageRendering = smooth ? 'auto' : 'pixelated';
    canvas.style.width = w / dpr + 'px';
    canvas.style.height = h / dpr + 'px';
  }
  function draw() {
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, 0, canvas.width, canvas.height);
  }
  window.addEventListener('resize', fit);

  const display = {
    events: [],
    waiting: null, // the program's wait for the next event, to end when one comes
    // The program's output settings: its scaling and the speaker's volume.
    options(scale, volumePercent) {
      scaling = scale;
      speaker.volume = Math.max(0, Math.min(100, volumePercent)) / 100;
      fit();
    },
    open(title, width, height) {
      if (headless) return false;
      source.width = width;
      source.height = height;
      image = sourceContext.createImageData(width, height);
      canvas.width = width;
      canvas.height = height;
      canvas.hidden = false;
      showTerminal(false);
      fit();
      toPicture();
      return true;
    },
    close() {
      image = null;
      canvas.hidden = true;
      if (term) showTerminal(true);
    },
    show(rgba, width, height) {
      if (!image || image.width !== width || image.height !== height) return;
      image.data.set(rgba);
      sourceContext.putImageData(image, 0, 0);
      draw();
      state.draws++;
      frames++;
      const now = performance.now();
      if (now - fpsSince >= 1000) {
        state.fps = frames * 1000 / (now - fpsSince);
        frames = 0;
        fpsSince = now;
      }
    },
    // The program's title with its note ("pausa"): the tab's title.
    title(text) { document.title = text; },
    tone(hz) {
      if (state.tones.length < 1000) state.tones.push(hz);
      speaker.tone(hz);
    },
  };

  // ---- Keys, text and pointer on the picture. ----
  // The keys go to a text box laid over the picture (#typing, unseen), so
  // that text which comes with no key press carrying it, from an input
  // method, an on-screen keyboard or a paste, arrives as typed characters
  // too: the box's own input takes it. A key press that types a character
  // gives it at once and the box stays empty.
  const typing = $('typing');
  const keyCodes = {
    Enter: [13, 0], Escape: [27, 0], Backspace: [8, 0], Tab: [9, 0],
    ArrowUp: [72, 1], ArrowDown: [80, 1], ArrowLeft: [75, 1], ArrowRight: [77, 1],
    Home: [71, 1], End: [79, 1], PageUp: [73, 1], PageDown: [81, 1], Insert: [82, 1], Delete: [83, 1],
  };
  function wake() {
    if (display.waiting) { const w = display.waiting; display.waiting = null; w(); }
  }
  function event(e) {
    display.events.push(e);
    wake();
  }
  typing.addEventListener('keydown', (e) => {
    speaker.resume();
    if (e.isComposing || e.keyCode === 229) return; // the input method's, until it gives its text
    if (e.key === 'Enter' && e.altKey) { fullScreen(); e.preventDefault(); return; }
    const f = /^F([1-9]|10)$/.exec(e.key);
    if (f) {
      event([2, (e.altKey ? 104 : 59) + Number(f[1]) - 1, 1]);
    } else if (keyCodes[e.key]) {
      event([2, keyCodes[e.key][0], keyCodes[e.key][1]]);
    } else if ([...e.key].length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey) {
      event([1, e.key.codePointAt(0), 0]);
    } else {
      return;
    }
    e.preventDefault();
  });
  function takeText() {
    const text = typing.value;
    typing.value = '';
    for (const ch of text) {
      if (ch === '\n') event([2, 13, 0]);
      else if (ch >= ' ') event([1, ch.codePointAt(0), 0]);
    }
  }
  typing.addEventListener('input', (e) => {
    speaker.resume();
    if (!e.isComposing) takeText();
  });
  typing.addEventListener('compositionend', takeText);
  // The picture takes the keys: a click on it, a control of the page once
  // used, and the page's own focus on the canvas.
  function toPicture() {
    if (!canvas.hidden) typing.focus({ preventScroll: true });
    else if (term && !$('terminal').hidden) term.focus();
  }
  canvas.addEventListener('focus', toPicture);
  let pointerX = 0, pointerY = 0;
  function pointerAt(x, y) {
    pointerX = Math.max(0, Math.min(source.width - 1, x));
    pointerY = Math.max(0, Math.min(source.height - 1, y));
    event([3, Math.floor(pointerX), Math.floor(pointerY)]);
  }
  canvas.addEventListener('mousemove', (e) => {
    if (document.pointerLockElement === canvas) {
      const r = canvas.getBoundingClientRect();
      pointerAt(pointerX + e.movementX * source.width / r.width, pointerY + e.movementY * source.height / r.height);
    } else {
      const r = canvas.getBoundingClientRect();
      pointerAt((e.clientX - r.left) * source.width / r.width, (e.clientY - r.top) * source.height / r.height);
    }
  });
  canvas.addEventListener('mousedown', (e) => {
    speaker.resume();
    e.preventDefault(); // the focus stays with the keys
    toPicture();
    if (config.pointerLock && document.pointerLockElement !== canvas && canvas.requestPointerLock) canvas.requestPointerLock();
  });

  // ---- The speaker: one square-wave oscillator, resumed on a first gesture. ----
  const speaker = {
    audio: null, osc: null, gain: null, muted: false, hz: 0, volume: 0.5,
    resume() {
      if (!this.audio && window.AudioContext) {
        this.audio = new AudioContext();
        this.osc = this.audio.createOscillator();
        this.osc.type = 'square';
        this.gain = this.audio.createGain();
        this.gain.gain.value = 0;
        this.osc.connect(this.gain).connect(this.audio.destination);
        this.osc.start();
      }
      if (this.audio && this.audio.state === 'suspended') this.audio.resume();
      this.tone(this.hz);
    },
    tone(hz) {
      this.hz = hz;
      if (!this.audio) return;
      if (hz > 0) this.osc.frequency.setValueAtTime(hz, this.audio.currentTime);
      this.gain.gain.setValueAtTime(hz > 0 && !this.muted ? 0.1 * this.volume : 0, this.audio.currentTime);
    },
  };

  function fullScreen() {
    const frame = $('frame');
    if (document.fullscreenElement) document.exitFullscreen().catch(() => { /* already left */ });
    else if (frame.requestFullscreen) frame.requestFullscreen().catch(() => { /* refused: stays in the page */ });
  }
  $('full').addEventListener('click', () => { fullScreen(); toPicture(); });
  $('mute').addEventListener('click', () => {
    speaker.muted = !speaker.muted;
    $('mute').textContent = speaker.muted ? $('mute').dataset.on : $('mute').dataset.off;
    speaker.resume();
    toPicture();
  });
  document.addEventListener('fullscreenchange', () => setTimeout(fit, 50));

  // Settings reach the program as its environment; emscripten copies each
  // string one character per byte, so UTF-8 goes in as one character a byte.
  function bytesString(text) {
    return String.fromCharCode(...new TextEncoder().encode(text));
  }

  // Standard input and output as the program sees them: a terminal when the
  // page types (so the console's screen codes reach the terminal view), a
  // plain stream of bytes when the address gives the input.
  function setUpStreams(FS) {
    FS.init(
      () => (keys.length ? keys.shift() : endOfInput ? null : undefined),
      out, out);
    const input = FS.getStream(0);
    input.inputReady = () => keys.length > 0 || endOfInput;
    input.waitForInput = (wake) => { keyWaiter = wake; };
    input.stream_ops = Object.assign({}, input.stream_ops, { poll: () => (input.inputReady() ? 1 : 0) });
    if (childId || (!scriptedInput && !headless)) {
      for (const fd of [0, 1, 2]) FS.getStream(fd).tty = { ops: {} };
    }
  }

  // Drive K is shared by every tab of the site, each with a copy in memory.
  // A sync, either way, carries only what changed on its side: a file newer
  // than the other side's copy, a file the other side lacks, and the removal
  // of a file that both sides had, unchanged, at this tab's last sync. So a
  // tab never puts an older copy over another tab's newer file, nor drops a
  // file another tab made or changed since, and loading never drops a file
  // this tab made.
  const driveRoot = '/k';
  let synced = new Map(); // path -> time, as both sides had it after the last sync
  let driveReady = false;
  function mergeBySync(IDBFS) {
    if (IDBFS.mergeBySync) return;
    IDBFS.mergeBySync = true;
    const reconcile = IDBFS.reconcile;
    IDBFS.reconcile = (src, dst, callback) => {
      const from = Object.assign({}, src.entries);
      const to = Object.assign({}, dst.entries);
      const leave = (key, entry) => { from[key] = entry; to[key] = entry; };
      for (const key of Object.keys(src.entries)) {
        const e = src.entries[key], e2 = dst.entries[key];
        if (e2 && e.timestamp.getTime() < e2.timestamp.getTime()) leave(key, e2);
      }
      const kept = Object.keys(dst.entries).filter((key) =>
        !src.entries[key] && synced.get(key) !== dst.entries[key].timestamp.getTime());
      for (const key of Object.keys(dst.entries)) {
        if (src.entries[key]) continue;
        if (kept.includes(key) || kept.some((k) => k.startsWith(key + '/'))) leave(key, dst.entries[key]);
      }
      const written = Object.keys(from).filter((k) => !to[k] || to[k].timestamp.getTime() !== from[k].timestamp.getTime());
      const removed = Object.keys(to).filter((k) => !from[k]).map((k) => [k, to[k].timestamp.getTime()]);
      reconcile(Object.assign({}, src, { entries: from }), Object.assign({}, dst, { entries: to }), (err) => {
        if (!err) {
          synced = new Map(Object.entries(from).map(([k, e]) => [k, e.timestamp.getTime()]));
          if (src.type === 'local') announce(written, removed);
        }
        callback(err);
      });
    };
  }

  // ---- Every tab sees the drive as it stands. ----
  // A tab that wrote to IndexedDB tells the others what it wrote, with the
  // bytes, and each of them takes it into its copy at once: so the next
  // file a program opens there is the drive as it stands, not as that tab
  // last loaded it. Only what is newer than its own copy is taken.
  const driveNews = window.BroadcastChannel ? new BroadcastChannel('dalvent:' + driveRoot) : null;
  function announce(written, removed) {
    if (!driveNews || (!written.length && !removed.length)) return;
    const FS = Module.FS;
    const files = [];
    for (const path of written) {
      try {
        const st = FS.stat(path);
        files.push({ path, time: st.mtime.getTime(), mode: st.mode, contents: FS.isFile(st.mode) ? FS.readFile(path) : undefined });
      } catch (e) { /* gone since */ }
    }
    driveNews.postMessage({ files, removed });
  }
  function takeNews(news) {
    const FS = Module.FS;
    const stat = (path) => { try { return FS.stat(path); } catch (e) { return null; } };
    // A folder keeps its own time: taking a file is no change of this tab's.
    const keepTime = (folder, work) => {
      const before = stat(folder);
      work();
      if (before) FS.utime(folder, before.mtime.getTime(), before.mtime.getTime());
    };
    for (const f of news.files) {
      const mine = stat(f.path);
      if (mine && mine.mtime.getTime() >= f.time) continue;
      const folder = f.path.slice(0, f.path.lastIndexOf('/'));
      if (!stat(folder)) FS.mkdirTree(folder);
      keepTime(folder, () => {
        if (f.contents === undefined) {
          if (!mine) FS.mkdir(f.path);
        } else {
          const fresh = folder + '/.dalvent-news';
          FS.writeFile(fresh, f.contents);
          FS.chmod(fresh, f.mode);
          FS.rename(fresh, f.path);
        }
      });
      FS.utime(f.path, f.time, f.time);
      synced.set(f.path, f.time);
    }
    for (const [path, time] of news.removed) {
      const mine = stat(path);
      if (!mine || mine.mtime.getTime() > time) continue;
      const folder = path.slice(0, path.lastIndexOf('/'));
      try {
        keepTime(folder, () => (FS.isDir(mine.mode) ? FS.rmdir(path) : FS.unlink(path)));
        synced.delete(path);
      } catch (e) { /* a folder another file still needs */ }
    }
  }
  if (driveNews) driveNews.onmessage = (e) => { if (driveReady && state.status === null) takeNews(e.data); };

  // ---- Nothing lost when the page goes. ----
  // When the page turns hidden or goes away (a closed tab, a reload, a link
  // followed), the program saves as closing its window saves, without
  // ending, and what it wrote and had not yet synced goes to IndexedDB at
  // once: the page cannot wait for a sync, so the files are written in one
  // transaction that is committed before the page is gone. A note of what
  // was kept this way stays beside them, and the program's next start says
  // so (the page may have gone before anyone saw it save).
  const keptNote = 'dalvent:kept:' + config.name;
  function driveFiles(FS, each, path = driveRoot) {
    const st = FS.stat(path);
    each(path, st);
    if (FS.isDir(st.mode)) for (const name of FS.readdir(path)) if (name !== '.' && name !== '..') driveFiles(FS, each, path + '/' + name);
  }
  function keepUnsaved(leaving) {
    if (!driveReady || state.status !== null || childId) return;
    const FS = Module.FS;
    // What IndexedDB has already: a file the save writes again with the
    // same bytes is no change to keep.
    const asSynced = new Map();
    driveFiles(FS, (path, st) => {
      if (FS.isFile(st.mode) && synced.get(path) === st.mtime.getTime()) asSynced.set(path, FS.readFile(path));
    });
    const same = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
    Module.dalventSaving = true;
    try {
      if (Module._web_page_save) Module._web_page_save();
    } catch (e) {
      if (!(e && e.name === 'ExitStatus')) statusLine.textContent = String(e);
    } finally {
      Module.dalventSaving = false;
    }
    const db = FS.filesystems.IDBFS.dbs && FS.filesystems.IDBFS.dbs[driveRoot];
    if (!db) return;
    const changed = [];
    driveFiles(FS, (path, st) => {
      if (path === driveRoot || synced.get(path) === st.mtime.getTime()) return;
      if (asSynced.has(path) && same(asSynced.get(path), FS.readFile(path))) return;
      changed.push([path, st]);
    });
    if (!changed.length) return;
    try {
      const t = db.transaction(['FILE_DATA'], 'readwrite');
      const store = t.objectStore('FILE_DATA');
      for (const [path, st] of changed) {
        const entry = { timestamp: st.mtime, mode: st.mode };
        if (FS.isFile(st.mode)) entry.contents = FS.readFile(path);
        store.put(entry, path);
        synced.set(path, st.mtime.getTime());
      }
      const files = changed.filter(([, st]) => FS.isFile(st.mode)).map(([path]) => path.slice(driveRoot.length + 1));
      if (leaving && files.length) store.put({ files }, keptNote);
      if (t.commit) t.commit();
    } catch (e) {
      return; // IndexedDB refused: nothing more can be done as the page goes
    }
    announce(changed.map(([path]) => path), []);
  }
  window.addEventListener('pagehide', () => keepUnsaved(true));
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keepUnsaved(true);
    else forgetKept();
  });
  // Back in view: nothing was lost, so the next start has nothing to tell.
  function forgetKept() {
    const db = driveReady && Module.FS.filesystems.IDBFS.dbs[driveRoot];
    if (db) db.transaction(['FILE_DATA'], 'readwrite').objectStore('FILE_DATA').delete(keptNote);
  }
  // The note of the last page of this program that went with unsaved work.
  function tellKept(then) {
    const db = Module.FS.filesystems.IDBFS.dbs[driveRoot];
    if (!db || headless) { then(); return; }
    const t = db.transaction(['FILE_DATA'], 'readwrite');
    const store = t.objectStore('FILE_DATA');
    const req = store.get(keptNote);
    req.onsuccess = () => {
      if (req.result && req.result.files) {
        statusLine.textContent = statusLine.dataset.recovered.replace('%s', req.result.files.join(', '));
        store.delete(keptNote);
      }
    };
    t.oncomplete = t.onerror = t.onabort = () => then();
  }

  window.Module = {
    arguments: [],
    thisProgram: config.name,
    dalvent: display,
    preRun: [function () {
      const FS = Module.FS;
      let ENV = {}; // a program that reads no settings has no environment
      try { ENV = Module.ENV; } catch (e) { /* left out of its script */ }
      setUpStreams(FS);
      Object.assign(settings, { VPC_DRIVE_K: driveRoot, HOME: '/home/web' });
      if (!settings.VPC_SHOTS) settings.VPC_SHOTS = '/shots';
      for (const [k, v] of Object.entries(settings)) ENV[k] = bytesString(v);
      FS.mkdirTree('/home/web');
      FS.mkdirTree(settings.VPC_SHOTS);
      // Drive K: one IndexedDB store for the whole site, loaded before main.
      FS.mkdir(driveRoot);
      mergeBySync(FS.filesystems.IDBFS);
      FS.mount(FS.filesystems.IDBFS, {}, driveRoot);
      Module.addRunDependency('drive-k');
      FS.syncfs(true, (err) => {
        if (err) statusLine.textContent = statusLine.dataset.drive.replace('%s', String(err));
        try { FS.mkdir(driveRoot + '/files'); } catch (e) { /* already there */ }
        driveReady = true;
        tellKept(() => Module.removeRunDependency('drive-k'));
      });
    }],
    onRuntimeInitialized() { state.ready = true; },
    onExit(status) { finished(status); },
    onAbort(what) { statusLine.textContent = String(what); finished(-1); },
  };

  function finished(status) {
    // Whatever the program wrote and did not sync goes to IndexedDB too.
    Module.FS.syncfs(false, () => {
      state.status = status;
      if (childId) {
        flushToParent();
        window.parent.postMessage({ dalventChild: childId, status }, location.origin);
        return;
      }
      // The page says that the program ended, and how, and offers it again.
      const text = $('ended-text');
      text.textContent = text.dataset.text.replace('%d', status);
      $('ended').hidden = false;
      $('again').focus();
    });
  }
  $('again').addEventListener('click', () => location.reload());

  // ---- Children: the programs a command of ours runs, each in a hidden
  // frame of its own page (fresh globals, its own exit). Its terminal is a
  // device here: reading gives its output, writing sends it keys. ----
  const childPrograms = ['ordena', 'zunda'];
  const children = display.children = {
    list: {},
    next: 1,
    page(name) {
      const n = name.toLowerCase().replace(/\.(exe|com)$/, '');
      return childPrograms.includes(n) ? n : null;
    },
    known(name) { return this.page(name) !== null; },
    spawn(name, args, env) {
      const page = this.page(name);
      if (!page) return null;
      const FS = Module.FS;
      const id = this.next++;
      const child = { id, path: '/dev/child' + id, out: [], keys: [], ready: false, ended: false, status: -1, frame: null };
      const device = FS.makedev(100, id);
      FS.registerDevice(device, {
        open() {},
        close() {},
        read(stream, buffer, offset, length) {
          if (!child.out.length) {
            if (child.ended) return 0;
            throw new FS.ErrnoError(6); // EAGAIN
          }
          const n = Math.min(length, child.out.length);
          for (let i = 0; i < n; i++) buffer[offset + i] = child.out[i];
          child.out.splice(0, n);
          return n;
        },
        write(stream, buffer, offset, length) {
          child.keys.push(...buffer.subarray(offset, offset + length));
          children.sendKeys(child);
          return length;
        },
        poll() { return (child.out.length ? 0x1 : 0) | (child.ended ? 0x10 : 0) | 0x4; },
      });
      FS.mkdev(child.path, 0o666, device);
      const query = new URLSearchParams();
      query.set('child', id);
      for (const entry of env) {
        const eq = entry.indexOf('=');
        const key = entry.slice(0, eq);
        const lent = key === 'DALVENT_LOCK_FD'; // the lock this page holds for the child
        if (lent || (key.startsWith('VPC_') && key !== 'VPC_DRIVE_K' && key !== 'VPC_SHOTS')) query.set(key, entry.slice(eq + 1));
      }
      const frame = child.frame = document.createElement('iframe');
      frame.hidden = true;
      frame.src = page + '.html?' + query;
      document.body.appendChild(frame);
      this.list[id] = child;
      return child;
    },
    sendKeys(child) {
      if (!child.ready || !child.keys.length || !child.frame.contentWindow) return;
      child.frame.contentWindow.postMessage({ dalventKeys: child.keys.splice(0) }, location.origin);
    },
    status(id) {
      const child = this.list[id];
      if (!child) return 0;
      if (!child.ended || child.out.length) return -1;
      this.forget(child);
      return child.status;
    },
    stop(id) {
      const child = this.list[id];
      if (child) this.forget(child);
    },
    forget(child) {
      child.frame.remove();
      try { Module.FS.unlink(child.path); } catch (e) { /* gone already */ }
      delete this.list[child.id];
    },
  };
  window.addEventListener('message', (e) => {
    if (e.origin !== location.origin) return; // only our own pages talk here
    const d = e.data || {};
    if (d.dalventChild && !childId) {
      const child = children.list[d.dalventChild];
      if (!child) return;
      if (d.ready) { child.ready = true; children.sendKeys(child); }
      // The child's terminal turns each line end into CR LF, as a
      // pseudo-terminal's line discipline does (ONLCR).
      if (d.out) for (const b of d.out) { if (b === 10) child.out.push(13); child.out.push(b); }
      if (d.status !== undefined) { child.ended = true; child.status = d.status; }
    } else if (d.dalventKeys && childId) {
      typed(d.dalventKeys);
    }
  });
  if (childId) window.parent.postMessage({ dalventChild: childId, ready: true }, location.origin);

  if (config.console) withTerminal(() => showTerminal(true));
})();
