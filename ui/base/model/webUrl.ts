// Addresses, parsed by the host's own URL parser (the web platform's rules,
// the same in the page and in Node). Declared here with only what the models
// read, so they compile without the page's library.

export interface WebUrl {
  readonly href: string;
  readonly protocol: string;
  readonly host: string;
  readonly hostname: string;
  readonly pathname: string;
  readonly search: string;
  readonly hash: string;
  readonly searchParams: { get(name: string): string | null };
}

interface HostUrl {
  URL: new (text: string, base?: string) => WebUrl;
  URLSearchParams: new (init: Record<string, string> | [string, string][]) => { toString(): string };
}

const host = () => globalThis as unknown as HostUrl;

// The parsed address, or null when the text is not one.
export function parseUrl(text: string, base?: string): WebUrl | null {
  try {
    return new (host().URL)(text, base);
  } catch {
    return null;
  }
}

// "a=1&b=two%20words": a query in the form the URL parser reads back.
export const queryString = (params: Record<string, string> | [string, string][]): string => new (host().URLSearchParams)(params).toString();
