// Whether keys typed at this element go to text (fields, editors, terminals).
export function isTypingTarget(el: Element | null): boolean {
  if (!el) return false;
  if (el.closest('.xterm')) return true;
  const tag = el.tagName;
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
  if (tag === 'INPUT') return true;
  return (el as HTMLElement).isContentEditable === true;
}
