// The league report's one script: opened as index.html#check (as the tests
// open it in a browser), it reads every robot's last point back from the
// chart as drawn, in the chart's own figures, into the page.
"use strict";
(function () {
  if (location.hash !== "#check") return;
  const chart = document.getElementById("ratings");
  const figure = (name) => Number(chart.dataset[name]);
  const low = figure("low"), high = figure("high"), top = figure("top");
  const height = figure("plotHeight"), left = figure("left"), width = figure("plotWidth");
  const value = (y) => high - (y - top) / height * (high - low);
  const last = {};
  for (const robot of chart.querySelectorAll("g.robot")) {
    const line = robot.querySelector("polyline").points;
    const band = robot.querySelector("polygon").points;
    const end = line.getItem(line.numberOfItems - 1);
    const count = line.numberOfItems;
    last[robot.dataset.robot] = {
      after: Math.round((end.x - left) / width * figure("games")),
      mu: value(end.y),
      sigma: (value(band.getItem(count - 1).y) - value(band.getItem(count).y)) / 6,
    };
  }
  const out = document.getElementById("check");
  out.textContent = JSON.stringify(last);
  out.hidden = false;
})();
