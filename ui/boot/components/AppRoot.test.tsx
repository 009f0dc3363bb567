// The page's root while the sign-in card is up: a notice the start made
// (nothing is kept, a store was reset) is on the screen there, not only once
// the main view is shown.

import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { createFakeNative, type FakeNative } from '../../ipc/fake';
import { invoke, listen } from '../../ipc';
import { memoryStorage } from '../../base/model/storage';
import { createAuthStore } from '../../auth/model/authStore';
import { testProgram } from '../../test-support/testProgram';
import { AppRoot } from './AppRoot';

let fake: FakeNative | undefined;

afterEach(() => {
  cleanup();
  fake?.uninstall();
});

describe('the page root', () => {
  it('shows a notice of the start over the sign-in card', async () => {
    fake = createFakeNative({
      is_debug_build: () => false, auth_configured: () => true, auth_restore: () => null,
    });
    const authStore = createAuthStore({
      invoke: (cmd, args) => invoke(cmd, args),
      listen: (event, h) => listen(event, (e) => h(e.payload)),
      now: () => Date.now(),
    }, { storage: memoryStorage({}) }).store;
    const program = testProgram({ authStore });
    render(<AppRoot program={program} />);
    await waitFor(() => expect(screen.getByRole('button', { name: 'Continue without an account' })).toBeTruthy());
    act(() => program.pushToast('nothing you change here is kept', 'error', 15000));
    expect(screen.getByRole('alert').textContent).toContain('nothing you change here is kept');
  });
});
