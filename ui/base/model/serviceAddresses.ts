// The outside services the interface points at: the model backends'
// Anthropic-compatible endpoints, the default Anthropic endpoint, the
// backends' documentation and the start page of a blank web pane. Kept in
// one place so changing a service is one edit.

export const ANTHROPIC_API_URL = 'https://api.anthropic.com';

export const PROVIDER_ENDPOINTS: Readonly<Record<string, string>> = {
  'zai-glm': 'https://api.z.ai/api/anthropic',
  deepseek: 'https://api.deepseek.com/anthropic',
  kimi: 'https://api.moonshot.ai/anthropic',
};

export const PROVIDER_DOCS: Readonly<Record<string, string>> = {
  'zai-glm': 'https://docs.z.ai/devpack/tool/claude',
  deepseek: 'https://api-docs.deepseek.com/guides/anthropic_api',
  kimi: 'https://platform.moonshot.ai/docs/guide/agent-support',
  custom: 'https://docs.anthropic.com/en/docs/claude-code/llm-gateway',
};

export const SEARCH_START_PAGE = 'https://duckduckgo.com/';
// The web search an address bar runs for text that is not an address; the
// text goes after it, URI-component encoded.
export const SEARCH_QUERY_URL = 'https://duckduckgo.com/?q=';
