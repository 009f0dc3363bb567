// The repair of the built-in agent backend's record in the stored settings,
// on every load.

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

export const KNOWN_ZARN_PROVIDERS = ['anthropic', 'claude-code', 'codex'] as const;
// Members of the built-in backend record left over from an earlier server
// integration: its address, access token and port.
export const OBSOLETE_ZARN_MEMBERS = ['serverUrl', 'accessToken', 'port'] as const;

export function repairZarnRecord(zarn: unknown): unknown {
  if (!isRecord(zarn)) return zarn;
  const out: Record<string, unknown> = { ...zarn };
  if (!KNOWN_ZARN_PROVIDERS.includes(out.provider as (typeof KNOWN_ZARN_PROVIDERS)[number])) out.provider = 'anthropic';
  for (const member of OBSOLETE_ZARN_MEMBERS) delete out[member];
  return out;
}
