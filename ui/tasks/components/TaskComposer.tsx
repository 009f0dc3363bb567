// The input under a queue: Enter (without Shift) or the button queues the
// text; the field empties and keeps the focus.

import { useRef, useState, type KeyboardEvent, type ReactNode } from 'react';

export interface TaskComposerProps {
  placeholder: string;
  button: string;
  onSubmit(text: string): void;
  // Escape with an empty field leaves it (the fleet composer).
  escapeClears?: boolean;
  children?: ReactNode;
}

export function TaskComposer({ placeholder, button, onSubmit, escapeClears, children }: TaskComposerProps) {
  const [text, setText] = useState('');
  const field = useRef<HTMLTextAreaElement>(null);
  const submit = () => {
    if (!text.trim()) return;
    onSubmit(text);
    setText('');
    field.current?.focus();
  };
  const onKey = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === 'Enter' && !e.shiftKey) {
      e.preventDefault();
      submit();
    } else if (e.key === 'Escape' && escapeClears) {
      e.preventDefault();
      if (text) setText('');
      else field.current?.blur();
    }
  };
  return (
    <div className="zarn-task-composer">
      {children}
      <div className="zarn-task-input-row">
        <textarea ref={field} className="zarn-task-input" rows={2} placeholder={placeholder} value={text}
          onChange={(e) => setText(e.target.value)} onKeyDown={onKey} />
        <button type="button" className="zarn-task-submit" disabled={!text.trim()} onClick={submit}>{button}</button>
      </div>
    </div>
  );
}
