// jsdom has no canvas. The terminal widget asks for one to read colours and
// copes without it: answer "no context" quietly instead of jsdom's error.
if (typeof HTMLCanvasElement !== 'undefined') {
  HTMLCanvasElement.prototype.getContext = (() => null) as typeof HTMLCanvasElement.prototype.getContext;
}
