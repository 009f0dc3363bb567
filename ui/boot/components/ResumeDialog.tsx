// Offered at start when no terminal session survived and some panes would
// start something (an agent, a program to run): relaunch them, or start blank.

import { useOverlay } from '../../base/components/useOverlay';

export function resumeCountText(count: number): string {
  return `${count} agent ${count === 1 ? 'pane' : 'panes'} can relaunch and resume their conversation. You can skip and start fresh with a blank workspace instead.`;
}

export function ResumeDialog({ count, onResume, onSkip }: { count: number; onResume(): void; onSkip(): void }) {
  useOverlay(true);
  return (
    <div className="zarn-modal-backdrop zarn-resume" role="dialog" aria-modal="true" aria-labelledby="zarn-resume-title">
      <div className="zarn-modal">
        <div className="zarn-modal-kicker">PREVIOUS SESSION</div>
        <h2 id="zarn-resume-title">Resume your last session?</h2>
        <p>{resumeCountText(count)}</p>
        <div className="zarn-modal-actions">
          <button type="button" className="zarn-primary" onClick={onResume}>Resume session</button>
          <button type="button" onClick={onSkip}>Skip for now — start with a blank workspace</button>
        </div>
      </div>
    </div>
  );
}
