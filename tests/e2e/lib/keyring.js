// A desktop keyring for a test: gnome-keyring-daemon's Secret Service on a
// session bus of the test's, keeping its keyrings under the test's home and
// unlocked from the test (the login password on its standard input), as a
// desktop login would.

import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { runWithEnv } from './app.js';
import { stopProcess } from './processes.js';
import { waitFor } from './wait.js';

const PASSWORD = 'e2e-login-password';

function keyringEnv(home, busAddress) {
  return {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
    DBUS_SESSION_BUS_ADDRESS: busAddress,
  };
}

const OWNER_QUERY = ['-d', 'org.freedesktop.DBus', '-o', '/org/freedesktop/DBus', '-m', 'org.freedesktop.DBus.NameHasOwner',
  'org.freedesktop.secrets'];

async function busAnswer(env, args) {
  const answer = await runWithEnv(env, 'gdbus', ['call', '--session', ...args], 5_000).catch(() => null);
  return answer && answer.code === 0 ? answer.stdout.trim() : null;
}

// Resolves once the service owns its name and the login keyring is unlocked.
export async function startKeyring(home, busAddress) {
  const env = keyringEnv(home, busAddress);
  const daemon = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
    env, stdio: ['pipe', 'ignore', 'ignore'],
  });
  daemon.stdin.end(PASSWORD);
  await waitFor('the Secret Service to answer with the login keyring unlocked', async () => {
    if (daemon.exitCode !== null) throw new Error(`gnome-keyring-daemon ended with ${daemon.exitCode}`);
    // Asked only once ours owns the name: a call to a name nobody owns would
    // make the bus start another keyring daemon of its own.
    if ((await busAnswer(env, OWNER_QUERY)) !== '(true,)') return false;
    const locked = await busAnswer(env, ['-d', 'org.freedesktop.secrets', '-o', '/org/freedesktop/secrets/collection/login',
      '-m', 'org.freedesktop.DBus.Properties.Get', 'org.freedesktop.Secret.Collection', 'Locked']);
    return locked === '(<false>,)';
  }, { timeout: 20_000 });
  return {
    async stop() {
      await stopProcess(daemon.pid, 'gnome-keyring-daemon');
      await waitFor('the Secret Service to leave the bus', async () => (await busAnswer(env, OWNER_QUERY)) === '(false,)');
    },
  };
}
