import { describe, expect, it } from 'vitest';
import {
  agentEntries, assignedCount, configFromChoices, followEntries, launchPlan, quickFill, summaryText, type AgentEntry, type CustomRow,
} from './wizardRules';

const noKeys = { providerKeys: {}, providerCustomUrl: '' };
const glmKey = { providerKeys: { 'zai-glm': 'k-1' }, providerCustomUrl: '' };

const entry = (key: string, extra: Partial<AgentEntry> = {}): AgentEntry => ({
  key, harnessId: key, label: key, fixedProvider: false, provider: '', enabled: true, count: 1, ...extra,
});
const row = (command: string, count = 1, enabled = true): CustomRow => ({ id: command || 'blank', enabled, command, count });

describe('the agents on offer', () => {
  const ready = (id: string) => ({ id, windows: true, wsl: false, authed: true });
  it('lists ready agents in the launcher order, GLM first only with opencode and its key', () => {
    const list = [ready('opencode'), ready('claude'), { id: 'codex', windows: true, wsl: false, authed: false }];
    expect(agentEntries(list, noKeys).map((e) => e.label)).toEqual(['Claude Code', 'OpenCode']);
    const withGlm = agentEntries(list, glmKey);
    expect(withGlm.map((e) => e.label)).toEqual(['OpenCode (GLM)', 'Claude Code', 'OpenCode']);
    expect(withGlm[0]).toMatchObject({ harnessId: 'opencode', provider: 'zai-glm', fixedProvider: true });
    expect(agentEntries([ready('claude')], glmKey).map((e) => e.label)).toEqual(['Claude Code']);
  });

  it('follows a key that comes or goes, keeping the choices made on the other entries', () => {
    const list = [ready('opencode'), ready('claude')];
    const chosen = agentEntries(list, noKeys).map((e) => (e.key === 'claude' ? { ...e, enabled: true, count: 2 } : e));
    const withKey = followEntries(chosen, list, glmKey);
    expect(withKey.map((e) => [e.label, e.enabled, e.count])).toEqual([
      ['OpenCode (GLM)', false, 1], ['Claude Code', true, 2], ['OpenCode', false, 1],
    ]);
    expect(followEntries(withKey, list, noKeys)).toEqual(chosen);
  });
});

describe('counting the assigned panes', () => {
  const cases: { name: string; entries: AgentEntry[]; rows: CustomRow[]; n: number; want: number }[] = [
    { name: 'nothing', entries: [entry('claude', { enabled: false })], rows: [], n: 4, want: 0 },
    { name: 'agents and commands add up', entries: [entry('claude', { count: 2 })], rows: [row('make', 1)], n: 4, want: 3 },
    { name: 'capped at the pane count', entries: [entry('claude', { count: 3 })], rows: [row('make', 2)], n: 4, want: 4 },
    { name: 'a blocked provider counts nothing', entries: [entry('claude', { provider: 'zai-glm', count: 2 })], rows: [], n: 4, want: 0 },
    { name: 'blank and disabled rows count nothing', entries: [], rows: [row('  ', 2), row('ls', 2, false)], n: 4, want: 0 },
  ];
  it.each(cases)('$name', ({ entries, rows, n, want }) => expect(assignedCount(entries, rows, n, noKeys)).toBe(want));
});

