export function mount(root) { root.textContent = "Zarn"; }
