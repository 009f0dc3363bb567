// The outside addresses the about section links to. They are settings of
// the build: ZARN_COMMUNITY_URL and ZARN_MAKER_SITE_URL in the environment of
// the interface's build replace the defaults below (vite.config.ts).

declare const __ZARN_COMMUNITY_URL__: string | undefined;
declare const __ZARN_MAKER_SITE_URL__: string | undefined;

const chosen = (built: string | undefined, fallback: string): string => (built && built.trim() ? built.trim() : fallback);

export const COMMUNITY_INVITE_URL = chosen(typeof __ZARN_COMMUNITY_URL__ === 'string' ? __ZARN_COMMUNITY_URL__ : undefined,
  'https://discord.gg/zarn');
export const MAKER_SITE_URL = chosen(typeof __ZARN_MAKER_SITE_URL__ === 'string' ? __ZARN_MAKER_SITE_URL__ : undefined,
  'https://zarn.dev');
