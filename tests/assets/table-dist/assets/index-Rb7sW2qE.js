import("./App-D4kq1Lx9.js").then((m) => m.mount(document.getElementById("root")));
