// Project folders as typed by the user: the stored root and the form two
// folders are compared in. Only Windows-form folders (a drive letter or a
// UNC share) are compared without case; POSIX folders differ by case.

export function trimFolder(folder: string): string {
  return folder.trim().replace(/[\\/]+$/, '');
}

export function isWindowsForm(folder: string): boolean {
  return /^[A-Za-z]:([\\/]|$)/.test(folder) || /^(\\\\|\/\/)[^\\/]/.test(folder);
}

export function folderKey(folder: string): string {
  const trimmed = trimFolder(folder);
  const slashed = trimmed.replace(/\\/g, '/');
  return isWindowsForm(trimmed) ? slashed.toLowerCase() : slashed;
}

export function lastSegment(folder: string): string {
  const parts = trimFolder(folder).split(/[\\/]/).filter(Boolean);
  return parts[parts.length - 1] ?? '';
}
