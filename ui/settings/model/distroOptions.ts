// The choices of the default WSL distribution: automatic (naming the first
// one found), every one found, and a stored one no longer found.

export function distroOptions(distros: readonly string[], stored: string): { value: string; label: string }[] {
  const options = [{ value: '', label: `Auto · first detected${distros[0] ? ` (${distros[0]})` : ''}` }];
  for (const d of distros) options.push({ value: d, label: d });
  if (stored && !distros.includes(stored)) options.push({ value: stored, label: `${stored} (not detected)` });
  return options;
}
