import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../../ipc/fake';

let fake: FakeNative;
let answers: (() => unknown)[];

// A fresh page: the folder is asked of the fake native side, which gives
// the next of `answers` each time.
async function page() {
  vi.resetModules();
  return import('./homeFolder');
}

beforeEach(() => {
  answers = [];
  fake = createFakeNative({ editor_home_dir: () => answers.shift()!() });
});
afterEach(() => fake.uninstall());

describe('the home folder of new code panes', () => {
  it('is asked once: panes opened meanwhile and after share the answer, known from then on', async () => {
    answers.push(() => '/home/ann');
    const { homeFolder, knownHomeFolder } = await page();
    expect(knownHomeFolder()).toBeNull();
    const [first, second] = await Promise.all([homeFolder(), homeFolder()]);
    expect([first, second, await homeFolder(), knownHomeFolder()]).toEqual(['/home/ann', '/home/ann', '/home/ann', '/home/ann']);
    expect(fake.callsOf('editor_home_dir')).toHaveLength(1);
  });

  it.each([
    ['a failure', () => { throw new Error('no home'); }],
    ['an empty answer', () => ''],
  ])('is asked again after %s', async (_case, failing) => {
    answers.push(failing, () => '/home/ann');
    const { homeFolder, knownHomeFolder } = await page();
    expect(await homeFolder()).toBeNull();
    expect(knownHomeFolder()).toBeNull();
    expect(await homeFolder()).toBe('/home/ann');
    expect(fake.callsOf('editor_home_dir')).toHaveLength(2);
  });
});
