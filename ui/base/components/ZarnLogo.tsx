// The program's logo as an image, for the screens that show it large (the
// sign-in card, the splash).

import logoUrl from './zarn-logo.svg';

export function ZarnLogo({ size, className }: { size: number; className?: string }) {
  return <img src={logoUrl} alt="Zarn" width={size} height={size} className={className} draggable={false} />;
}
