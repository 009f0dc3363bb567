// Paths as the code pane shows them: a file's name, its editor language, its
// tree icon, and the paths made when creating or renaming an entry. Paths
// may use "/" or "\"; nothing here touches the disk.

export function nameOfPath(path: string): string {
  const trimmed = path.replace(/[/\\]+$/, '');
  const parts = trimmed.split(/[/\\]/);
  const last = parts[parts.length - 1] ?? '';
  return last || path;
}

const SPECIAL_NAMES: Record<string, string> = {
  dockerfile: 'dockerfile',
  makefile: 'makefile',
  '.gitignore': 'ignore',
  '.env': 'ini',
  'cargo.toml': 'toml',
  'cargo.lock': 'toml',
};

const LANGUAGE_EXTENSIONS: [string, string[]][] = [
  ['typescript', ['ts', 'tsx']],
  ['javascript', ['js', 'jsx', 'mjs', 'cjs']],
  ['json', ['json', 'jsonc']],
  ['rust', ['rs']],
  ['python', ['py']],
  ['ruby', ['rb']],
  ['go', ['go']],
  ['java', ['java']],
  ['c', ['c', 'h']],
  ['cpp', ['cpp', 'cc', 'hpp']],
  ['csharp', ['cs']],
  ['php', ['php']],
  ['swift', ['swift']],
  ['kotlin', ['kt']],
  ['scala', ['scala']],
  ['shell', ['sh', 'bash', 'zsh']],
  ['powershell', ['ps1', 'psm1']],
  ['bat', ['bat', 'cmd']],
  ['html', ['html', 'htm', 'vue', 'svelte']],
  ['xml', ['xml', 'svg']],
  ['css', ['css']],
  ['scss', ['scss']],
  ['less', ['less']],
  ['markdown', ['md', 'markdown']],
  ['yaml', ['yaml', 'yml']],
  ['toml', ['toml']],
  ['ini', ['ini']],
  ['sql', ['sql']],
  ['graphql', ['graphql', 'gql']],
  ['dockerfile', ['dockerfile']],
  ['lua', ['lua']],
  ['r', ['r']],
  ['dart', ['dart']],
];

const LANGUAGE_OF_EXTENSION = new Map(LANGUAGE_EXTENSIONS.flatMap(([language, exts]) => exts.map((ext) => [ext, language] as const)));

const extensionOf = (name: string): string | null => {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? null : name.slice(dot + 1);
};

export function languageOfPath(path: string): string {
  const name = nameOfPath(path).toLowerCase();
  const special = SPECIAL_NAMES[name];
  if (special) return special;
  const ext = extensionOf(name);
  return (ext !== null && LANGUAGE_OF_EXTENSION.get(ext)) || 'plaintext';
}

const ICONS: [string, string[]][] = [
  ['📜', ['ts', 'tsx', 'js', 'jsx']],
  ['🦀', ['rs']],
  ['🗂', ['json']],
  ['📝', ['md']],
  ['🎨', ['css', 'scss']],
  ['🌐', ['html']],
  ['🖼', ['png', 'jpg', 'jpeg', 'gif', 'svg', 'webp']],
  ['⚙', ['toml', 'yaml', 'yml']],
];
const ICON_OF_EXTENSION = new Map(ICONS.flatMap(([icon, exts]) => exts.map((ext) => [ext, icon] as const)));

export function fileIcon(name: string): string {
  const ext = extensionOf(name.toLowerCase());
  return (ext !== null && ICON_OF_EXTENSION.get(ext)) || '📄';
}

export const folderIcon = (open: boolean): string => (open ? '📂' : '📁');

// "\\?\C:\x" → "C:\x"; "\\?\UNC\server\share" → "\\server\share".
export function withoutVerbatimPrefix(path: string): string {
  if (path.startsWith('\\\\?\\UNC\\')) return `\\\\${path.slice(8)}`;
  if (path.startsWith('\\\\?\\')) return path.slice(4);
  return path;
}

const separatorOf = (path: string): string => (path.includes('\\') ? '\\' : '/');

// A new entry inside `folder`, joined with the folder's own separator.
export function childPath(folder: string, name: string): string {
  const sep = separatorOf(folder);
  const base = folder.replace(/[/\\]+$/, '');
  return `${base}${sep}${name}`;
}

// `path` renamed to `name` in the same folder.
export function siblingPath(path: string, name: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  if (cut < 0) return name;
  return `${path.slice(0, cut)}${path[cut]}${name}`;
}