describe('quick fill', () => {
  const three = [entry('a', { count: 5 }), entry('b', { enabled: false, count: 2 }), entry('c', { enabled: false })];
  it('"Enable all" keeps counts, "One of each" resets them to 1', () => {
    expect(quickFill('enableAll', three, 8, noKeys).map((e) => [e.enabled, e.count])).toEqual([[true, 5], [true, 2], [true, 1]]);
    expect(quickFill('oneOfEach', three, 8, noKeys).map((e) => [e.enabled, e.count])).toEqual([[true, 1], [true, 1], [true, 1]]);
  });
  it.each([
    { name: '8 over three enabled entries gives 3, 3, 2', entries: three.map((e) => ({ ...e, enabled: true })), n: 8, want: [3, 3, 2] },
    { name: 'with none enabled, all entries share', entries: three.map((e) => ({ ...e, enabled: false })), n: 4, want: [2, 1, 1] },
    { name: 'only the enabled ones share', entries: three, n: 4, want: [4, 2, 1] },
    { name: 'at least one each', entries: three.map((e) => ({ ...e, enabled: true })), n: 2, want: [1, 1, 1] },
  ])('"Split evenly": $name', ({ entries, n, want }) => {
    expect(quickFill('splitEvenly', entries, n, noKeys).map((e) => e.count)).toEqual(want);
  });
  it('"Split evenly" leaves a blocked entry out', () => {
    const list = [entry('a'), entry('claude', { provider: 'zai-glm' })];
    expect(quickFill('splitEvenly', list, 4, noKeys).map((e) => e.count)).toEqual([4, 1]);
  });
});

describe('the summary of a setup', () => {
  it.each([
    { agents: [], customCmds: [], want: 'shells only' },
    { agents: [{ harnessId: 'claude', provider: '', count: 2 }], customCmds: [], want: '2× Claude Code' },
    {
      agents: [{ harnessId: 'opencode', provider: 'zai-glm', count: 1 }, { harnessId: 'x-cli', provider: 'other', count: 1 }],
      customCmds: [{ command: 'npm test', count: 3 }],
      want: '1× OpenCode (GLM) · 1× x-cli (other) · 3× npm test',
    },
  ])('$want', ({ agents, customCmds, want }) => expect(summaryText({ agents, customCmds })).toBe(want));
});

describe('launching a setup', () => {
  it('makes agents, then custom panes, then plain shells, capped at n', () => {
    const config = configFromChoices('/src/app', 4, [entry('claude', { count: 3 })], [row('make watch', 2)], true, noKeys);
    const plan = launchPlan(config, noKeys);
    expect(plan.records.map((r) => r.title)).toEqual(['Claude Code', 'Claude Code', 'Claude Code', 'custom']);
    expect(plan.records[0]).toEqual({
      kind: 'terminal', shell: 'local', shellLabel: 'bash', cwd: '/src/app', title: 'Claude Code', agent: 'claude', dangerous: true,
    });
    expect(plan.commands).toEqual([{ index: 3, command: 'make watch' }]);
  });

  it('fills up with plain shells in the home folder when no folder is set, and at least one pane', () => {
    const plan = launchPlan({ folder: ' ', n: 0, agents: [], customCmds: [], dangerous: false, agentSummary: '' }, noKeys);
    expect(plan.n).toBe(1);
    expect(plan.records).toEqual([{ kind: 'terminal', shell: 'local', shellLabel: 'bash', title: 'bash' }]);
  });

  it('gives a provider its environment, and turns a provider blocked since into plain shells', () => {
    const config = {
      folder: '', n: 2, agents: [{ harnessId: 'opencode', provider: 'zai-glm', count: 2 }], customCmds: [], dangerous: false, agentSummary: '',
    };
    const ready = launchPlan(config, glmKey);
    expect(ready.records[0]).toMatchObject({ agent: 'opencode', provider: 'zai-glm', env: { ZAI_API_KEY: 'k-1' } });
    expect(launchPlan(config, noKeys).records.map((r) => r.title)).toEqual(['bash', 'bash']);
  });

  it('"Create workspace" takes only enabled, unblocked agents and enabled rows with a command', () => {
    const config = configFromChoices('', 4, [
      entry('claude'), entry('codex', { enabled: false }), entry('opencode', { provider: 'zai-glm' }),
    ], [row(' ls '), row('', 1), row('pwd', 1, false)], false, noKeys);
    expect(config.agents).toEqual([{ harnessId: 'claude', provider: '', count: 1 }]);
    expect(config.customCmds).toEqual([{ command: 'ls', count: 1 }]);
    expect(config.agentSummary).toBe('1× Claude Code · 1× ls');
  });
});
