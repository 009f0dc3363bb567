// The outside addresses the about section links to. Settings of the
// program, kept in one place.

export const COMMUNITY_INVITE_URL = 'https://discord.gg/zarn';
export const MAKER_SITE_URL = 'https://zarn.dev';
