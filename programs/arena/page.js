// The replay page's script: draws the match from the figures in the page
// (#replay-data) on the canvas, at the tick that the time bar, the buttons
// and the keys choose. Opened as page.html#check=TICK;X,Y;X,Y... (as the
// tests open it in a browser) it moves the time bar to TICK and reads the
// canvas back at each field point X,Y into #check.
"use strict";
(function () {
  const errors = [];
  window.addEventListener("error", (event) => errors.push(String(event.message)));
  const data = JSON.parse(document.getElementById("replay-data").textContent);
  const $ = (id) => document.getElementById(id);
  const canvas = $("field");
  // Read back by the check below; a small canvas draws as fast in memory.
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  const time = $("time"), status = $("status"), tickText = $("tick"), play = $("play"), speed = $("speed");
  const last = data.ticks.length - 1;
  const scale = canvas.width / data.field;
  const px = (x) => x * scale;
  const py = (y) => canvas.height - y * scale;
  let record = 0;
  let timer = null;

  time.max = String(last);
  for (const ticks of [1, 2, 4, 8, 16, 32, 64]) {
    const option = new Option("x" + ticks, String(ticks), false, ticks === data.speed);
    speed.add(option);
  }

  // The panel: a row a robot.
  const panel = data.robots.map((robot, place) => {
    const row = $("panel").tBodies[0].insertRow();
    const symbol = row.insertCell();
    symbol.textContent = String(place + 1);
    symbol.style.color = data.colours[place];
    symbol.className = "symbol";
    row.insertCell().textContent = robot.name;
    return { damage: row.insertCell(), state: row.insertCell(), printed: row.insertCell() };
  });

  // The entry of a list of changes ([record, ...]) in force at `at`.
  const inForce = (changes, at) => {
    let found = null;
    for (const change of changes) {
      if (change[0] > at) break;
      found = change;
    }
    return found;
  };

  const circle = (x, y, radius) => {
    ctx.beginPath();
    ctx.arc(x, y, radius, 0, 2 * Math.PI);
  };

  function draw() {
    ctx.fillStyle = "#111";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    const speedNow = Number(speed.value);
    // Bursts stay as long as on the screen: a few frames' worth of ticks.
    const since = Math.max(0, record - speedNow * data.burstFrames + 1);
    // Shells and bursts come four figures each: x, y, the owner's place
    // (-1: not known) and the power, in the colour of the robot that fired.
    const owned = (owner, unknown) => (owner >= 0 ? data.colours[owner] : unknown);
    ctx.globalAlpha = 0.4;
    for (let at = since; at <= record; ++at) {
      const bursts = data.bursts[at];
      for (let i = 0; i < bursts.length; i += 4) {
        circle(px(bursts[i]), py(bursts[i + 1]), data.blast * scale);
        ctx.fillStyle = owned(bursts[i + 2], "#ff5a28");
        ctx.fill();
      }
    }
    ctx.globalAlpha = 1;
    const shells = data.shells[record];
    for (let i = 0; i < shells.length; i += 4) {
      ctx.fillStyle = owned(shells[i + 2], "#fff");
      circle(px(shells[i]), py(shells[i + 1]), 1 + shells[i + 3]);
      ctx.fill();
    }
    data.robots.forEach((robot, place) => {
      if (!robot.present) return;
      const x = px(data.x[place][record]);
      const y = py(data.y[place][record]);
      ctx.fillStyle = ctx.strokeStyle = data.colours[place];
      if (data.alive[place][record] === "0") {
        ctx.lineWidth = 2;
        ctx.beginPath();
        ctx.moveTo(x - 5, y - 5);
        ctx.lineTo(x + 5, y + 5);
        ctx.moveTo(x + 5, y - 5);
        ctx.lineTo(x - 5, y + 5);
        ctx.stroke();
        return;
      }
      circle(x, y, 7);
      ctx.fill();
      // The heading: a stroke from the body's edge the way it heads.
      const heading = (data.heading[place][record] * Math.PI) / 180;
      ctx.lineWidth = 2;
      ctx.beginPath();
      ctx.moveTo(x + 7 * Math.cos(heading), y - 7 * Math.sin(heading));
      ctx.lineTo(x + 14 * Math.cos(heading), y - 14 * Math.sin(heading));
      ctx.stroke();
      let hurt = false;
      for (let at = since; at <= record; ++at) hurt = hurt || data.hurt[at].includes(place);
      if (hurt) {
        circle(x, y, 10);
        ctx.strokeStyle = "#fff";
        ctx.lineWidth = 2;
        ctx.stroke();
      }
      ctx.font = "12px sans-serif";
      ctx.fillText(String(place + 1), x + 9, y - 8);
    });
    const tick = data.ticks[record];
    status.textContent = record === last ? data.end.outcome : timer ? "Playing" : "Paused";
    tickText.textContent = "Tick " + tick + " of " + data.ticks[last];
    time.value = String(record);
    panel.forEach((row, place) => {
      row.damage.textContent = data.robots[place].present ? "damage " + data.damage[place][record] : "";
      const state = inForce(data.states[place], record);
      row.state.textContent = state ? state[1] : "";
      const printed = inForce(data.printed[place], record);
      row.printed.textContent = printed ? "printed " + printed[2] + " (tick " + printed[1] + ")" : "";
    });
    const chart = $("damage");
    const now = Number(chart.dataset.left) + tick / Number(chart.dataset.lastTick) * Number(chart.dataset.width);
    $("damage-now").setAttribute("x1", now);
    $("damage-now").setAttribute("x2", now);
  }

  function go(to) {
    record = Math.max(0, Math.min(last, to));
    if (record === last) pause();
    draw();
  }
  function pause() {
    if (timer) clearInterval(timer);
    timer = null;
    play.textContent = "Play";
  }
  function toggle() {
    if (timer) return pause(), draw();
    if (record === last) record = 0;
    timer = setInterval(() => go(record + Number(speed.value)), data.frameMs);
    play.textContent = "Pause";
    draw();
  }
  const step = (by) => (pause(), go(record + by));
  const destruction = (forward) => {
    const found = forward ? data.destroyed.find((at) => at > record) : data.destroyed.filter((at) => at < record).pop();
    if (found !== undefined) step(found - record);
  };
  const faster = (by) => {
    speed.selectedIndex = Math.max(0, Math.min(speed.options.length - 1, speed.selectedIndex + by));
  };

  play.addEventListener("click", toggle);
  $("back").addEventListener("click", () => step(-1));
  $("on").addEventListener("click", () => step(1));
  time.addEventListener("input", () => (pause(), go(Number(time.value))));
  document.addEventListener("keydown", (event) => {
    const actions = {
      " ": toggle, ",": () => step(-1), ".": () => step(1), ArrowLeft: () => step(-1), ArrowRight: () => step(1),
      "+": () => faster(1), "=": () => faster(1), "-": () => faster(-1), n: () => destruction(true),
      p: () => destruction(false),
    };
    if (!actions[event.key] || event.target.tagName === "SELECT") return;
    event.preventDefault();
    actions[event.key]();
  });

  // The replay file, to save.
  const packed = atob(document.getElementById("replay-file").textContent);
  const bytes = Uint8Array.from(packed, (c) => c.charCodeAt(0));
  $("save").href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));

  draw();

  const check = /^#check=(\d+)((?:;-?[\d.]+,-?[\d.]+)*)$/.exec(location.hash);
  if (check) {
    const wanted = Number(check[1]);
    const found = data.ticks.findIndex((tick) => tick >= wanted);
    time.value = String(found < 0 ? last : found);
    time.dispatchEvent(new Event("input"));
    const points = check[2].split(";").slice(1).map((pair) => pair.split(",").map(Number));
    const pixels = points.map(([x, y]) => {
      const column = Math.min(canvas.width - 1, Math.floor(px(x * 10)));
      const row = Math.min(canvas.height - 1, Math.floor(py(y * 10)));
      return Array.from(ctx.getImageData(column, row, 1, 1).data);
    });
    const out = $("check");
    out.textContent = JSON.stringify({
      tick: data.ticks[record], shown: tickText.textContent, status: status.textContent, colours: data.colours,
      pixels, errors, saved: bytes.length,
    });
    out.hidden = false;
  }
})();
