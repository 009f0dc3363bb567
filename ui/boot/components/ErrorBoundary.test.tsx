// A render failure below the boundary gives the render-error page, with the
// message shown as text.

import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { ErrorBoundary } from './ErrorBoundary';

afterEach(cleanup);

function Broken(): never {
  throw new Error('<img src=x onerror=alert(1)> broke');
}

it('shows "ZARN — RENDER ERROR", the message as text and a Reload button', () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  const { container } = render(<ErrorBoundary><Broken /></ErrorBoundary>);
  expect(screen.getByText('ZARN — RENDER ERROR')).toBeTruthy();
  expect(screen.getByText('<img src=x onerror=alert(1)> broke')).toBeTruthy();
  expect(container.querySelector('img')).toBeNull();
  expect(screen.getByRole('button', { name: 'Reload' })).toBeTruthy();
});
