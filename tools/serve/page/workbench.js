// The workbench page.  It asks the server's JSON API for everything it
// shows (/api/panel, /api/cycles, /api/cycles/NAME, /api/explain); the
// blocks are the library's own.  Texts from the panel are put in as text,
// never as markup.
"use strict";

const ROW_HEIGHT = 28;       // px, as --row in workbench.css
const OVERSCAN = 10;         // rows drawn beyond the visible ones
const TYPING_DELAY = 120;    // ms after the last key before converting
const POLL_INTERVAL = 3000;  // ms between looks for changed panel files

const state = {
  generation: 0,
  cycles: [],       // every cycle of /api/cycles
  matches: [],      // the cycles the search lets through
  selected: null,   // name of the cycle shown
  detail: null,     // its /api/cycles/NAME answer
  lineRequest: 0,   // number of the newest conversion request per box
  formRequest: 0,
};

const $ = (id) => document.getElementById(id);

// Creates an element with a class and a text.
function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined && text !== null) node.textContent = String(text);
  return node;
}

// The answer of one API request as JSON; a 4xx answer is thrown with its
// message.  Every answer tells the state of the panel's files, so a change
// is noticed on whatever request comes next.
async function api(path, body) {
  const options = body === undefined ? {} : {
    method: "POST",
    headers: {"Content-Type": "application/json"},
    body: JSON.stringify(body),
  };
  const response = await fetch(path, options);
  const answer = await response.json();
  if (!response.ok) throw new Error(answer.error ? answer.error.message : response.statusText);
  noticeGeneration(answer);
  return answer;
}

function showError(error) {
  $("error").textContent = error ? String(error.message || error) : "";
  $("error").hidden = !error;
}

// When the panel's files changed since the page last looked: a banner
// naming them, and the list and the cycle shown read anew.
function noticeGeneration(answer) {
  if (typeof answer.generation !== "number") return;
  const changed = state.generation !== 0 && answer.generation !== state.generation;
  state.generation = answer.generation;
  if (!changed) return;
  const files = (answer.changes || []).map((c) => `${c.file} (${c.change})`).join(", ");
  $("banner-text").textContent =
      `Panel files changed on disk: ${files || "unknown"}. Showing the new state.`;
  $("banner").hidden = false;
  loadPanel().catch(showError);
}

// ---- the cycle list ----

function severityOf(cycle) { return cycle.severity || (cycle.status === 0 ? "ok" : "error"); }

// True when every word of the search matches the cycle's name, one of its
// rule ids, its severity or its status name.
function matches(cycle, words) {
  const haystack = [cycle.name, severityOf(cycle), cycle.status_name || "",
                    String(cycle.status), ...(cycle.rules || [])].join(" ").toLowerCase();
  return words.every((word) => haystack.includes(word));
}

function applySearch() {
  const words = $("search").value.toLowerCase().split(/\s+/).filter(Boolean);
  state.matches = words.length ? state.cycles.filter((c) => matches(c, words)) : state.cycles;
  const total = state.cycles.length;
  $("match-count").textContent = words.length ? `${state.matches.length} of ${total} cycles`
                                              : `${total} cycles`;
  $("cycle-rows").style.height = `${state.matches.length * ROW_HEIGHT}px`;
  $("cycle-list").scrollTop = 0;
  drawRows();
}

