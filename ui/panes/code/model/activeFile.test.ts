import { beforeEach, describe, expect, it } from 'vitest';
import { createActiveFileStore, type ActiveFileStore } from './activeFile';

let activeFileStore: ActiveFileStore;
const s = () => activeFileStore.getState();

describe('active file', () => {
  beforeEach(() => { activeFileStore = createActiveFileStore(); });

  it('a pane clears only its own entry', () => {
    s().setActiveFile({ blockId: 'a', path: '/src/a.ts', language: 'typescript' });
    s().clearForBlock('b');
    expect(s().activeFile).toEqual({ blockId: 'a', path: '/src/a.ts', language: 'typescript' });
    s().setActiveFile({ blockId: 'b', path: '/src/b.rs', language: 'rust' });
    s().clearForBlock('a');
    expect(s().activeFile?.blockId).toBe('b');
    s().clearForBlock('b');
    expect(s().activeFile).toBeNull();
  });

  it('publishing the same file again keeps the record, so followers do not re-render', () => {
    s().setActiveFile({ blockId: 'a', path: '/x', language: 'plaintext' });
    const first = s().activeFile;
    s().setActiveFile({ blockId: 'a', path: '/x', language: 'plaintext' });
    expect(s().activeFile).toBe(first);
  });
});
