import { describe, expect, it } from 'vitest';
import type { HarnessInfo } from '../../../base/model/agentClis';
import { launcherPlace } from './launcherPlace';
import { agentLaunchPick, hostFolder, isWslMode, launchBlocked, type LaunchContext } from './launchRules';
import { runExePick } from './optionPicks';

describe('folders for a host agent', () => {
  it.each<[string, boolean, string]>([
    ['/home/me/app', false, '/home/me/app'],
    ['/mnt/d/src/app', false, '/mnt/d/src/app'],
    ['/mnt/d/src/app', true, 'D:\\src\\app'],
    ['/mnt/c', true, 'C:\\'],
    ['/mnt/c/', true, 'C:\\'],
    ['/home/me/app', true, '\\\\wsl.localhost\\Arch\\home\\me\\app'],
    ['/mnt/data/x', true, '\\\\wsl.localhost\\Arch\\mnt\\data\\x'],
    ['C:\\work', true, 'C:\\work'],
  ])('%s on a %s host', (folder, windowsHost, expected) => {
    expect(hostFolder(folder, 'Arch', windowsHost)).toBe(expected);
  });

  it.each<[boolean, boolean, string, boolean]>([
    [true, false, '/home/me', false],
    [false, true, 'C:\\x', true],
    [true, true, '/home/me', true],
    [true, true, 'C:\\x', false],
    [true, true, '', false],
    // No WSL (Linux): never WSL mode, even for an agent found nowhere.
    [false, false, '/home/me', false],
  ])('found on the host %s, in WSL %s, folder %j: WSL mode %s', (windows, wsl, folder, expected) => {
    expect(isWslMode({ windows, wsl }, folder)).toBe(expected);
  });
});

describe('the agent pick', () => {
  const host: HarnessInfo = { id: 'opencode', windows: true, wsl: false, authed: false };
  const ctx = (windowsHost: boolean, keys: Record<string, string> = {}): LaunchContext =>
    ({ defaultDistro: 'Ubuntu', settings: { providerKeys: keys, providerCustomUrl: '' }, windowsHost });

  it('OpenCode on DeepSeek carries its key variable; the folder is converted only on a Windows host', () => {
    const choice = { harness: host, folder: '/mnt/d/src/app', dangerous: true, provider: 'deepseek' };
    expect(launchBlocked(choice, ctx(true))).toBe(true);
    expect(agentLaunchPick(choice, ctx(true, { deepseek: 'sk-ds' }))).toEqual({
      type: 'windows', shell: 'local', title: 'OpenCode', agent: 'opencode', cwd: 'D:\\src\\app', dangerous: true,
      env: { DEEPSEEK_API_KEY: 'sk-ds' }, provider: 'deepseek',
    });
    expect(agentLaunchPick(choice, ctx(false, { deepseek: 'sk-ds' }))).toMatchObject({ cwd: '/mnt/d/src/app' });
  });

  it('a backend is never applied or blocking in WSL mode', () => {
    const choice = { harness: { ...host, windows: false, wsl: true }, folder: '', dangerous: false, provider: '' };
    expect(launchBlocked({ ...choice, provider: 'zai-glm' }, ctx(true))).toBe(false);
    expect(agentLaunchPick(choice, ctx(true))).toEqual({ type: 'wsl', distro: 'Ubuntu', title: 'OpenCode', agent: 'opencode', dangerous: false });
  });
});

describe('placement', () => {
  const win = { width: 1000, height: 700 };
  const header = { left: 300, top: 40, right: 700, bottom: 66 };
  it.each<[string, 'new' | 'replace', typeof header | null, number, { left: number; top: number }]>([
    ['swap: left edges aligned, 4 px below', 'replace', header, 300, { left: 300, top: 70 }],
    ['new: right edges aligned', 'new', header, 300, { left: 444, top: 70 }],
    ['kept 8 px inside on the right', 'replace', { ...header, left: 900 }, 300, { left: 736, top: 70 }],
    ['kept 8 px inside on the left', 'new', { ...header, right: 100 }, 300, { left: 8, top: 70 }],
    ['moved up to stay 8 px above the bottom', 'new', { ...header, bottom: 600 }, 300, { left: 444, top: 392 }],
    ['a tall list counts as 460 px', 'new', { ...header, bottom: 600 }, 900, { left: 444, top: 232 }],
    ['64 px from the top without a header', 'new', null, 100, { left: 8, top: 64 }],
  ])('%s', (_what, mode, anchor, height, expected) => {
    expect(launcherPlace(mode, anchor, height, win)).toEqual(expected);
  });
});

describe('a program to run', () => {
  it.each<[string, object]>([
    ['/opt/tools/build', { cwd: '/opt/tools', title: 'build' }],
    ['/build', { cwd: '/', title: 'build' }],
    ['C:\\tools\\app.exe', { cwd: 'C:\\tools', title: 'app.exe' }],
    ['C:\\app.exe', { cwd: 'C:\\', title: 'app.exe' }],
    ['/opt/tools/', { cwd: '/opt/tools', title: 'exe' }],
  ])('%s', (path, expected) => {
    expect(runExePick(path)).toEqual({ type: 'runexe', program: path, ...expected });
  });
});
