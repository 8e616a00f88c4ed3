// The suite's pages in a real browser: Debian's Chromium, headless, driven
// by puppeteer-core, on the site served from the loopback address.
//
//   node web/test/run.mjs SITE_DIR NATIVE_BIN_DIR
//
// Each scripted session runs twice, natively (NATIVE_BIN_DIR) and in the
// page, with the same settings, keys and drive K; the snapshots and the
// files left on drive K must be the same bytes. Then the pages get real
// key and mouse events, as a person at the browser gives them.
// CHROMIUM names the browser when it is not `chromium` on PATH.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './server.mjs';

const [site, nativeBin] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!site || !nativeBin) {
  console.error('usage: node web/test/run.mjs SITE_DIR NATIVE_BIN_DIR');
  process.exit(2);
}

const clock = '1995-03-14T10:20:30';
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'dalvent-web-'));
let server, browser;
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

function chromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('no chromium on PATH (scripts/setup web installs it; CHROMIUM names another)');
  }
}

before(async () => {
  server = await serve(site);
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
  // Chromium refuses to start as root inside its sandbox.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: chromium(), headless: true, args,
    userDataDir: fs.mkdtempSync(path.join(scratch, 'profile-')),
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// ---- Fixtures: the records the programs keep, as the native tests make them. ----
// A record of `size` bytes, zero-filled: the code as a little-endian int16 at
// `at`, then each text field at its offset.
function record(size, at, code, fields) {
  const b = Buffer.alloc(size);
  b.writeInt16LE(code, at);
  for (const [text, offset] of fields) b.write(text, offset, 'latin1');
  return b;
}
function client(code, name, surnames, address, phone) {
  return record(66, 0, code, [[name, 2], [surnames, 13], [address, 34], [phone, 55]]);
}
// A movement: its kind letter, then a client's fields, each a byte shorter.
function movement(kind, code, name, surnames, address, phone) {
  const b = record(63, 1, code, [[name, 3], [surnames, 13], [address, 33], [phone, 53]]);
  b.write(kind, 0, 'latin1');
  return b;
}
function dictionary(entries) {
  const parts = [Buffer.from('Fichero del diccionario\n\0', 'latin1')];
  for (const [word, definition] of entries) {
    const r = Buffer.alloc(120);
    r.write(word, 0, 'latin1');
    r.write(definition, 20, 'latin1');
    parts.push(r);
  }
  return Buffer.concat(parts);
}

function readTree(dir, prefix = '') {
  const out = {};
  if (!fs.existsSync(dir)) return out;
  for (const e of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) Object.assign(out, readTree(p, prefix + e.name + '/'));
    else out[prefix + e.name] = fs.readFileSync(p);
  }
  return out;
}
function writeTree(dir, files) {
  for (const [name, bytes] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), bytes);
  }
}

// ---- One scripted session, natively and in the page. ----
let runs = 0;
function nativeRun(program, { keys, drive = {}, input, k: sharedK }) {
  const dir = path.join(scratch, `native-${++runs}`);
  const k = sharedK ?? path.join(dir, 'k');
  const shots = path.join(dir, 'shots');
  fs.mkdirSync(k, { recursive: true });
  fs.mkdirSync(shots, { recursive: true });
  writeTree(k, drive);
  const env = { PATH: process.env.PATH, HOME: dir, VPC_DISPLAY: 'headless', VPC_SPEED: 'instant',
    VPC_CLOCK: clock, VPC_SHOTS: shots, VPC_DRIVE_K: k };
  if (keys !== undefined) env.VPC_KEYS = keys;
  const r = spawnSync(path.join(nativeBin, program), [], { env, input: input ?? '', timeout: 120000 });
  return { status: r.status, output: r.stdout, shots: readTree(shots), drive: readTree(k) };
}

function pageAddress(program, settings) {
  const q = new URLSearchParams(settings);
  return `${server.url}/${program}.html?${q}`;
}

// Drive K of the site, as the index page reads and writes it.
async function withIndex(work) {
  const page = await browser.newPage();
  try {
    await page.goto(`${server.url}/index.html`);
    await page.waitForFunction(() => window.driveK);
    return await work(page);
  } finally {
    await page.close();
  }
}
async function setDrive(files) {
  const plain = Object.fromEntries(Object.entries(files).map(([n, b]) => [n, [...b]]));
  await withIndex((page) => page.evaluate(async (f) => {
    await window.driveK.clear();
    await window.driveK.put(Object.fromEntries(Object.entries(f).map(([n, b]) => [n, new Uint8Array(b)])));
  }, plain));
}
async function getDrive() {
  const files = await withIndex((page) => page.evaluate(async () => {
    const f = await window.driveK.files();
    return Object.fromEntries(Object.entries(f).map(([n, b]) => [n, [...b]]));
  }));
  return Object.fromEntries(Object.entries(files).map(([n, b]) => [n, Buffer.from(b)]));
}

// The page's uncaught errors and the errors it logs, whatever they are: a
// program that ends ends quietly.
function watchErrors(page, problems) {
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
}

// Waits for the page's program to end; its status, output and snapshots.
async function ended(page, timeout = 120000) {
  await page.waitForFunction(() => window.dalvent && window.dalvent.status !== null, { timeout, polling: 50 });
  const r = await page.evaluate(() => {
    const FS = window.Module.FS;
    const shots = {};
    for (const name of FS.readdir('/shots')) {
      if (name !== '.' && name !== '..') shots[name] = [...FS.readFile('/shots/' + name)];
    }
    return { status: window.dalvent.status, output: window.dalvent.output, shots };
  });
  return {
    status: r.status, output: Buffer.from(r.output),
    shots: Object.fromEntries(Object.entries(r.shots).sort().map(([n, b]) => [n, Buffer.from(b)])),
  };
}

async function pageRun(program, { keys, drive = {}, input }) {
  await setDrive(drive);
  const settings = { VPC_DISPLAY: 'headless', VPC_SPEED: 'instant', VPC_CLOCK: clock };
  if (keys !== undefined) settings.VPC_KEYS = keys;
  if (input !== undefined) settings.stdin = input;
  const page = await browser.newPage();
  const problems = [];
  watchErrors(page, problems);
  try {
    await page.goto(pageAddress(program, settings));
    const r = await ended(page);
    assert.deepEqual(problems, [], 'errors in the page');
    return { ...r, drive: await getDrive() };
  } finally {
    await page.close();
  }
}

