// Console lines are forwarded to the native log ("zarn.log", which the
// diagnostics copy includes), so secrets are taken out first: members named
// env, apiKey, providerKeys or accessToken, and members whose name ends in
// _KEY or _TOKEN, at any depth.

export const REDACTED = '[redacted]';

export function isSecretMember(name: string): boolean {
  return name === 'env' || name === 'apiKey' || name === 'providerKeys' || name === 'accessToken'
    || /_KEY$/.test(name) || /_TOKEN$/.test(name);
}

export function redact(value: unknown, seen = new WeakSet<object>()): unknown {
  if (typeof value !== 'object' || value === null) return value;
  if (seen.has(value)) return '[circular]';
  seen.add(value);
  if (Array.isArray(value)) return value.map((v) => redact(v, seen));
  const out: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(value)) out[k] = isSecretMember(k) ? REDACTED : redact(v, seen);
  return out;
}

// One console argument as log text: an error gives its stack (else its
// message), a text itself, anything else its JSON text with secrets taken
// out (or its plain text form when it cannot be serialised).
export function argumentText(arg: unknown): string {
  if (arg instanceof Error) return arg.stack || arg.message;
  if (typeof arg === 'string') return arg;
  try {
    const text = JSON.stringify(redact(arg));
    return text === undefined ? String(arg) : text;
  } catch {
    return String(arg);
  }
}

export const consoleLine = (args: readonly unknown[]): string => `[console] ${args.map(argumentText).join(' ')}`;
