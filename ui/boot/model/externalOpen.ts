// Which addresses the page hands to the desktop's browser: http and https
// only, so a script cannot make the desktop open a file or another program.

import { parseUrl } from '../../base/model/webUrl';

export function isWebAddress(text: string): boolean {
  const protocol = parseUrl(text)?.protocol;
  return protocol === 'http:' || protocol === 'https:';
}
