// The index page's drive K: a list of its files, a download of them all as
// a zip, and a load of files into it. Start reading at refresh().
//
// Drive K is the IndexedDB database every program page mounts at /k (the
// file system's IndexedDB store: one record per file or folder, keyed by its
// path, with its time, mode and, for a file, its bytes). This page reads and
// writes those records directly, so a file comes out and goes in exactly as
// the programs wrote or will read it, byte for byte.
//
// A load takes the files lock of the program the files belong to (the Web
// Lock a program page holds while it works on them), so nothing is loaded
// under a running program's feet.
//
// window.driveK is also what the browser tests use: files(), put(), clear().
//
// A page that changes drive K tells the program pages at once (the
// BroadcastChannel the program pages share), with the bytes, so that a
// program running in another tab opens the files as they now are.
'use strict';

(function () {
  const DB_NAME = '/k';
  const DB_VERSION = 21;
  const STORE = 'FILE_DATA';
  const ROOT = '/k';
  const FILE_MODE = 0o100644;
  const DIR_MODE = 0o40755;

  function openDrive() {
    return new Promise((resolve, reject) => {
      const req = indexedDB.open(DB_NAME, DB_VERSION);
      req.onupgradeneeded = () => {
        const db = req.result;
        const store = db.objectStoreNames.contains(STORE)
          ? req.transaction.objectStore(STORE) : db.createObjectStore(STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
  }

  function done(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    });
  }

  // Every file of drive K: {name: Uint8Array}, names relative to the drive
  // ("files/clientes.dat"), in name order; `times`, when given, gets each
  // file's time ({name: Date}).
  async function files(times = {}) {
    const db = await openDrive();
    const t = db.transaction([STORE], 'readonly');
    const store = t.objectStore(STORE);
    const out = {};
    await new Promise((resolve, reject) => {
      const req = store.openCursor();
      req.onsuccess = () => {
        const cursor = req.result;
        if (!cursor) { resolve(); return; }
        const key = String(cursor.key);
        const v = cursor.value;
        if (key.startsWith(ROOT + '/') && v && v.contents !== undefined) {
          out[key.slice(ROOT.length + 1)] = new Uint8Array(v.contents);
          times[key.slice(ROOT.length + 1)] = v.timestamp;
        }
        cursor.continue();
      };
      req.onerror = () => reject(req.error);
    });
    db.close();
    const sorted = {};
    for (const name of Object.keys(out).sort()) sorted[name] = out[name];
    return sorted;
  }

  const news = window.BroadcastChannel ? new BroadcastChannel('dalvent:' + ROOT) : null;

  // Writes files into drive K ({name: Uint8Array}), with the folders they
  // need, each with its time from `times` ({name: Date}) or now; one
  // transaction, so a load is whole or not at all.
  async function put(entries, times = {}) {
    const db = await openDrive();
    const t = db.transaction([STORE], 'readwrite');
    const store = t.objectStore(STORE);
    const now = new Date();
    const told = [];
    store.put({ timestamp: now, mode: DIR_MODE }, ROOT);
    for (const [name, bytes] of Object.entries(entries)) {
      const parts = name.split('/');
      for (let i = 1; i < parts.length; i++) {
        store.put({ timestamp: now, mode: DIR_MODE }, ROOT + '/' + parts.slice(0, i).join('/'));
      }
      const time = times[name] || now;
      store.put({ timestamp: time, mode: FILE_MODE, contents: new Uint8Array(bytes) }, ROOT + '/' + name);
      told.push({ path: ROOT + '/' + name, time: time.getTime(), mode: FILE_MODE, contents: new Uint8Array(bytes) });
    }
    await done(t);
    db.close();
    if (news) news.postMessage({ files: told, removed: [] });
  }

  // Empties drive K (the tests' fresh start, and the page's "clear").
  async function clear() {
    const times = {};
    await files(times);
    const db = await openDrive();
    const t = db.transaction([STORE], 'readwrite');
    t.objectStore(STORE).clear();
    await done(t);
    db.close();
    if (news) news.postMessage({ files: [], removed: Object.entries(times).map(([n, d]) => [ROOT + '/' + n, d.getTime()]) });
  }

  // ---- Zip files: stored (uncompressed) entries, so every byte is kept as it is. ----
  const crcTable = (() => {
    const t = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      t[n] = c >>> 0;
    }
    return t;
  })();
  function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  }

  // A time as a zip keeps it: the DOS time and date fields (local time, two
  // seconds apart), and the exact second in the "UT" extra field.
  function dosTime(date) {
    const d = date.getFullYear() < 1980 ? new Date(1980, 0, 1) : date;
    return [(d.getHours() << 11) | (d.getMinutes() << 5) | (d.getSeconds() >> 1),
      ((d.getFullYear() - 1980) << 9) | ((d.getMonth() + 1) << 5) | d.getDate()];
  }
  function timeExtra(date) {
    const x = new DataView(new ArrayBuffer(9));
    x.setUint16(0, 0x5455, true);
    x.setUint16(2, 5, true);
    x.setUint8(4, 1); // the time of last change
    x.setUint32(5, Math.floor(date.getTime() / 1000), true);
    return new Uint8Array(x.buffer);
  }
  // The time a zip entry keeps: its "UT" field, else its DOS fields.
  function entryTime(v, at, extraAt, extraLength) {
    for (let i = extraAt; i + 4 <= extraAt + extraLength;) {
      const tag = v.getUint16(i, true), size = v.getUint16(i + 2, true);
      if (tag === 0x5455 && size >= 5 && (v.getUint8(i + 4) & 1)) return new Date(v.getUint32(i + 5, true) * 1000);
      i += 4 + size;
    }
    const time = v.getUint16(at + 12, true), date = v.getUint16(at + 14, true);
    return new Date(1980 + (date >> 9), ((date >> 5) & 15) - 1, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
  }

  // A zip of the entries ({name: Uint8Array}), each with its time from
  // `times` ({name: Date}) or now.
  function makeZip(entries, times = {}) {
    const parts = [];
    const central = [];
    let offset = 0;
    const enc = new TextEncoder();
    const now = new Date();
    for (const [name, bytes] of Object.entries(entries)) {
      const n = enc.encode(name);
      const crc = crc32(bytes);
      const when = times[name] || now;
      const [dosT, dosD] = dosTime(when);
      const extra = timeExtra(when);
      // The fields the local header and the central directory's entry
      // share, from the version needed to the extra field's length.
      const entry = (v, at) => {
        v.setUint16(at, 10, true); // version needed: 1.0, stored
        v.setUint16(at + 2, 0x0800, true); // names in UTF-8
        v.setUint16(at + 4, 0, true); // stored
        v.setUint16(at + 6, dosT, true);
        v.setUint16(at + 8, dosD, true);
        v.setUint32(at + 10, crc, true);
        v.setUint32(at + 14, bytes.length, true);
        v.setUint32(at + 18, bytes.length, true);
        v.setUint16(at + 22, n.length, true);
        v.setUint16(at + 24, extra.length, true);
      };
      const local = new DataView(new ArrayBuffer(30));
      local.setUint32(0, 0x04034b50, true);
      entry(local, 4);
      parts.push(new Uint8Array(local.buffer), n, extra, bytes);
      const c = new DataView(new ArrayBuffer(46));
      c.setUint32(0, 0x02014b50, true);
      c.setUint16(4, 0x031E, true); // made by: unix, 3.0
      entry(c, 6);
      c.setUint32(38, (FILE_MODE << 16) >>> 0, true); // unix rights
      c.setUint32(42, offset, true);
      central.push(new Uint8Array(c.buffer), n, extra);
      offset += 30 + n.length + extra.length + bytes.length;
    }
    const centralSize = central.reduce((s, p) => s + p.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, Object.keys(entries).length, true);
    end.setUint16(10, Object.keys(entries).length, true);
    end.setUint32(12, centralSize, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...central, new Uint8Array(end.buffer)], { type: 'application/zip' });
  }

  // The entries of a zip file: {name: Uint8Array}, or a text saying why not;
  // `times`, when given, gets each entry's time ({name: Date}).
  async function readZip(bytes, times = {}) {
    const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = -1;
    for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 65535); i--) {
      if (v.getUint32(i, true) === 0x06054b50) { end = i; break; }
    }
    if (end < 0) return 'no es un fichero zip · not a zip file';
    const count = v.getUint16(end + 10, true);
    let at = v.getUint32(end + 16, true);
    const out = {};
    const dec = new TextDecoder();
    for (let i = 0; i < count; i++) {
      if (at + 46 > bytes.length || v.getUint32(at, true) !== 0x02014b50) return 'zip dañado · damaged zip';
      const method = v.getUint16(at + 10, true);
      const crc = v.getUint32(at + 16, true);
      const packedSize = v.getUint32(at + 20, true);
      const size = v.getUint32(at + 24, true);
      const nameLength = v.getUint16(at + 28, true);
      const extra = v.getUint16(at + 30, true);
      const comment = v.getUint16(at + 32, true);
      const local = v.getUint32(at + 42, true);
      if (at + 46 + nameLength + extra > bytes.length) return 'zip dañado · damaged zip';
      const name = dec.decode(bytes.subarray(at + 46, at + 46 + nameLength));
      const when = entryTime(v, at, at + 46 + nameLength, extra);
      at += 46 + nameLength + extra + comment;
      if (name.endsWith('/')) continue;
      if (local + 30 > bytes.length || v.getUint32(local, true) !== 0x04034b50) return 'zip dañado · damaged zip';
      const start = local + 30 + v.getUint16(local + 26, true) + v.getUint16(local + 28, true);
      let data;
      if (method === 0) {
        data = bytes.slice(start, start + packedSize);
      } else if (method === 8 && window.DecompressionStream) {
        const packed = bytes.slice(start, start + packedSize);
        const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
        data = new Uint8Array(await new Response(stream).arrayBuffer());
      } else {
        return name + ': compresión desconocida · unknown compression';
      }
      if (data.length !== size || crc32(data) !== crc) return name + ': zip dañado · damaged zip';
      out[name] = data;
      times[name] = when;
    }
    return out;
  }

  // ---- What the programs expect of each file they keep on drive K. ----
  // The checks are dalvent's own (tools/dalvent/unidad.cpp), compiled into
  // the module unidad.js, so the page and `dalvent restore` refuse the same
  // files for the same reasons.
  let checks = null;
  function unidad() {
    if (!checks) checks = cargarUnidad();
    return checks;
  }
  function text(m, at) { return at ? m.UTF8ToString(at) : ''; }
  // Bytes copied into a module's memory (freed by the caller).
  function copyIn(m, bytes) {
    const at = m._malloc(Math.max(bytes.length, 1));
    m.HEAPU8.set(bytes, at);
    return at;
  }
  // A text copied into a module's memory as UTF-8 with its NUL (freed by the caller).
  function textIn(m, s) {
    const size = m.lengthBytesUTF8(s) + 1;
    const at = m._malloc(size);
    m.stringToUTF8(s, at, size);
    return at;
  }
  function withText(m, s, work) {
    const at = textIn(m, s);
    try { return work(at); } finally { m._free(at); }
  }

  // Where a file goes: its path on the drive, from a name with or without
  // its folder, in any case (as DOS names are); null for none.
  async function placeOf(name) {
    const m = await unidad();
    return withText(m, name, (at) => text(m, m._unidad_lugar(at))) || null;
  }
  async function lockOf(place) {
    const m = await unidad();
    return withText(m, place, (at) => text(m, m._unidad_cerrojo(at)));
  }

  // Checks every file; {entries} ready to put, or {refusal} saying why not.
  async function check(loaded) {
    const m = await unidad();
    const entries = {};
    for (const [name, bytes] of Object.entries(loaded)) {
      const place = await placeOf(name);
      if (!place) return { refusal: `${name}: no es un fichero de los programas · not a file of the programs` };
      const at = copyIn(m, bytes);
      const why = withText(m, place, (p) => text(m, m._unidad_motivo(p, at, bytes.length)));
      m._free(at);
      if (why) return { refusal: `${name}: ${why}` };
      entries[place] = bytes;
    }
    return { entries };
  }

  // Runs `work` holding the files locks of these entries, each taken only
  // if free; the name of a lock another page holds, when one is.
  async function underLocks(entries, work) {
    const locks = [...new Set(await Promise.all(Object.keys(entries).map(lockOf)))];
    if (!navigator.locks) { await work(); return null; }
    const take = async (i) => {
      if (i === locks.length) { await work(); return null; }
      return navigator.locks.request('dalvent:' + ROOT + '/' + locks[i], { ifAvailable: true },
        async (lock) => (lock ? take(i + 1) : locks[i]));
    };
    return take(0);
  }

  // Loads files (File objects: zips and single files) into drive K; the
  // message that says what was done or why nothing was.
  async function load(fileList) {
    const loaded = {};
    const times = {}; // each file keeps its time: the zip's, or the file's own
    for (const f of fileList) {
      const bytes = new Uint8Array(await f.arrayBuffer());
      if (f.name.toLowerCase().endsWith('.zip')) {
        const inside = await readZip(bytes, times);
        if (typeof inside === 'string') return `${f.name}: ${inside}`;
        Object.assign(loaded, inside);
      } else {
        loaded[f.name] = bytes;
        times[f.name] = new Date(f.lastModified);
      }
    }
    if (!Object.keys(loaded).length) return 'nada que cargar · nothing to load';
    const { entries, refusal } = await check(loaded);
    if (refusal) return 'no se cargó nada · nothing loaded: ' + refusal;
    const placed = {};
    for (const name of Object.keys(loaded)) placed[await placeOf(name)] = times[name];
    const busy = await underLocks(entries, () => put(entries, placed));
    if (busy) return `no se cargó nada: un programa está usando sus ficheros (${busy}) · nothing loaded: a program is using its files`;
    return 'cargado · loaded: ' + Object.keys(entries).join(', ');
  }

  async function download() {
    const times = {};
    const all = await files(times);
    offer(makeZip(all, times), 'unidad-k.zip');
  }

  // ---- Exports (the clients as CSV, the dictionary as a word list) and
  // the imports: dalvent's own (tools/dalvent/exportar.cpp and
  // importar.cpp) in the module intercambio.js, fetched when first needed:
  // it carries lexaro's store, load and save. ----
  let exchange = null;
  function intercambio() {
    if (!exchange) {
      exchange = new Promise((resolve, reject) => {
        const s = document.createElement('script');
        s.src = 'intercambio.js';
        s.onload = () => resolve(cargarIntercambio());
        s.onerror = () => reject(new Error('intercambio.js'));
        document.head.appendChild(s);
      });
    }
    return exchange;
  }
  // The texts, null when there is nothing to export.
  async function clientsCsv() {
    const all = await files();
    // The master as veltris reads it: while a merge is under way (the old
    // master kept as clientes.tmp beside the movements) it is the old one.
    const mov = all['files/clientes.mov'];
    const master = (mov && all['files/clientes.tmp']) || all['files/clientes.dat'];
    if (!master && !mov) return null;
    const m = await intercambio();
    const a = copyIn(m, master ?? new Uint8Array()), b = copyIn(m, mov ?? new Uint8Array());
    try {
      return m.UTF8ToString(m._exportar_clientes(a, master?.length ?? 0, b, mov?.length ?? 0));
    } finally { m._free(a); m._free(b); }
  }
  async function wordList() {
    const bsd = (await files())['files/lexaro.bsd'];
    if (!bsd) return null;
    const m = await intercambio();
    const at = copyIn(m, bsd);
    try { return m.UTF8ToString(m._exportar_palabras(at, bsd.length)); } finally { m._free(at); }
  }
  // Adds the words of a list (WORD<TAB>definition lines) to the dictionary,
  // all or none, under lexaro's lock; the message that says what was done.
  async function importWords(file) {
    const list = new Uint8Array(await file.arrayBuffer());
    let message;
    const busy = await underLocks({ 'files/lexaro.bsd': null }, async () => {
      const bsd = (await files())['files/lexaro.bsd'] ?? new Uint8Array();
      const m = await intercambio();
      const at = copyIn(m, bsd);
      const l = copyIn(m, list), n = textIn(m, file.name);
      try {
        const added = m._importar_palabras(at, bsd.length, l, list.length, n);
        const out = m._importar_bytes(), size = m._importar_tamano();
        if (!added) { message = 'no se ha importado nada · nothing imported:\n' + m.UTF8ToString(out); return; }
        const bytes = m.HEAPU8.slice(out, out + size);
        await put({ 'files/lexaro.bsd': bytes.subarray(0, size - 2), 'files/lexaro.cfg': bytes.subarray(size - 2) });
        message = `${added} palabras añadidas · words added`;
      } finally { m._free(at); m._free(l); m._free(n); }
    });
    if (busy) return `no se ha importado nada: un programa está usando sus ficheros (${busy}) · nothing imported: a program is using its files`;
    return message;
  }

  // Adds the clients of a CSV as addition movements, all or none, under the
  // client files' lock, with the codes veltris would give next; the message
  // that says which codes were given, or why nothing was added.
  async function importClients(file) {
    const csv = new Uint8Array(await file.arrayBuffer());
    let message;
    const busy = await underLocks({ 'files/clientes.dat': null }, async () => {
      const all = await files();
      const bytes = (name) => all['files/' + name] ?? new Uint8Array();
      const there = ['clientes.dat', 'clientes.tmp', 'clientes.mov'].some((n) => all['files/' + n]);
      const m = await intercambio();
      const [cdg, dat, tmp, mov] = ['clientes.cdg', 'clientes.dat', 'clientes.tmp', 'clientes.mov'].map(bytes);
      const at = [cdg, dat, tmp, mov].map((b) => copyIn(m, b));
      const c = copyIn(m, csv), n = textIn(m, file.name);
      try {
        const added = m._importar_clientes(c, csv.length, n, at[0], cdg.length, at[1], dat.length, at[2], tmp.length,
          at[3], mov.length, there ? 1 : 0);
        const out = m._importar_bytes(), size = m._importar_tamano();
        if (!added) { message = 'no se ha importado nada · nothing imported:\n' + m.UTF8ToString(out); return; }
        const result = m.HEAPU8.slice(out, out + size);
        await put({ 'files/clientes.mov': result.subarray(0, size - 2), 'files/clientes.cdg': result.subarray(size - 2) });
        const last = result[size - 2] | (result[size - 1] << 8), first = last - added + 1;
        message = added === 1 ? `1 cliente: código ${last} · 1 client: code ${last}`
          : `${added} clientes: códigos ${first} a ${last} · ${added} clients: codes ${first} to ${last}`;
      } finally { for (const p of [...at, c, n]) m._free(p); }
    });
    if (busy) return `no se ha importado nada: un programa está usando sus ficheros (${busy}) · nothing imported: a program is using its files`;
    return message;
  }

  async function exportText(make, name, type) {
    const text = await make();
    if (text === null) return 'nada que exportar · nothing to export';
    offer(new Blob([text], { type }), name);
    return 'exportado · exported: ' + name;
  }

  // Hands a file to the browser as a download.
  function offer(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // A file of each program's, so that its lock is taken: all the locks.
  const EVERY_PROGRAM = { 'files/clientes.dat': null, 'files/lexaro.bsd': null };

  // Empties drive K at the user's word, once no program holds its files;
  // what it clears is downloaded first, so nothing is lost by a slip.
  async function clearDrive() {
    const sure = await ask(speak('¿Vaciar la unidad K? Antes se descarga lo que tiene. · Clear drive K? What it holds is downloaded first.'),
      speak('Vaciar · Clear'), speak('No vaciar · Keep it'));
    if (!sure) return speak('no se borró nada · nothing cleared');
    const busy = await underLocks(EVERY_PROGRAM, async () => { await download(); await clear(); });
    if (busy) return speak(`no se borró nada: un programa está usando sus ficheros (${busy}) · nothing cleared: a program is using its files (${busy})`);
    return speak('unidad K vaciada; lo que tenía está en unidad-k.zip · drive K cleared; what it held is in unidad-k.zip');
  }

  // A question in a dialog of the page: true for `yes`, false for `no` (or Esc).
  function ask(question, yes, no) {
    return new Promise((resolve) => {
      const dialog = document.createElement('dialog');
      dialog.id = 'ask';
      const text = document.createElement('p');
      text.textContent = question;
      dialog.appendChild(text);
      const answer = (value) => { dialog.close(); dialog.remove(); resolve(value); };
      for (const [label, value] of [[yes, true], [no, false]]) {
        const b = document.createElement('button');
        b.type = 'button';
        b.className = value ? 'yes' : 'no';
        b.textContent = label;
        b.addEventListener('click', () => answer(value));
        dialog.appendChild(b);
      }
      dialog.addEventListener('cancel', (e) => { e.preventDefault(); answer(false); });
      document.body.appendChild(dialog);
      dialog.showModal();
      dialog.querySelector('.no').focus();
    });
  }

  // The index speaks the browser's language, Spanish or English: of each
  // text "español · English" it shows one half.
  const spanish = /^es\b/i.test(navigator.language || '');
  function speak(text) {
    const halves = text.split(' · ');
    return halves.length === 2 ? halves[spanish ? 0 : 1] : text;
  }
  function speakPage() {
    document.documentElement.lang = spanish ? 'es' : 'en';
    const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = walk.nextNode(); n; n = walk.nextNode()) n.nodeValue = speak(n.nodeValue);
    document.querySelectorAll('[title]').forEach((e) => { e.title = speak(e.title); });
  }

  const $ = (id) => document.getElementById(id);
  const statusLine = $('drive-status');
  async function refresh() {
    const list = $('drive-files');
    if (!list) return;
    const all = await files();
    list.textContent = '';
    for (const [name, bytes] of Object.entries(all)) {
      const li = document.createElement('li');
      li.textContent = `${name} (${bytes.length} bytes)`;
      list.appendChild(li);
    }
    if (!Object.keys(all).length) list.textContent = speak('(vacía · empty)');
  }

  window.driveK = { files, put, clear, makeZip, readZip, check, load, refresh, clientsCsv, wordList, importWords, importClients };

  if ($('download')) {
    speakPage();
    $('clear').addEventListener('click', async () => {
      statusLine.textContent = await clearDrive().catch((e) => String(e));
      refresh();
    });
    $('download').addEventListener('click', () => download().catch((e) => { statusLine.textContent = String(e); }));
    $('load-button').addEventListener('click', () => $('load').click());
    for (const [id, work] of [['import-words', importWords], ['import-clients', importClients]]) {
      $(id + '-button').addEventListener('click', () => $(id).click());
      $(id).addEventListener('change', async (e) => {
        statusLine.textContent = await work(e.target.files[0]).catch((err) => String(err));
        e.target.value = '';
        refresh();
      });
    }
    for (const [id, make, name, type] of [['export-clients', clientsCsv, 'clientes.csv', 'text/csv'],
      ['export-words', wordList, 'palabras.txt', 'text/plain']]) {
      $(id).addEventListener('click', async () => {
        statusLine.textContent = await exportText(make, name, type).catch((e) => String(e));
      });
    }
    $('load').addEventListener('change', async (e) => {
      statusLine.textContent = await load([...e.target.files]).catch((err) => String(err));
      e.target.value = '';
      refresh();
    });
    refresh().catch((e) => { statusLine.textContent = String(e); });
  }
})();
