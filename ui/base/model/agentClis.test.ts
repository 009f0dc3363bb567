import { describe, expect, it } from 'vitest';
import {
  AGENT_CLIS, groupHarnesses, harnessRecords, isInstallable, isProviderBlocked, isSessionCapable, launchLine, providerArgs,
  providerEnv, providersFor, type HarnessInfo,
} from './agentClis';

const ID = '6f1c0d2e-0000-4000-8000-000000000001';

describe('launch line', () => {
  it.each<[string, string | undefined, boolean, boolean, string | undefined, string[], string]>([
    ['new claude pane in override mode', 'claude', true, false, ID, [], `claude --session-id ${ID} --dangerously-skip-permissions`],
    ['resumed claude pane', 'claude', false, true, ID, [], `claude --resume ${ID}`],
    ['claude resumed without a session id uses its resume flag', 'claude', false, true, undefined, [], 'claude --continue'],
    ['claude with no session id starts plainly', 'claude', false, false, undefined, [], 'claude'],
    ['resumed grok', 'grok', false, true, undefined, [], 'grok -c'],
    ['resumed codex has no resume flag', 'codex', false, true, undefined, [], 'codex'],
    ['a session id means nothing to other agents', 'kimi', false, false, ID, [], 'kimi'],
    ['opencode on z.ai in override mode', 'opencode', true, false, undefined, providerArgs('zai-glm', 'opencode'),
      'opencode --model zai/glm-4.7 --auto'],
    ['an agent without a bypass flag ignores override mode', 'goose', true, false, undefined, [], 'goose'],
    ['no agent', 'none', true, true, ID, ['x'], ''],
    ['a missing id', undefined, true, false, undefined, [], ''],
    ['an unknown id', 'nobody', false, false, undefined, [], ''],
  ])('%s', (_name, agent, dangerous, resume, sessionId, extra, expected) => {
    expect(launchLine(agent, dangerous, resume, sessionId, extra)).toBe(expected);
  });

  it('only claude keeps sessions; installable means an npm package', () => {
    expect(AGENT_CLIS.filter((a) => isSessionCapable(a.id)).map((a) => a.id)).toEqual(['claude']);
    expect(AGENT_CLIS.filter((a) => isInstallable(a.id)).map((a) => a.id))
      .toEqual(['claude', 'codex', 'grok', 'kimi', 'qwen', 'opencode']);
  });
});

describe('harness groups', () => {
  const info = (id: string, found: '' | 'host' | 'wsl', authed = false): HarnessInfo =>
    ({ id, windows: found === 'host', wsl: found === 'wsl', authed });

  it('ready before installed before available, deprecated last in a group, then table order', () => {
    const grouped = groupHarnesses([
      info('codex', 'host'), // oauth, not signed in
      info('gemini', 'host'), // deprecated, api key
      info('aider', ''), // not installable: not listed
      info('opencode', 'wsl'),
      info('claude', 'host', true),
      info('kimi', ''),
      info('grok', ''),
      info('someday', 'host'), // not in the table
    ]);
    expect(grouped.map((h) => `${h.group}:${h.id}`)).toEqual([
      'ready:claude', 'ready:opencode', 'ready:someday', 'ready:gemini',
      'installed:codex',
      'available:grok', 'available:kimi',
    ]);
  });

  it('reads only records from the answer', () => {
    expect(harnessRecords('oops')).toEqual([]);
    expect(harnessRecords([null, { id: 'claude', windows: true }, { windows: true }]))
      .toEqual([{ id: 'claude', windows: true, wsl: false, authed: false }]);
  });
});

describe('model providers', () => {
  it('are offered to claude and opencode only', () => {
    expect(providersFor('claude').map((p) => p.id)).toEqual(['zai-glm', 'custom']);
    expect(providersFor('opencode').map((p) => p.id)).toEqual(['zai-glm', 'deepseek', 'kimi']);
    expect(providersFor('codex')).toEqual([]);
    expect(providersFor('none')).toEqual([]);
  });

  it.each<[string, string, string, Record<string, string>, string[]]>([
    ['zai-glm', 'claude', '', {
      ANTHROPIC_BASE_URL: 'https://api.z.ai/api/anthropic', ANTHROPIC_AUTH_TOKEN: 'k',
      ANTHROPIC_DEFAULT_OPUS_MODEL: 'GLM-4.7', ANTHROPIC_DEFAULT_SONNET_MODEL: 'GLM-4.7', ANTHROPIC_DEFAULT_HAIKU_MODEL: 'GLM-4.5-Air',
    }, []],
    ['zai-glm', 'opencode', '', { ZAI_API_KEY: 'k' }, ['--model', 'zai/glm-4.7']],
    ['deepseek', 'opencode', '', { DEEPSEEK_API_KEY: 'k' }, ['--model', 'deepseek/deepseek-v4-flash']],
    ['kimi', 'opencode', '', { MOONSHOT_API_KEY: 'k' }, ['--model', 'moonshot/kimi-k2']],
    ['custom', 'claude', 'https://gw.example/v1', { ANTHROPIC_BASE_URL: 'https://gw.example/v1', ANTHROPIC_AUTH_TOKEN: 'k' }, []],
    ['custom', 'claude', '  ', { ANTHROPIC_BASE_URL: 'https://api.anthropic.com', ANTHROPIC_AUTH_TOKEN: 'k' }, []],
    ['', 'claude', '', {}, []],
  ])('%s for %s (address %j)', (provider, agent, address, env, args) => {
    expect(providerEnv(provider, agent, 'k', address)).toEqual(env);
    expect(providerArgs(provider, agent)).toEqual(args);
  });

  it.each<[string, Record<string, string>, string, boolean]>([
    ['', {}, '', false],
    ['zai-glm', {}, '', true],
    ['zai-glm', { 'zai-glm': '   ' }, '', true],
    ['zai-glm', { 'zai-glm': 'k' }, '', false],
    ['custom', { custom: 'k' }, ' ', true],
    ['custom', { custom: 'k' }, 'https://gw.example', false],
    ['custom', {}, 'https://gw.example', true],
  ])('provider %j with keys %j and address %j is blocked: %s', (provider, providerKeys, providerCustomUrl, blocked) => {
    expect(isProviderBlocked(provider, { providerKeys, providerCustomUrl })).toBe(blocked);
  });
});
