// The framework updater as the page uses it: check() gives the newer signed
// release on offer (or null), and its downloadAndInstall() streams the
// download's progress over a channel until the program file is replaced.

import { Channel, invoke } from './core';

export type UpdateEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data?: unknown };

export interface Update {
  version: string;
  currentVersion: string;
  date: string | null;
  body: string;
  rawJson: unknown;
  downloadAndInstall(onEvent?: (event: UpdateEvent) => void): Promise<void>;
}

interface UpdateRecord {
  version: string;
  currentVersion: string;
  date: string | null;
  body: string;
  rawJson: unknown;
  rid: number;
}

export async function checkForUpdate(): Promise<Update | null> {
  const record = await invoke<UpdateRecord | null>('plugin:updater|check');
  if (!record || typeof record !== 'object') return null;
  return {
    version: String(record.version),
    currentVersion: String(record.currentVersion),
    date: typeof record.date === 'string' ? record.date : null,
    body: typeof record.body === 'string' ? record.body : '',
    rawJson: record.rawJson,
    async downloadAndInstall(onEvent) {
      const channel = new Channel<UpdateEvent>((event) => onEvent?.(event));
      try {
        await invoke<void>('plugin:updater|download_and_install', { rid: record.rid, onEvent: channel });
      } finally {
        channel.close();
      }
    },
  };
}
