// Which addresses the page hands to the desktop's browser: http and https
// only, so a script cannot make the desktop open a file or another program.

export function isWebAddress(text: string): boolean {
  try {
    const { protocol } = new URL(text);
    return protocol === 'http:' || protocol === 'https:';
  } catch {
    return false;
  }
}