// Draws only the rows in view (and a few around them): a panel of 10,000
// cycles keeps a few dozen elements.
function drawRows() {
  const list = $("cycle-list");
  const first = Math.max(0, Math.floor(list.scrollTop / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(state.matches.length,
                        Math.ceil((list.scrollTop + list.clientHeight) / ROW_HEIGHT) + OVERSCAN);
  const rows = $("cycle-rows");
  rows.replaceChildren();
  for (let i = first; i < last; ++i) {
    const cycle = state.matches[i];
    const row = element("div", "cycle-row");
    row.setAttribute("role", "option");
    row.dataset.name = cycle.name;
    row.style.top = `${i * ROW_HEIGHT}px`;
    if (cycle.name === state.selected) row.classList.add("selected");
    const dot = element("span", `dot ${severityOf(cycle)}`);
    dot.title = cycle.status_name || severityOf(cycle);
    row.append(dot, element("span", "name", cycle.name),
               element("span", "rules", (cycle.rules || []).join(" ")));
    row.addEventListener("click", () => selectCycle(cycle.name));
    rows.append(row);
  }
}

// ---- one cycle ----

function position(where) { return where ? String(where) : ""; }

function setBadge(node, severity, text) {
  node.className = `badge ${severity}`;
  node.textContent = text;
}

function fillTable(id, rows) {
  const body = $(id).tBodies[0];
  body.replaceChildren();
  for (const cells of rows) {
    const tr = document.createElement("tr");
    for (const cell of cells) {
      const td = document.createElement("td");
      if (cell instanceof Node) td.append(cell); else td.textContent = cell ?? "";
      tr.append(td);
    }
    body.append(tr);
  }
}

function fillFindings(list, findings) {
  list.replaceChildren();
  for (const finding of findings) {
    const item = element("li", finding.severity);
    item.append(element("span", "rule", finding.rule), " ",
                element("span", "where", position(finding.position)), " ",
                element("span", "message", finding.message));
    list.append(item);
  }
  if (!findings.length) list.append(element("li", "", "none"));
}

// The explanation's steps: each a title and the lines it establishes.
function fillSteps(list, steps) {
  list.replaceChildren();
  for (const step of steps || []) {
    const item = element("li");
    item.append(element("strong", "", step.step));
    const lines = element("ul");
    for (const line of step.lines) lines.append(element("li", "", line));
    item.append(lines);
    list.append(item);
  }
}

async function selectCycle(name) {
  state.selected = name;
  drawRows();
  try {
    const answer = await api(`/api/cycles/${encodeURIComponent(name)}`);
    showCycle(answer.cycle);
    showError(null);
  } catch (error) {
    showError(error);
  }
}

function showCycle(cycle) {
  const keep = state.detail && state.detail.name === cycle.name ? formValues() : [];
  state.detail = cycle;
  $("cycle-empty").hidden = true;
  $("cycle-detail").hidden = false;
  $("cycle-name").textContent = cycle.name;
  setBadge($("cycle-status"), severityOf(cycle), `${cycle.status} ${cycle.status_name}`);
  $("cycle-title").textContent = cycle.title
      ? `mask ${cycle.title.text}  (${position(cycle.title.position)})`
      : `no mask found${cycle.mask_file ? " in " + cycle.mask_file : ""}`;
  $("cycle-fix").textContent = cycle.fix || "";
  fillTable("keys", cycle.keys.map(
      (k) => [k.key, k.value ?? "(not set)", element("span", "where", position(k.position))]));
  fillTable("parameters", cycle.parameters.map((p, i) => {
    const input = element("input", "value-input");
    input.dataset.index = i;
    input.setAttribute("aria-label", p.name);
    input.placeholder = p.initialiser || "";
    input.value = keep[i] || "";
    input.addEventListener("input", scheduleFormConversion);
    return [i + 1, p.name, input, p.version || "", p.initialiser || "",
            element("span", "where", position(p.position))];
  }));
  $("template").textContent = cycle.template ? cycle.template.text : "none";
  $("template-where").textContent = cycle.template ? position(cycle.template.position) : "";
  fillFindings($("cycle-findings"), cycle.findings);
  convertForm();
}

function formValues() {
  return [...document.querySelectorAll("#parameters input")].map((input) => input.value);
}

// NAME(v1,v2,...) from the form; empty values at the end are left out, as
// a panel leaves them out.
function formLine() {
  const values = formValues();
  while (values.length && values[values.length - 1] === "") values.pop();
  return `${state.detail.name}(${values.join(",")})`;
}

let formTimer = 0;
function scheduleFormConversion() {
  clearTimeout(formTimer);
  formTimer = setTimeout(convertForm, TYPING_DELAY);
}

// Shows the library's conversion of line in the given elements; a slower
// answer to an older request is dropped.
async function showConversion(line, counter, parts) {
  const number = ++state[counter];
  try {
    const answer = await api("/api/explain", {line});
    if (number !== state[counter]) return;
    const ok = answer.status === 0;
    setBadge(parts.status, ok ? "ok" : "error", `${answer.status} ${answer.status_name}`);
    parts.fix.textContent = ok ? "" : answer.fix || answer.meaning || "";
    parts.block.textContent = ok ? answer.block : "";
    fillSteps(parts.steps, answer.steps);
    parts.status.dataset.line = line;
    showError(null);
  } catch (error) {
    if (number !== state[counter]) return;
    setBadge(parts.status, "error", "refused");
    parts.status.dataset.line = line;
    parts.fix.textContent = error.message;
    parts.block.textContent = "";
    fillSteps(parts.steps, []);
  }
}

function convertForm() {
  const line = formLine();
  $("call-line").textContent = line;
  showConversion(line, "formRequest",
                 {status: $("block-status"), fix: $("block-fix"), block: $("block"),
                  steps: $("explain-steps")});
}

let lineTimer = 0;
function scheduleLineConversion() {
  clearTimeout(lineTimer);
  lineTimer = setTimeout(() => {
    const line = $("line-input").value;
    if (!line.trim()) return;
    showConversion(line, "lineRequest",
                   {status: $("line-status"), fix: $("line-fix"), block: $("line-block"),
                    steps: $("line-steps")});
  }, TYPING_DELAY);
}

// ---- the panel ----

// "1 cycle", "2 cycles".
function count(number, noun) { return `${number} ${noun}${number === 1 ? "" : "s"}`; }

async function loadPanel() {
  const [panel, list] = await Promise.all([api("/api/panel"), api("/api/cycles")]);
  $("panel-path").textContent = panel.panel;
  $("counts").textContent = `${count(panel.cycle_count, "cycle")}, ${panel.failures} failing; ` +
                            `${count(panel.errors, "error")}, ${count(panel.warnings, "warning")}`;
  $("panel-path").title = `data root: ${panel.data_root}`;
  state.cycles = list.cycles;
  applySearch();
  if (state.selected) await selectCycle(state.selected);
  if ($("line-input").value.trim()) scheduleLineConversion();
}

function start() {
  $("search").addEventListener("input", applySearch);
  $("cycle-list").addEventListener("scroll", () => requestAnimationFrame(drawRows));
  window.addEventListener("resize", drawRows);
  $("line-input").addEventListener("input", scheduleLineConversion);
  $("banner-close").addEventListener("click", () => { $("banner").hidden = true; });
  setInterval(() => {
    if (document.visibilityState === "visible") api("/api/panel").catch(showError);
  }, POLL_INTERVAL);
  loadPanel().catch(showError);
}

start();
