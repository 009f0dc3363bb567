// The backdrop's settings as they are stored: what the wallpaper store keeps
// and what the still frost is drawn from, in a file of their own so that
// neither of the two imports the other for them.

export type Fit = 'cover' | 'contain' | 'fill';
export type BorderFx = 'off' | 'strobe' | 'wave';

export interface WallpaperSettings {
  imageOn: boolean;
  videoOn: boolean;
  animationOn: boolean;
  animatedId: string;
  scanlines: boolean;
  frostedPanes: boolean;
  paneOpacity: number;
  borderFx: BorderFx;
  borderFxSpectrum: boolean;
  imageUrl: string;
  imageOpacity: number;
  imageFit: Fit;
  url: string;
  muted: boolean;
  loop: boolean;
  fit: Fit;
  videoOpacity: number;
  animationOpacity: number;
  volume: number;
  sync: boolean;
}
