// Catches a render failure anywhere below and shows the whole-screen
// "ZARN — RENDER ERROR" page (as text) with a Reload button.

import { Component, type ErrorInfo, type ReactNode } from 'react';

interface State { error: unknown }

export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error ?? new Error('unknown render error') };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('render failed', error, info.componentStack ?? '');
  }

  override render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    const message = error instanceof Error ? error.message : String(error);
    const stack = error instanceof Error ? error.stack ?? '' : '';
    return (
      <div className="zarn-fatal">
        <div className="zarn-fatal-title">ZARN — RENDER ERROR</div>
        <div className="zarn-fatal-message">{message}</div>
        <pre className="zarn-fatal-stack">{stack}</pre>
        <button type="button" onClick={() => window.location.reload()}>Reload</button>
      </div>
    );
  }
}
