// The interface's root component.

export function App() {
  return <div className="zarn-app" />;
}
