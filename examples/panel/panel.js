// Sample panel: group 0 of controller 1 through the control panel server's tag language.
// Every poll asks for group 0, number 0 and text 0 and carries the writes made since the last
// one; the answer holds the values the server has read from the controller so far.
"use strict";

const kPollMs = 500;
const kPoints = 8;
const outputs = new Array(kPoints).fill(false);
let pending = [];

function cell(parent, cls, id, label) {
  const el = document.createElement(cls === "button" ? "button" : "div");
  if (cls !== "button") el.className = "cell " + cls;
  el.id = id;
  el.innerHTML = label + "<b>&ndash;</b>";
  parent.appendChild(el);
  return el;
}

// "\3C" and the like back into characters; the text ends with the controller's NUL.
function decodeText(s) {
  const out = s.replace(/\\([0-9A-Fa-f]{2})/g, (m, h) => String.fromCharCode(parseInt(h, 16)));
  return out.replace(/\0+$/, "");
}

// Characters that would end or open a tag, and the escape itself, as "\XX".
function codeText(s) {
  return s.replace(/[\x00-\x1F<>\\]/g,
                   c => "\\" + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, "0"));
}

function setOutput(k, on) {
  outputs[k] = on;
  const b = document.getElementById("out" + k);
  b.dataset.state = on ? "on" : "off";
  b.querySelector("b").textContent = on ? "wł." : "wył.";
  pending.push("<d" + k + "=" + (on ? "h" : "l") + ">");
}

function show(answer) {
  for (const m of answer.matchAll(/<([dant])(\d+)=([^>]*)>/g)) {
    const [, kind, no, value] = m;
    const n = Number(no);
    if (kind === "d" && n < kPoints) {
      const el = document.getElementById("in" + n);
      el.dataset.state = value === "h" ? "on" : "off";
      el.querySelector("b").textContent = value === "h" ? "wł." : "wył.";
    } else if (kind === "a" && n < kPoints) {
      document.getElementById("an" + n).querySelector("b").textContent = value;
    } else if (kind === "n" && n === 0) {
      document.getElementById("num0").textContent = value;
    } else if (kind === "t" && n === 0) {
      document.getElementById("txt0").textContent = decodeText(value);
    }
  }
}

function setStatus(state, text) {
  const s = document.getElementById("status");
  s.dataset.state = state;
  s.textContent = text;
}

async function poll() {
  const tags = ["<m0?>"].concat(pending, ["<n0?>", "<t0?>"]);
  pending = [];
  const query = tags.map(encodeURIComponent).join("&");
  try {
    const res = await fetch("/trivane.cgi?" + query, {cache: "no-store"});
    if (!res.ok) throw new Error(res.status);
    show(await res.text());
    setStatus("ok", "Połączono");
  } catch (e) {
    setStatus("error", "Brak odpowiedzi serwera");
  }
}

function build() {
  const inputs = document.getElementById("inputs");
  const analogs = document.getElementById("analogs");
  const outs = document.getElementById("outputs");
  for (let k = 0; k < kPoints; ++k) {
    cell(inputs, "lamp", "in" + k, "Wejście " + (k + 1));
    cell(analogs, "value", "an" + k, "Analog " + (k + 1));
    const b = cell(outs, "button", "out" + k, "Wyjście " + (k + 1));
    b.dataset.state = "off";
    b.querySelector("b").textContent = "wył.";
    b.addEventListener("click", () => setOutput(k, !outputs[k]));
  }
  document.getElementById("numWrite").addEventListener("click", () => {
    const v = parseInt(document.getElementById("numEdit").value, 10);
    if (!Number.isNaN(v)) pending.push("<n0=" + v + ">");
  });
  document.getElementById("txtWrite").addEventListener("click", () => {
    pending.push("<t0=" + codeText(document.getElementById("txtEdit").value) + ">");
  });
  // "?wyjscie=3" switches "Wyjście 3" (point 2) on at start: a link can open the panel in a
  // known state.
  const start = Number(new URLSearchParams(location.search).get("wyjscie"));
  if (Number.isInteger(start) && start >= 1 && start <= kPoints) setOutput(start - 1, true);
}

build();
poll();
setInterval(poll, kPollMs);
