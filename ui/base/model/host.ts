// The little the models learn about the host they run in: the platform's
// name and the console. Declared here with only what is used, so the models
// compile without the page's library; where there is no page both are quiet.

interface Host {
  navigator?: { platform?: string; userAgent?: string };
  console?: { warn(...values: unknown[]): void; error(...values: unknown[]): void };
}

const host = () => globalThis as unknown as Host;

// The host's platform name ("Linux x86_64", "MacIntel", "Win32"), else its
// user agent, else "".
export function hostPlatform(): string {
  const nav = host().navigator;
  return nav?.platform || nav?.userAgent || '';
}

// For troubles the models cannot show the user themselves.
export const hostLog = {
  warn: (...values: unknown[]): void => host().console?.warn(...values),
  error: (...values: unknown[]): void => host().console?.error(...values),
};
