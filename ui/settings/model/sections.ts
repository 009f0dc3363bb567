// The settings screen's sections in their order, and which one a request
// opens.

import type { SettingsSection } from '../../base/model/settingsRequest';

export const SETTINGS_SECTIONS: readonly { id: SettingsSection; label: string }[] = [
  { id: 'appearance', label: 'Appearance' },
  { id: 'shortcuts', label: 'Shortcuts' },
  { id: 'harnesses', label: 'Harnesses' },
  { id: 'apikeys', label: 'API Keys' },
  { id: 'system', label: 'System' },
  { id: 'about', label: 'About' },
];

export function sectionFor(request: string | null | undefined): SettingsSection {
  return SETTINGS_SECTIONS.find((s) => s.id === request)?.id ?? 'appearance';
}

export const sectionLabel = (id: SettingsSection): string => SETTINGS_SECTIONS.find((s) => s.id === id)!.label;
