// Starts the test-mode program the way a user's desktop would, but hermetic:
// every launch gets a fresh HOME and XDG folders, a session bus of its own
// (so a program left behind by one test can never take the next test's
// single-instance hand-over) and its own WebKitWebDriver, which starts the
// program with --automation and drives its main web view.
//
// The display comes from with-display (DISPLAY is set in the environment).

import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { remote } from 'webdriverio';
import { childrenOf, isRunning, stopProcess, waitForExit } from './processes.js';
import { waitFor, withDeadline } from './wait.js';

export function programPath() {
  const binary = process.env.ZARN_BINARY;
  if (!binary) throw new Error('ZARN_BINARY is not set: start the window tests through tests/e2e/run');
  return binary;
}

async function freePort() {
  const server = createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

// A new empty home for a test that launches the program more than once on
// it (see launchApp's `home`); the test removes it when done.
export function makeHomeFolder() {
  return mkdtempSync(join(tmpdir(), 'zarn-e2e-home-'));
}

// The folders the program and WebKit write into, in a fresh home or the given one.
function makeHome(home = makeHomeFolder()) {
  const dirs = {
    HOME: home,
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_STATE_HOME: join(home, '.local/state'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
  };
  for (const dir of Object.values(dirs)) mkdirSync(dir, { recursive: true, mode: 0o700 });
  return dirs;
}

// The session bus's configuration: the desktop's own services start on
// demand, except a keyring (its stand-in fails to start), so a program whose
// test starts none keeps its keys in the kernel keyring (lib/keyring.js
// starts one where a test wants it).
function busConfig(folder) {
  const services = join(folder, 'bus-services');
  mkdirSync(services, { recursive: true });
  writeFileSync(join(services, 'org.freedesktop.secrets.service'), '[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/false\n');
  const file = join(folder, 'session-bus.conf');
  writeFileSync(file, `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>${services}</servicedir>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`);
  return file;
}

// A private session bus; resolves with the daemon and its address.
async function startBus(env) {
  const config = busConfig(env.XDG_RUNTIME_DIR);
  const daemon = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--nopidfile', '--print-address=1'], {
    env, stdio: ['ignore', 'pipe', 'ignore'],
  });
  const lines = createInterface({ input: daemon.stdout });
  const address = await withDeadline('the session bus to report its address',
    new Promise((resolve, reject) => {
      lines.once('line', resolve);
      daemon.once('exit', (code) => reject(new Error(`dbus-daemon ended with ${code}`)));
    }), 10_000);
  lines.close();
  return { daemon, address: address.trim() };
}

// With `keyringSandbox` the driver, and so the program, runs as root of a
// user namespace of its own in a session keyring of its own: its user
// keyring is new and empty and goes away with it, so a test that stores
// secrets never touches the real user's keys.
async function startDriver(env, { keyringSandbox = false } = {}) {
  const port = await freePort();
  const command = ['WebKitWebDriver', `--port=${port}`];
  if (keyringSandbox) command.unshift('unshare', '--user', '--map-root-user', 'keyctl', 'session', '-');
  const driver = spawn(command[0], command.slice(1), { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  driver.stderr.on('data', (chunk) => { stderr = (stderr + chunk).slice(-4000); });
  await waitFor(`WebKitWebDriver to listen on port ${port}`, async () => {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended: ${stderr}`);
    const answer = await fetch(`http://127.0.0.1:${port}/status`);
    return answer.ok;
  });
  return { driver, port, stderr: () => stderr };
}

// A session bus that outlives one launch (a test that restarts the program
// on the same bus); the test stops it with close().
export async function startSessionBus(home) {
  const env = { ...process.env, ...makeHome(home) };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  const { daemon, address } = await startBus(env);
  return { address, close: () => stopProcess(daemon.pid, 'the session bus') };
}

// A fresh home (or `home`, which is kept) and, unless `bus` is false, a
// private session bus (or the one at `busAddress`, which is kept). Without a
// bus the address points nowhere, so nothing can start one behind our back.
export async function freshEnvironment({ bus = true, busAddress, home } = {}) {
  const homeDirs = makeHome(home);
  const env = { ...process.env, ...homeDirs };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  const daemon = bus && !busAddress ? await startBus(env) : undefined;
  env.DBUS_SESSION_BUS_ADDRESS = busAddress ?? (daemon ? daemon.address : `unix:path=${join(homeDirs.HOME, 'no-bus')}`);
  return {
    env,
    home: homeDirs.HOME,
    async close() {
      if (daemon) await stopProcess(daemon.daemon.pid, 'the session bus');
      if (!home) rmSync(homeDirs.HOME, { recursive: true, force: true });
    },
  };
}

// Launches the program with a fresh home, or with `home` (from
// makeHomeFolder) as a relaunch would find it. `args` go after --automation;
// the folders in `path` come first on the program's PATH; `env` adds to the
// program's environment.
export async function launchApp({
  args = [], binary = programPath(), bus = true, busAddress, env = {}, home, keyringSandbox = false, path = [], startTimeout = 30_000,
} = {}) {
  const fresh = await freshEnvironment({ bus, busAddress, home });
  if (path.length > 0) fresh.env.PATH = [...path, fresh.env.PATH].join(':');
  Object.assign(fresh.env, env);
  const app = { env: fresh.env, home: fresh.home, fresh, driver: undefined, browser: undefined, pid: undefined };
  app.close = () => closeApp(app);
  try {
    app.driver = await startDriver(app.env, { keyringSandbox });
    app.browser = await remote({
      hostname: '127.0.0.1',
      port: app.driver.port,
      logLevel: 'error',
      connectionRetryTimeout: startTimeout,
      connectionRetryCount: 0,
      capabilities: {
        'wdio:enforceWebDriverClassic': true,
        'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
      },
    });
    app.pid = await waitFor('the program to appear under the driver', () => {
      const child = childrenOf(app.driver.driver.pid)[0];
      return child?.pid;
    });
  } catch (error) {
    const driverLog = app.driver ? app.driver.stderr() : '';
    await closeApp(app);
    throw new Error(`${error.message}${driverLog ? `\nWebKitWebDriver said: ${driverLog}` : ''}`);
  }
  return app;
}

async function closeApp(app) {
  if (app.closed) return;
  app.closed = true;
  if (app.browser) {
    await withDeadline('the WebDriver session to end', app.browser.deleteSession(), 10_000).catch(() => {});
  }
  if (app.pid) {
    await waitForExit(app.pid, 'the program', 5_000).catch(() => stopProcess(app.pid, 'the program'));
  }
  if (app.driver) await stopProcess(app.driver.driver.pid, 'WebKitWebDriver');
  await app.fresh.close();
}

// Runs a program with the given environment (an app's, to share its home,
// bus and display) and resolves with its exit code and output once it ends,
// within `timeout`.
export async function runWithEnv(env, command, args, timeout = 15_000) {
  const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (c) => { stdout += c; });
  child.stderr.on('data', (c) => { stderr += c; });
  try {
    const [code, signal] = await withDeadline(`${command} to end`, once(child, 'exit'), timeout);
    return { code, signal, stdout, stderr, pid: child.pid };
  } finally {
    if (isRunning(child.pid)) child.kill('SIGKILL');
  }
}