// A file that differs is left in build-web/test-failures, the page's and the
// native one side by side.
const failures = path.join(path.dirname(site), 'test-failures');
function sameFiles(actual, expected, what) {
  assert.deepEqual(Object.keys(actual), Object.keys(expected), `${what}: the same files`);
  for (const name of Object.keys(expected)) {
    if (actual[name].equals(expected[name])) continue;
    const base = path.join(failures, what.replace(/\W+/g, '_') + '_' + name.replace(/\//g, '_'));
    fs.mkdirSync(failures, { recursive: true });
    fs.writeFileSync(base + '.page', actual[name]);
    fs.writeFileSync(base + '.native', expected[name]);
    assert.fail(`${what}: ${name} differs (${actual[name].length} bytes, native ${expected[name].length}); both in ${base}.*`);
  }
}

// The session in both, compared whole.
async function bothRun(program, session) {
  const native = nativeRun(program, session);
  const web = await pageRun(program, session);
  assert.equal(web.status, native.status, `${program}: exit status; page output:\n${web.output}`);
  assert.ok(Object.keys(native.shots).length > 0, `${program}: the native run took snapshots`);
  sameFiles(web.shots, native.shots, `${program} snapshots`);
  sameFiles(web.drive, native.drive, `${program} drive K`);
  assert.ok(web.output.equals(native.output), `${program}: the printed output differs:\n${web.output}\nnative:\n${native.output}`);
  return { native, web };
}

// ---- The scripted sessions. ----
test('kobran4: the five parts, each at three angles, as natively', async () => {
  let keys = 'x';
  for (const part of ['depth', 'flat', 'gouraud', 'texture', 'envmap']) {
    keys += `{wait:400}{shot:${part}_1}{wait:700}{shot:${part}_2}{wait:900}{shot:${part}_3}n`;
  }
  const { web } = await bothRun('kobran4', { keys });
  assert.equal(Object.keys(web.shots).length, 15);
});

const threeClients = {
  'files/clientes.dat': Buffer.concat([
    client(1, 'Luis', 'Garc\xa1a Ruiz', 'Sol 2', '922222222'),
    client(2, 'Eva', 'Pe\xa4a', 'Luna 3', '933333333'),
    client(3, 'Ana', 'Mu\xa4oz P\x82rez', 'Calle Mayor 1', '911111111')]),
  'files/clientes.cdg': Buffer.from([3, 0]),
};

test('veltris: Altas, then Actualizar runs ordena and zunda in the page', async () => {
  const keys = '{shot:menu}{enter}{shot:clientes}'
    + '{enter}{shot:alta}Iñigo{enter}Núñez{enter}Mar 4{enter}944444444{enter}{shot:alta_pregunta}s'
    + '{enter}Rosa{enter}Gil{enter}Río 5{enter}955555555{enter}s'
    + '{down}{down}{down}{down}{enter}{shot:zunda}{esc}{esc}{esc}{shot:actualizado}'
    + '{up}{enter}{shot:lista}{enter}';
  const { web } = await bothRun('veltris', { keys, drive: threeClients });
  // The merge ran: both new clients are in the master file, the movements gone.
  const master = web.drive['files/clientes.dat'];
  assert.equal(master.length, 5 * 66);
  assert.equal(master.subarray(3 * 66 + 2, 3 * 66 + 7).toString('latin1'), 'I\xa4igo');
  assert.ok(!web.drive['files/clientes.mov'] || web.drive['files/clientes.mov'].length === 0);
});

const someWords = {
  'files/lexaro.bsd': dictionary([['casa', 'Edificio para habitar.'], ['perro', 'Mam\xa1fero dom\x82stico.']]),
  'files/lexaro.cfg': Buffer.from([2, 0]),
};

test('lexaro: a word added and saved, found again in a new page', async () => {
  const add = '{shot:inicio}{down}{enter}{shot:nueva}GATO{enter}{shot:nueva_definicion}Animal doméstico.{enter}'
    + '{shot:anadida}{down}{down}{down}{enter}';
  const first = await bothRun('lexaro', { keys: add, drive: someWords });
  assert.equal(first.web.drive['files/lexaro.bsd'].length, 25 + 3 * 120);
  // A new page on the drive the first one left: the word is there.
  const find = '{enter}{enter}gato{enter}{shot:encontrada}';
  const nativeAgain = nativeRun('lexaro', { keys: find, drive: first.native.drive });
  const page = await browser.newPage();
  try {
    await page.goto(pageAddress('lexaro', { VPC_DISPLAY: 'headless', VPC_SPEED: 'instant', VPC_CLOCK: clock, VPC_KEYS: find }));
    const again = await ended(page);
    assert.equal(again.status, nativeAgain.status);
    sameFiles(again.shots, nativeAgain.shots, 'lexaro after reload');
  } finally {
    await page.close();
  }
});

test('console programs print in the page as natively', async () => {
  for (const program of ['zudaza', 'VORLAX']) {
    const native = nativeRun(program, {});
    const web = await pageRun(program, {});
    assert.equal(web.status, native.status, program);
    assert.ok(web.output.equals(native.output), `${program}:\n${web.output}\nnative:\n${native.output}`);
  }
});

test('two tabs on one dictionary: the second lexaro refuses as a second one does natively', async () => {
  // Natively: a lexaro that holds the dictionary for a few seconds, and a
  // second one started meanwhile.
  const k = path.join(scratch, 'two-lexaros');
  writeTree(k, someWords);
  const first = spawn(path.join(nativeBin, 'lexaro'), [], {
    env: { PATH: process.env.PATH, HOME: scratch, VPC_DISPLAY: 'headless', VPC_SPEED: 'real',
      VPC_DRIVE_K: k, VPC_KEYS: '{wait:20000}' }, stdio: 'ignore' });
  const firstEnded = new Promise((resolve) => first.on('exit', resolve));
  // It makes the lock file and locks it at once.
  const lockFile = path.join(k, 'files', 'lexaro.lck');
  for (let i = 0; i < 200 && !fs.existsSync(lockFile); i++) await pause(50);
  await pause(300);
  const second = nativeRun('lexaro', { keys: '{shot:segundo}x', k });
  first.kill();
  await firstEnded;
  assert.equal(second.status, 1, 'the native second lexaro refused');

  // In the browser: a tab where lexaro runs, and a second tab.
  await setDrive(someWords);
  const { page: tab } = await windowPage('lexaro');
  try {
    await tab.waitForFunction(async () => (await navigator.locks.query()).held.length > 0, { timeout: 10000 });
    const page = await browser.newPage();
    try {
      await page.goto(pageAddress('lexaro', { VPC_DISPLAY: 'headless', VPC_SPEED: 'instant', VPC_CLOCK: clock, VPC_KEYS: '{shot:segundo}x' }));
      const r = await ended(page);
      assert.equal(r.status, second.status);
      sameFiles(r.shots, second.shots, 'the second lexaro');
    } finally {
      await page.close();
    }
  } finally {
    await tab.close();
  }
  // The closed tab let the dictionary go, as a process that ends does.
  const page = await browser.newPage();
  try {
    await page.goto(pageAddress('lexaro', { VPC_DISPLAY: 'headless', VPC_SPEED: 'instant', VPC_CLOCK: clock, VPC_KEYS: '{shot:inicio}' }));
    const r = await ended(page);
    assert.equal(r.status, 3, 'lexaro ran once the first tab had closed');
  } finally {
    await page.close();
  }
});

test('every page of the index opens its program without an error', async () => {
  await setDrive({});
  const programs = await withIndex((page) => page.evaluate(() =>
    [...document.querySelectorAll('a.program')].map((a) => a.getAttribute('href').replace(/\.html$/, ''))));
  assert.deepEqual(programs.slice().sort(),
    ['VORLAX', 'kobran4', 'lexaro', 'muestra', 'ordena', 'pindor', 'veltris', 'zudaza', 'zunda']);
  const consoles = ['VORLAX', 'ordena', 'zudaza', 'zunda'];
  for (const program of programs) {
    const page = await browser.newPage();
    const problems = [];
    watchErrors(page, problems);
    const fetched = [];
    page.on('request', (r) => fetched.push(path.basename(new URL(r.url()).pathname)));
    try {
      await page.goto(`${server.url}/${program}.html`);
      await page.waitForFunction(() => window.dalvent && window.dalvent.ready, { timeout: 20000 });
      await pause(500);
      assert.deepEqual(problems, [], program);
      // The terminal view only where a terminal is shown.
      assert.equal(fetched.includes('xterm.js'), consoles.includes(program), `${program}: xterm.js fetched: ${fetched}`);
      const head = await page.evaluate(() => ({
        name: document.querySelector('h1').textContent, help: document.querySelector('.help').textContent,
        back: document.querySelector('a.back').getAttribute('href') }));
      assert.equal(head.name, program);
      assert.match(head.help, /^\S.{10,}\.$/, `${program}: a whole line of help`);
      assert.equal(head.back, 'index.html');
    } finally {
      await page.close();
    }
  }
});

// ---- Real key and mouse events in window mode. ----
async function windowPage(program) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1000 });
  const problems = [];
  watchErrors(page, problems);
  await page.goto(`${server.url}/${program}.html`);
  await page.waitForFunction(() => !document.getElementById('screen').hidden, { timeout: 30000 });
  await page.focus('#screen');
  return { page, problems };
}

