// An extension's icon from its folder, or a glyph when it has none.

import { iconAddress } from '../model/addresses';
import type { ExtensionInfo } from '../model/types';

export function ExtensionIcon({ extension, size, fallback = '⧉' }: { extension: ExtensionInfo; size: number; fallback?: string }) {
  const src = iconAddress(extension);
  if (!src) return <span className="zarn-ext-glyph" aria-hidden="true" style={{ fontSize: size * 0.85, width: size }}>{fallback}</span>;
  return <img className="zarn-ext-icon" src={src} alt="" width={size} height={size} />;
}
