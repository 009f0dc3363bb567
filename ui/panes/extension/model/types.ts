// What the native side says about an extension folder (`list_extensions`)
// and what the online catalog offers.

export interface ExtensionPanel {
  width: number | null;
  height: number | null;
  resizable: boolean | null;
}

export interface ExtensionInfo {
  id: string;
  name: string;
  version: string;
  entry: string;
  description: string | null;
  author: string | null;
  icon: string | null;
  surfaces: string[];
  permissions: string[];
  engine: string;
  panel: ExtensionPanel;
  minZarnVersion: string | null;
  dir: string;
  slug: string;
  source: string;
  entryPath: string;
  iconPath: string | null;
  valid: boolean;
  error: string | null;
}

export interface CatalogEntry {
  id: string;
  name: string;
  version: string;
  author?: string;
  description?: string;
  permissions?: string[];
  size?: number;
  iconUrl?: string;
  url: string;
  sha256?: string;
}

export type InstallState = 'install' | 'update' | 'installed';

// The media-player extension the floating player hosts.
export const MEDIA_PLAYER_ID = 'com.enterzarn.nimbrel';