test('veltris in window mode: a client with ñ typed on the keyboard reaches drive K; an error beeps; Actualizar merges it', async () => {
  await setDrive(threeClients);
  const { page, problems } = await windowPage('veltris');
  try {
    const key = async (k) => { await page.keyboard.press(k); await pause(150); };
    // Letters of a Spanish keyboard that puppeteer's own (US) layout lacks go
    // in as the key events that keyboard sends: a key down with its text.
    const cdp = await page.createCDPSession();
    const spanish = { 'ñ': ['Semicolon', 186], 'á': ['KeyA', 65] };
    const type = async (text) => {
      for (const ch of text) {
        if (spanish[ch]) {
          const [code, vk] = spanish[ch];
          await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, code, text: ch, unmodifiedText: ch, windowsVirtualKeyCode: vk });
          await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch, code, windowsVirtualKeyCode: vk });
        } else {
          await page.keyboard.type(ch);
        }
        await pause(30);
      }
    };
    await key('Enter'); // Gestión de Clientes
    await key('Enter'); // Altas
    await type('Begoña');
    await key('Enter');
    // Text with no key press carrying it, as an on-screen keyboard or a
    // paste gives it.
    await cdp.send('Input.insertText', { text: 'Ibáñez' });
    await key('Enter');
    for (const field of ['Peña 7', '966666666']) {
      await type(field);
      await key('Enter');
    }
    await key('s');
    // Confirmed: the movement is in IndexedDB while veltris still runs.
    let mov;
    for (let i = 0; i < 50 && !mov; i++) {
      mov = (await getDrive())['files/clientes.mov'];
      if (!mov) await pause(100);
    }
    assert.ok(mov, 'no movement file on drive K');
    assert.equal(mov.length, 63);
    assert.equal(mov.subarray(3, 9).toString('latin1'), 'Bego\xa4a');
    assert.equal(mov.subarray(13, 19).toString('latin1'), 'Ib\xa0\xa4ez');
    assert.equal(await page.evaluate(() => window.dalvent.status), null, 'veltris still runs');
    // "Bajas" of a client that does not exist: the error beeps.
    await key('ArrowDown');
    await key('Enter');
    await type('9');
    await key('Enter');
    await page.waitForFunction(() => window.dalvent.tones.some((hz) => hz > 0), { timeout: 5000 });
    await key('Enter'); // the error's key: back on "Bajas"
    // "Actualizar": zunda in its frame shows the new client in the console
    // box and waits for keys, which come from this page's keyboard.
    for (let i = 0; i < 3; i++) await key('ArrowDown');
    await key('Enter');
    let master;
    for (let i = 0; i < 60; i++) {
      // Mid-merge the master may be between its old and new file.
      master = (await getDrive())['files/clientes.dat'];
      if (master?.length === 4 * 66) break;
      await page.keyboard.press('Enter');
      await pause(250);
    }
    assert.equal(master?.length, 4 * 66, 'the merge did not run');
    assert.equal(master.subarray(3 * 66 + 2, 3 * 66 + 8).toString('latin1'), 'Bego\xa4a');
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('zunda in the terminal view: its text on screen, keys typed there, the files as natively', async () => {
  const drive = {
    'files/clientes.dat': client(1, 'Luis', 'Ruiz', 'Sol 2', '922'),
    'files/clientes.mov': movement('A', 2, 'Eva', 'Pe\xa4a', 'Luna 3', '933'),
    'files/clientes.cdg': Buffer.from([2, 0]),
  };
  const native = nativeRun('zunda', { drive, input: '\r\r\r' });
  await setDrive(drive);
  const page = await browser.newPage();
  const problems = [];
  watchErrors(page, problems);
  try {
    await page.goto(`${server.url}/zunda.html`);
    const screen = () => page.evaluate(() => document.querySelector('#terminal .xterm-rows')?.textContent ?? '');
    await page.waitForFunction(() => (document.querySelector('#terminal .xterm-rows')?.textContent ?? '').includes('Peña'), { timeout: 20000 });
    assert.match(await screen(), /Eva/);
    for (let i = 0; i < 20 && (await page.evaluate(() => window.dalvent.status)) === null; i++) {
      await page.keyboard.press('Enter');
      await pause(200);
    }
    assert.equal(await page.evaluate(() => window.dalvent.status), native.status);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
  sameFiles(await getDrive(), native.drive, 'zunda drive K');
});

test('kobran4 in window mode: the cube turns, keys go through the five parts', async () => {
  const { page, problems } = await windowPage('kobran4');
  try {
    await page.keyboard.press('x');
    await pause(2500);
    // The cube turns: frames keep coming (their rate is reported, not
    // judged: speed belongs to the benchmarks).
    // A frame a retrace, 70 a second, where today's machine allows; the
    // figure is printed for the record.
    const fps = await page.evaluate(() => window.dalvent.fps);
    console.log(`# kobran4 in the page: ${fps.toFixed(1)} frames a second`);
    assert.ok(fps > 60, `kobran4 draws ${fps.toFixed(1)} frames a second, not one a retrace`);
    for (let i = 0; i < 5; i++) { await page.keyboard.press('n'); await pause(300); }
    await page.waitForFunction(() => window.dalvent.status !== null, { timeout: 10000 });
    assert.equal(await page.evaluate(() => window.dalvent.status), 0);
    // The page says that it ended and how, and runs it again on a click.
    assert.equal(await page.evaluate(() => document.getElementById('ended').hidden), false);
    assert.match(await page.evaluate(() => document.getElementById('ended-text').textContent), /status 0/);
    const again = await (await page.$('#again')).boundingBox();
    await Promise.all([page.waitForNavigation(), page.mouse.click(again.x + again.width / 2, again.y + again.height / 2)]);
    await page.waitForFunction(() => !document.getElementById('screen').hidden && window.dalvent.status === null, { timeout: 30000 });
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('pindor in window mode: the pointer follows the mouse, Esc ends', async () => {
  const { page, problems } = await windowPage('pindor');
  try {
    const box = await (await page.$('#screen')).boundingBox();
    const picture = () => page.evaluate(() => {
      const c = document.getElementById('screen');
      return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
    });
    const at = (fx, fy) => [box.x + box.width * fx, box.y + box.height * fy];
    await page.mouse.move(...at(0.25, 0.25));
    await pause(400);
    const first = await picture();
    await page.mouse.move(...at(0.75, 0.75), { steps: 10 });
    await pause(400);
    const second = await picture();
    // The arrow left the first place and stands at the second.
    const width = await page.evaluate(() => document.getElementById('screen').width);
    const height = await page.evaluate(() => document.getElementById('screen').height);
    const region = (pix, fx, fy) => {
      const x0 = Math.floor(width * fx), y0 = Math.floor(height * fy);
      const out = [];
      for (let y = y0; y < y0 + 16; y++) for (let x = x0; x < x0 + 12; x++) out.push(pix[(y * width + x) * 4]);
      return out.join(',');
    };
    assert.notEqual(region(first, 0.75, 0.75), region(second, 0.75, 0.75), 'nothing drawn where the mouse went');
    assert.notEqual(region(first, 0.25, 0.25), region(second, 0.25, 0.25), 'the arrow stayed where it was');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.dalvent.status !== null, { timeout: 10000 });
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('two tabs on one drive: a tab that ends keeps the files another tab wrote meanwhile', async () => {
  await setDrive(threeClients);
  const { page: tab, problems } = await windowPage('veltris');
  try {
    // While veltris runs with its copy of the drive, the dictionary arrives
    // from elsewhere, and the client counter changes.
    await withIndex((page) => page.evaluate(async (words) => {
      await new Promise((r) => setTimeout(r, 20)); // a later time than the tab's copy
      await window.driveK.put({ 'files/lexaro.bsd': new Uint8Array(words), 'files/clientes.cdg': new Uint8Array([9, 0]) });
    }, [...someWords['files/lexaro.bsd']]));
    await tab.keyboard.press('Escape');
    await tab.waitForFunction(() => window.dalvent.status !== null, { timeout: 10000 });
    assert.deepEqual(problems, []);
  } finally {
    await tab.close();
  }
  const drive = await getDrive();
  assert.ok(drive['files/lexaro.bsd']?.equals(someWords['files/lexaro.bsd']), 'the dictionary was dropped');
  assert.deepEqual([...drive['files/clientes.cdg']], [9, 0], 'an older copy was put back');
  assert.ok(drive['files/clientes.dat'].equals(threeClients['files/clientes.dat']));
});

// ---- A person at the page: real input, nothing lost, every tab current. ----
const press = async (page, k) => { await page.keyboard.press(k); await pause(150); };
// The words of a dictionary file: [word, definition] in code page 437 bytes as latin1.
function words(bsd) {
  const field = (b) => b.subarray(0, b.indexOf(0) < 0 ? b.length : b.indexOf(0)).toString('latin1');
  const out = [];
  for (let at = 25; at + 120 <= bsd.length; at += 120) out.push([field(bsd.subarray(at, at + 20)), field(bsd.subarray(at + 20, at + 120))]);
  return out;
}
// lexaro's main menu, once the loading bar has gone: nothing drawn for a while.
async function lexaroMenu(page) {
  let last = -1;
  for (let i = 0; i < 100; i++) {
    const draws = await page.evaluate(() => window.dalvent.draws);
    if (draws === last && draws > 0) return;
    last = draws;
    await pause(300);
  }
  assert.fail('lexaro never settled in its menu');
}
// "Añadir una palabra" by keys, from the menu's first item and back to it.
async function addWord(page, word, definition) {
  await press(page, 'ArrowDown');
  await press(page, 'Enter');
  await page.keyboard.type(word, { delay: 30 });
  await press(page, 'Enter');
  await page.keyboard.type(definition, { delay: 30 });
  await press(page, 'Enter');
  await press(page, 'ArrowUp');
}

test('lexaro by real keys: text from an input method and from no key at all, then "Salir" ends cleanly', async () => {
  await setDrive(someWords);
  const { page, problems } = await windowPage('lexaro');
  try {
    await lexaroMenu(page);
    const cdp = await page.createCDPSession();
    await press(page, 'ArrowDown');
    await press(page, 'Enter'); // Añadir una palabra
    await page.keyboard.type('gato', { delay: 30 });
    await press(page, 'Enter');
    await page.keyboard.type('Felino ', { delay: 30 });
    await cdp.send('Input.insertText', { text: 'doméstico' }); // a paste, an on-screen keyboard
    await cdp.send('Input.imeSetComposition', { text: 'n', selectionStart: 1, selectionEnd: 1 }); // an input method
    await cdp.send('Input.imeSetComposition', { text: 'ñ', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.insertText', { text: 'ñ' });
    await press(page, 'Enter');
    for (let i = 0; i < 3; i++) await press(page, 'ArrowDown');
    await press(page, 'Enter'); // Salir: saves and ends
    await page.waitForFunction(() => window.dalvent.status !== null, { timeout: 10000 });
    assert.equal(await page.evaluate(() => window.dalvent.status), 0);
    assert.deepEqual(problems, []);
    // The page says it ended, with the way back.
    assert.equal(await page.evaluate(() => document.getElementById('ended').hidden), false);
    assert.match(await page.evaluate(() => document.getElementById('ended-text').textContent), /código 0/);
  } finally {
    await page.close();
  }
  assert.deepEqual(words((await getDrive())['files/lexaro.bsd']),
    [['casa', 'Edificio para habitar.'], ['gato', 'Felino dom\x82stico\xa4'], ['perro', 'Mam\xa1fero dom\x82stico.']]);
});

test('a tab reloaded, left by its link or closed while its program runs keeps every confirmed word and client', async () => {
  await setDrive(someWords);
  const { page, problems } = await windowPage('lexaro');
  try {
    await lexaroMenu(page);
    await addWord(page, 'gato', 'Felino.');
    await page.reload();
    await page.waitForFunction(() => !document.getElementById('screen').hidden, { timeout: 30000 });
    await page.focus('#screen');
    // The new start tells what the page kept as it went.
    assert.match(await page.evaluate(() => document.getElementById('status').textContent), /files\/lexaro\.bsd/);
    await lexaroMenu(page);
    await addWord(page, 'lobo', 'Canino.');
    const back = await (await page.$('a.back')).boundingBox();
    await Promise.all([page.waitForNavigation(), page.mouse.click(back.x + back.width / 2, back.y + back.height / 2)]);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
  assert.deepEqual(words((await getDrive())['files/lexaro.bsd']).map(([w]) => w), ['casa', 'gato', 'lobo', 'perro']);

  // veltris: a client confirmed, and the tab closed at once.
  await setDrive(threeClients);
  const { page: tab } = await windowPage('veltris');
  await press(tab, 'Enter');
  await press(tab, 'Enter');
  for (const field of ['Rosa', 'Gil', 'Mar 4', '944']) {
    await tab.keyboard.type(field, { delay: 20 });
    await press(tab, 'Enter');
  }
  await tab.keyboard.press('s');
  // Confirmed: the movement is in the program's files; the tab goes at once.
  await tab.waitForFunction(() => window.Module.FS.analyzePath('/k/files/clientes.mov').object?.usedBytes === 63, { timeout: 5000, polling: 10 });
  await tab.close();
  const mov = (await getDrive())['files/clientes.mov'];
  assert.equal(mov?.length, 63, 'the confirmed client is on drive K');
  assert.equal(mov.subarray(3, 7).toString('latin1'), 'Rosa');
});

test('two tabs: what one tab merges is in the other tab\'s files before it opens them again', async () => {
  await setDrive(threeClients);
  const { page: other, problems } = await windowPage('veltris');
  try {
    await press(other, 'Enter'); // Gestión de Clientes, waiting there by real keys
    const page = await browser.newPage();
    try {
      await page.goto(pageAddress('veltris', { VPC_DISPLAY: 'headless', VPC_SPEED: 'instant', VPC_CLOCK: clock,
        VPC_KEYS: '{enter}{enter}Rosa{enter}Gil{enter}Río 5{enter}955555555{enter}s{down}{down}{down}{down}{enter}{esc}{esc}{esc}' }));
      await ended(page);
    } finally {
      await page.close();
    }
    // The other tab took the merged master into its copy as it was synced.
    const master = await other.evaluate(() => [...window.Module.FS.readFile('/k/files/clientes.dat')]);
    assert.equal(master.length, 4 * 66, 'the other tab still has the old master');
    assert.equal(Buffer.from(master).subarray(3 * 66 + 2, 3 * 66 + 6).toString('latin1'), 'Rosa');
    assert.equal(await other.evaluate(() => window.Module.FS.analyzePath('/k/files/clientes.mov').exists), false,
      'the merged movements are gone there too');
    assert.deepEqual(problems, []);
  } finally {
    await other.close();
  }
});

test('the page\'s buttons hand the keys back to the picture', async () => {
  await setDrive(someWords);
  const { page, problems } = await windowPage('lexaro');
  try {
    await lexaroMenu(page);
    const click = async (selector) => {
      const box = await (await page.$(selector)).boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await pause(150);
    };
    const label = () => page.evaluate(() => document.getElementById('mute').textContent);
    const before = await label();
    await click('#mute');
    const muted = await label();
    assert.notEqual(muted, before, 'the click muted');
    await click('#full');
    // Enter and Space go to the program, not to a button: lexaro opens its
    // search menu, and the mute stays as it is.
    const drawn = await page.evaluate(() => window.dalvent.draws);
    await press(page, 'Space');
    await press(page, 'Enter');
    await pause(300);
    assert.equal(await label(), muted, 'a key pressed the mute button again');
    assert.ok(await page.evaluate(() => window.dalvent.draws) > drawn, 'the keys never reached lexaro');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('a page whose program waits for a key draws nothing; its processor time is printed', async () => {
  await setDrive(threeClients);
  for (const program of ['veltris', 'lexaro', 'pindor']) {
    const { page, problems } = await windowPage(program);
    try {
      if (program === 'lexaro') await lexaroMenu(page);
      else await pause(1500);
      const cdp = await page.createCDPSession();
      await cdp.send('Performance.enable');
      const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
      const drawn = await page.evaluate(() => window.dalvent.draws);
      const a = await metrics();
      await pause(3000);
      const b = await metrics();
      const draws = (await page.evaluate(() => window.dalvent.draws)) - drawn;
      const cpu = (100 * (b.TaskDuration - a.TaskDuration)) / (b.Timestamp - a.Timestamp);
      console.log(`# ${program} waiting for a key in the page: ${cpu.toFixed(1)} % of a core, ${draws} pictures in 3 s`);
      // veltris's clock turns once a second and pindor's cursor blinks: a
      // few pictures; an unchanged one is never drawn again.
      assert.ok(draws <= (program === 'pindor' ? 30 : 4), `${program} drew ${draws} pictures while waiting`);
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  }
});

test('the index speaks the browser\'s language', async () => {
  for (const [locale, lang, download] of [['es-ES', 'es', 'Descargar la unidad K'], ['en-GB', 'en', 'Download drive K']]) {
    const page = await browser.newPage();
    try {
      // The browser's language, as the page reads it (navigator.language).
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setUserAgentOverride', { userAgent: await browser.userAgent(), acceptLanguage: locale });
      await page.goto(`${server.url}/index.html`);
      await page.waitForFunction(() => window.driveK);
      const seen = await page.evaluate(() => ({ lang: document.documentElement.lang,
        download: document.getElementById('download').textContent, heading: document.querySelector('h2').textContent }));
      assert.deepEqual(seen, { lang, download, heading: lang === 'es' ? 'Unidad K' : 'Drive K' });
    } finally {
      await page.close();
    }
  }
});

// ---- Drive K out of the browser and back. ----
test('drive K: downloaded as a zip and loaded back, byte for byte; a wrong file refused', async () => {
  const native = nativeRun('veltris', { keys: '{enter}{enter}Ana{enter}Sol{enter}Luz 1{enter}977{enter}s', drive: threeClients });
  await withIndex(async (page) => {
    const plain = Object.fromEntries(Object.entries(native.drive).map(([n, b]) => [n, [...b]]));
    const result = await page.evaluate(async (f) => {
      const files = Object.fromEntries(Object.entries(f).map(([n, b]) => [n, new Uint8Array(b)]));
      // Each file with a time of its own, kept by the zip both ways.
      const times = Object.fromEntries(Object.keys(files).map((n, i) => [n, new Date(2024, 1, 29, 13, 45, 10 + i)]));
      await window.driveK.clear();
      await window.driveK.put(files, times);
      const stored = {};
      const zip = new Uint8Array(await window.driveK.makeZip(await window.driveK.files(stored), stored).arrayBuffer());
      await window.driveK.clear();
      const loaded = await window.driveK.load([new File([zip], 'unidad-k.zip')]);
      const backTimes = {};
      const back = await window.driveK.files(backTimes);
      const kept = Object.keys(times).every((n) => backTimes[n]?.getTime() === times[n].getTime());
      const wrong = await window.driveK.load([new File([new Uint8Array(65)], 'clientes.dat')]);
      const strange = await window.driveK.load([new File([new Uint8Array(4)], 'notas.txt')]);
      return { zip: [...zip], loaded, wrong, strange, kept,
        back: Object.fromEntries(Object.entries(back).map(([n, b]) => [n, [...b]])) };
    }, plain);
    assert.match(result.loaded, /loaded/, result.loaded);
    assert.ok(result.kept, 'the files\' times came back from the zip');
    sameFiles(Object.fromEntries(Object.entries(result.back).map(([n, b]) => [n, Buffer.from(b)])),
      native.drive, 'drive K after the round trip');
    assert.match(result.wrong, /nothing loaded.*66/, result.wrong);
    assert.match(result.strange, /nothing loaded.*not a file of the programs/, result.strange);
    // The zip is one that unzip reads, with the native files inside.
    const zipFile = path.join(scratch, 'k.zip');
    fs.writeFileSync(zipFile, Buffer.from(result.zip));
    const listed = spawnSync('unzip', ['-Z1', zipFile], { encoding: 'utf8' });
    if (listed.status === 0) assert.deepEqual(listed.stdout.trim().split('\n').sort(), Object.keys(native.drive).sort());
    const dated = spawnSync('unzip', ['-l', zipFile], { encoding: 'utf8' });
    if (dated.status === 0) assert.match(dated.stdout, /(2024-02-29|02-29-2024) 13:45/, 'unzip sees the dates');
  });
});

// dalvent's backup and restore against the page's load and download.
test('drive K: a dalvent backup loads in the page, and the page\'s download restores with dalvent', async () => {
  const native = nativeRun('veltris', { keys: '{enter}{enter}Ana{enter}Sol{enter}Luz 1{enter}977{enter}s', drive: threeClients });
  const dalvent = (k, args) => spawnSync(path.join(nativeBin, 'dalvent'), args,
    { cwd: scratch, env: { PATH: process.env.PATH, HOME: scratch, VPC_DRIVE_K: k, VPC_CLOCK: clock }, encoding: 'utf8' });
  const k = path.join(scratch, 'dalvent-k');
  writeTree(k, { ...native.drive, ...someWords });
  const backup = dalvent(k, ['backup', path.join(scratch, 'dalvent.zip')]);
  assert.equal(backup.status, 0, backup.stderr);
  const drive = readTree(k);
  const result = await withIndex((page) => page.evaluate(async (zip) => {
    await window.driveK.clear();
    const loaded = await window.driveK.load([new File([new Uint8Array(zip)], 'dalvent.zip')]);
    const back = await window.driveK.files();
    const download = new Uint8Array(await window.driveK.makeZip(back).arrayBuffer());
    return { loaded, download: [...download],
      back: Object.fromEntries(Object.entries(back).map(([n, b]) => [n, [...b]])) };
  }, [...fs.readFileSync(path.join(scratch, 'dalvent.zip'))]));
  assert.match(result.loaded, /loaded/, result.loaded);
  sameFiles(Object.fromEntries(Object.entries(result.back).map(([n, b]) => [n, Buffer.from(b)])), drive,
    'drive K in the page after loading the backup');
  // Into a fresh drive of its own.
  const fresh = path.join(scratch, 'dalvent-k2');
  fs.mkdirSync(path.join(fresh, 'files'), { recursive: true });
  fs.writeFileSync(path.join(scratch, 'unidad-k.zip'), Buffer.from(result.download));
  const restore = dalvent(fresh, ['restore', 'unidad-k.zip']);
  assert.equal(restore.status, 0, restore.stderr);
  sameFiles(readTree(fresh), drive, 'drive K restored from the page\'s download');
});

test('drive K: the page exports the clients and the words as dalvent does', async () => {
  const native = nativeRun('veltris', { keys: '{enter}{enter}Ana{enter}Sol{enter}Luz 1{enter}977{enter}s', drive: threeClients });
  const drive = { ...native.drive, ...someWords };
  const k = path.join(scratch, 'dalvent-export-k');
  writeTree(k, drive);
  const dalvent = (args) => spawnSync(path.join(nativeBin, 'dalvent'), args,
    { env: { PATH: process.env.PATH, HOME: scratch, VPC_DRIVE_K: k }, encoding: 'utf8' });
  const csv = dalvent(['export', 'clientes']);
  const words = dalvent(['export', 'palabras']);
  assert.equal(csv.status, 0, csv.stderr);
  assert.equal(words.status, 0, words.stderr);
  await setDrive(drive);
  const page = await withIndex((p) => p.evaluate(async () =>
    ({ csv: await window.driveK.clientsCsv(), words: await window.driveK.wordList() })));
  assert.equal(page.csv, csv.stdout);
  assert.equal(page.words, words.stdout);
  assert.ok(csv.stdout.split('\r\n').length > 3, csv.stdout); // the header, the clients and the new one
  assert.ok(words.stdout.includes('\t'), words.stdout);
});

test('drive K: a word list imported in the page gives the dictionary dalvent gives; a bad one changes nothing', async () => {
  const k = path.join(scratch, 'dalvent-import-k');
  writeTree(k, someWords);
  const good = 'Gato\tFelino doméstico\r\nmesa\tMueble con patas\n';
  // A word already there, one too short, one whose definition cannot be
  // written in the dictionary, and one in Latin-1 (no UTF-8).
  const bad = Buffer.concat([Buffer.from('perro\tOtra vez\nab\tCorta\nvaca\tCuesta 3 €\n'),
    Buffer.from('pan\tHecho de maíz\n', 'latin1')]);
  fs.writeFileSync(path.join(scratch, 'lista.txt'), good);
  fs.writeFileSync(path.join(scratch, 'mala.txt'), bad);
  const dalvent = (file) => spawnSync(path.join(nativeBin, 'dalvent'), ['import', 'palabras', file],
    { cwd: scratch, env: { PATH: process.env.PATH, HOME: scratch, VPC_DRIVE_K: k }, encoding: 'utf8' });
  const refused = dalvent('mala.txt');
  assert.equal(refused.status, 1);
  assert.match(refused.stderr, /línea 4: la definición no es texto UTF-8/);
  const added = dalvent('lista.txt');
  assert.equal(added.status, 0, added.stderr);
  const native = readTree(k);
  await setDrive(someWords);
  const page = await withIndex((p) => p.evaluate(async (g, b) => {
    const bad = await window.driveK.importWords(new File([new Uint8Array(b)], 'mala.txt'));
    const untouched = [...(await window.driveK.files())['files/lexaro.bsd']];
    const good = await window.driveK.importWords(new File([g], 'lista.txt'));
    const after = await window.driveK.files();
    return { bad, untouched, good, bsd: [...after['files/lexaro.bsd']], cfg: [...after['files/lexaro.cfg']] };
  }, good, [...bad]));
  assert.deepEqual(Buffer.from(page.untouched), someWords['files/lexaro.bsd'], 'a refused list changed the dictionary');
  for (const line of refused.stderr.split('\n').filter((l) => l.includes('línea'))) {
    assert.ok(page.bad.includes(line.replace(/^dalvent: /, '')), `${line} missing from: ${page.bad}`);
  }
  assert.match(page.good, /2 palabras/, page.good);
  assert.ok(Buffer.from(page.bsd).equals(native['files/lexaro.bsd']), 'the dictionary differs from dalvent\'s');
  assert.ok(Buffer.from(page.cfg).equals(native['files/lexaro.cfg']), 'the count differs from dalvent\'s');
});

test('drive K: clients imported from a CSV in the page get the movements and codes dalvent gives; a bad CSV changes nothing', async () => {
  // The counter behind the files, and an append a power cut left unconfirmed
  // (a movement's room, zeros) after the movement of client 5: the codes
  // given must be 6 and 7, and the new movements must follow client 5's.
  const movement = Buffer.alloc(63);
  movement[0] = 0x41;
  movement[1] = 5;
  movement.write('Rosa', 3, 'latin1');
  const drive = { ...threeClients, 'files/clientes.cdg': Buffer.from([2, 0]),
    'files/clientes.mov': Buffer.concat([movement, Buffer.alloc(63)]) };
  const k = path.join(scratch, 'dalvent-clients-k');
  writeTree(k, drive);
  const good = path.join(scratch, 'nuevos.csv');
  const bad = path.join(scratch, 'malos.csv');
  fs.writeFileSync(good, '\ufeffcodigo,nombre,apellidos,direccion,telefono\r\n,Iñigo,"Ruiz, Gil",Mar 4,955\r\n9,Eva,Sanz,"Ría ""Baja""",966');
  // A good row, one in Latin-1 (no UTF-8), one short of a column.
  fs.writeFileSync(bad, Buffer.from(',Ana,Sol,Luz 1,977\n,José,Paz,Río 2,988\n,Sin,telefono,Calle\n', 'latin1'));
  const dalvent = (file) => spawnSync(path.join(nativeBin, 'dalvent'), ['import', 'clientes', file],
    { cwd: scratch, env: { PATH: process.env.PATH, HOME: scratch, VPC_DRIVE_K: k }, encoding: 'utf8' });
  const refused = dalvent(bad);
  assert.equal(refused.status, 1);
  assert.match(refused.stderr, /fila 3: tiene 4 columnas/, refused.stderr);
  const added = dalvent(good);
  assert.equal(added.status, 0, added.stderr);
  assert.match(added.stdout, /códigos 6 a 7/, added.stdout);
  const native = readTree(k);
  await setDrive(drive);
  const page = await withIndex(async (p) => {
    // The file picked through the page's own file input, as a person picks it.
    const pick = async (file) => {
      await p.evaluate(() => { document.getElementById('drive-status').textContent = ''; });
      await (await p.$('#import-clients')).uploadFile(file);
      await p.waitForFunction(() => document.getElementById('drive-status').textContent !== '', { timeout: 10000, polling: 50 });
      return p.evaluate(() => document.getElementById('drive-status').textContent);
    };
    const drive = async () => Object.fromEntries(Object.entries(await p.evaluate(async () =>
      Object.fromEntries(Object.entries(await window.driveK.files()).map(([n, b]) => [n, [...b]]))))
      .map(([n, b]) => [n, Buffer.from(b)]));
    const badMessage = await pick(bad);
    const untouched = await drive();
    // Another page in a step on the client files (holding their lock, as a
    // veltris tab does while it stores a client): the import waits for no one.
    const holder = await browser.newPage();
    let busyMessage, whileBusy;
    try {
      await holder.goto(`${server.url}/index.html`);
      await holder.evaluate(() => new Promise((held) => navigator.locks.request('dalvent:/k/files/clientes.lck',
        () => { held(); return new Promise(() => {}); })));
      busyMessage = await pick(good);
      whileBusy = await drive();
    } finally {
      await holder.close();
    }
    const goodMessage = await pick(good);
    return { badMessage, untouched, busyMessage, whileBusy, goodMessage, after: await drive() };
  });
  sameFiles(page.untouched, Object.fromEntries(Object.entries(drive).sort()), 'drive K after a refused CSV');
  assert.match(page.busyMessage, /nothing imported: a program is using its files/, page.busyMessage);
  sameFiles(page.whileBusy, Object.fromEntries(Object.entries(drive).sort()), 'drive K while its lock was held');
  assert.match(page.badMessage, /nothing imported/, page.badMessage);
  const reasons = refused.stderr.split('\n').filter((l) => l.includes('fila'));
  assert.equal(reasons.length, 3, refused.stderr); // the Latin-1 name and address, the short row
  for (const line of reasons) {
    assert.ok(page.badMessage.includes(line.replace(/^dalvent: .*[/]/, '')), `${line} missing from: ${page.badMessage}`);
  }
  assert.ok(page.goodMessage.includes(added.stdout.trim()), `${page.goodMessage} lacks ${added.stdout}`);
  const clientFiles = (files) => Object.fromEntries(['files/clientes.cdg', 'files/clientes.dat', 'files/clientes.mov']
    .map((n) => [n, files[n] ?? Buffer.alloc(0)]));
  sameFiles(clientFiles(page.after), clientFiles(native), 'the client files after the import');
});

test('drive K: what a load takes and what it refuses, with the reason', async () => {
  const head = [...Buffer.from('Fichero del diccionario\n\0', 'latin1')];
  const rec = (code) => { const b = new Array(66).fill(0); b[0] = code & 0xFF; b[1] = (code >> 8) & 0xFF; return b; };
  const cases = [
    // [file name, bytes, where it goes or null, the reason's words]
    ['clientes.dat', [...rec(1), ...rec(31999)], 'files/clientes.dat'],
    ['K:\\FILES\\CLIENTES.DAT', rec(7), 'files/clientes.dat'],
    ['clientes.dat', rec(1).slice(1), null, 'multiple of 66'],
    ['clientes.dat', rec(32000), null, 'out of range'],
    ['clientes.mov', [0x41, ...new Array(62).fill(0)], 'files/clientes.mov'],
    ['clientes.mov', [0x58, ...new Array(62).fill(0)], null, 'unknown kind'],
    ['clientes.cdg', [3, 0, 0], null, '2 bytes'],
    ['lexaro.bsd', [...head, ...new Array(120).fill(0)], 'files/lexaro.bsd'],
    ['lexaro.bsd', [...head, ...new Array(119).fill(0)], 'files/lexaro.bsd'], // a last record cut short
    ['lexaro.bsd', new Array(145).fill(0), null, 'not a dictionary'],
    ['lexaro.cfg', [1], null, '2 bytes'],
    ['clientes.lck', [1], null, 'lock file is empty'],
    ['notas.txt', [1, 2], null, 'not a file of the programs'],
  ];
  const results = await withIndex((page) => page.evaluate((cs) => Promise.all(cs.map(([name, bytes]) =>
    window.driveK.check({ [name]: new Uint8Array(bytes) }))), cases));
  cases.forEach(([name, , place, why], i) => {
    const r = results[i];
    if (place) assert.deepEqual(Object.keys(r.entries ?? {}), [place], `${name}: ${r.refusal}`);
    else assert.ok(r.refusal?.includes(why), `${name}: refused for "${why}", not: ${r.refusal}`);
  });
  // A zip whose bytes were changed after it was made is refused whole.
  const damaged = await withIndex((page) => page.evaluate(async () => {
    const zip = new Uint8Array(await window.driveK.makeZip({ 'files/clientes.cdg': new Uint8Array([1, 0]) }).arrayBuffer());
    zip[30 + 'files/clientes.cdg'.length + (zip[28] | (zip[29] << 8))] ^= 1; // the first byte of the file
    return window.driveK.readZip(zip);
  }));
  assert.match(String(damaged), /damaged zip/);
});

test('drive K: "clear" asks first, downloads what it clears, and clears only when told', async () => {
  await setDrive(threeClients);
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const page = await browser.newPage();
  const problems = [];
  watchErrors(page, problems);
  try {
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.goto(`${server.url}/index.html`);
    await page.waitForFunction(() => window.driveK);
    const click = async (selector) => {
      const element = await page.waitForSelector(selector, { visible: true });
      await element.scrollIntoView();
      const box = await element.boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    };
    const clickClear = async (answer) => {
      await click('#clear');
      const question = await (await page.waitForSelector('#ask p')).evaluate((p) => p.textContent);
      await click(answer ? '#ask .yes' : '#ask .no');
      return question;
    };
    assert.match(await clickClear(false), /drive K|unidad K/);
    await pause(300);
    assert.deepEqual(Object.keys(await getDrive()), Object.keys(threeClients).sort(), 'a "no" cleared the drive');
    await clickClear(true);
    const zipFile = path.join(downloads, 'unidad-k.zip');
    for (let i = 0; i < 50 && !fs.existsSync(zipFile); i++) await pause(100);
    assert.ok(fs.existsSync(zipFile), 'nothing downloaded');
    await page.waitForFunction(async () => Object.keys(await window.driveK.files()).length === 0, { timeout: 5000 });
    const inside = await page.evaluate(async (zip) => {
      const files = await window.driveK.readZip(new Uint8Array(zip));
      return Object.fromEntries(Object.entries(files).map(([n, b]) => [n, [...b]]));
    }, [...fs.readFileSync(zipFile)]);
    sameFiles(Object.fromEntries(Object.entries(inside).map(([n, b]) => [n, Buffer.from(b)])),
      Object.fromEntries(Object.entries(threeClients).sort()), 'the cleared drive\'s zip');
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});
