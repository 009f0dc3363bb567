// The one element an extension page runs in: a sandboxed frame on the
// "zarnext" scheme. Its sandbox never combines scripts with the app's
// origin: the page runs in an opaque origin, or with "embeds" in the
// extension's own origin (its own host on the scheme, shared with no other
// extension), and the interface's origin is another.

import { forwardRef } from 'react';
import { entryAddress } from '../model/addresses';
import { permissionPolicy, sandboxTokens } from '../model/frameSandbox';
import type { ExtensionInfo } from '../model/types';

export interface ExtensionFrameProps {
  extension: ExtensionInfo;
  className?: string;
  // While a panel is dragged or resized its frame must not take the pointer.
  inert?: boolean;
}

export const ExtensionFrame = forwardRef<HTMLIFrameElement, ExtensionFrameProps>(function ExtensionFrame(
  { extension, className, inert }, ref,
) {
  const src = entryAddress(extension);
  if (!src) {
    return <div className="zarn-ext-missing" role="status">{extension.error || 'This extension has no entry point.'}</div>;
  }
  return (
    <iframe ref={ref} key={src} title={extension.name} src={src} sandbox={sandboxTokens(extension.permissions)}
      allow={permissionPolicy(extension.permissions)} className={`zarn-ext-frame${className ? ` ${className}` : ''}`}
      data-extension-id={extension.id} style={inert ? { pointerEvents: 'none' } : undefined} />
  );
});
