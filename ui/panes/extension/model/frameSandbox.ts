// The sandbox and permission policy of an extension's frame, from the
// permissions its manifest asks for. Without any the page may only run
// scripts, in an opaque origin.

export function sandboxTokens(permissions: readonly string[]): string {
  const has = (p: string) => permissions.includes(p);
  const tokens = ['allow-scripts'];
  if (has('embeds')) tokens.push('allow-same-origin');
  if (has('downloads')) tokens.push('allow-downloads');
  if (has('popups')) tokens.push('allow-popups');
  if (has('modals')) tokens.push('allow-modals');
  return tokens.join(' ');
}

// undefined when nothing applies, so the frame carries no "allow" at all.
export function permissionPolicy(permissions: readonly string[]): string | undefined {
  const entries: string[] = [];
  if (permissions.includes('clipboard')) entries.push('clipboard-read', 'clipboard-write');
  if (permissions.includes('embeds')) entries.push('autoplay', 'encrypted-media');
  return entries.length > 0 ? entries.join('; ') : undefined;
}
