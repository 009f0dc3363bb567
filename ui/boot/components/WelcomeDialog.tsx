// The first-run welcome, shown while the settings say `needsWelcome`.

import { useOverlay } from '../../base/components/useOverlay';

export interface WelcomeProps { onDismiss(): void; onPickTheme(): void }

const STEPS: { title: string; text: string; theme?: boolean }[] = [
  { title: 'Pick a theme', text: "Set the cockpit accents and your terminal's 16-colour ANSI palette.", theme: true },
  { title: 'Set a backdrop', text: 'A wallpaper image, a looping video, or an audio-reactive animation behind your panes — the ▦ button at the bottom-right.' },
  { title: 'Two ways to work', text: 'Tile shells, web & media panes in the cockpit — or hit ✦ DESKTOP in the title bar for a fullscreen, windowed desktop. Ctrl+K opens the command palette.' },
];

export function WelcomeDialog({ onDismiss, onPickTheme }: WelcomeProps) {
  useOverlay(true);
  return (
    <div className="zarn-modal-backdrop zarn-welcome" role="dialog" aria-modal="true" aria-labelledby="zarn-welcome-title">
      <div className="zarn-modal">
        <div className="zarn-modal-kicker">◆ WELCOME</div>
        <h2 id="zarn-welcome-title">Welcome to Zarn.</h2>
        <p>A Linux terminal cockpit for agentic development — multiplex your shells, run your AI-agent CLIs side by side, and keep the whole session on one screen.</p>
        <ol className="zarn-welcome-steps">
          {STEPS.map((step, i) => (
            <li key={step.title}>
              <button type="button" onClick={() => { if (step.theme) onPickTheme(); onDismiss(); }}>
                <span className="zarn-step-number">{i + 1}</span>
                <span className="zarn-step-title">{step.title}</span>
                <span className="zarn-step-text">{step.text}</span>
              </button>
            </li>
          ))}
        </ol>
        <div className="zarn-modal-footer">
          <span>Tweak any of this later in Settings.</span>
          <button type="button" className="zarn-primary" onClick={onDismiss}>GET STARTED</button>
        </div>
      </div>
    </div>
  );
}
