// The workbench page.  It asks the server's JSON API for everything it
// shows (/api/panel, /api/cycles, /api/findings, /api/cycles/NAME,
// /api/files/ID, /api/call, /api/explain); the blocks, the calls and every
// verdict on a value are the server's, made with the library's own rules.
// Texts from the panel are put in as text, never as markup.
"use strict";

const ROW_HEIGHT = 28;        // px, as --row in workbench.css
const OVERSCAN = 10;          // rows drawn beyond the visible ones
const TYPING_DELAY = 120;     // ms after the last key before converting
const POLL_INTERVAL = 3000;   // ms between looks for changed panel files
const CHANGES_SHOWN = 50;     // cycle changes listed in the banner at most
const FINDINGS_SHOWN = 500;   // findings listed before "Show all"

const state = {
  instance: "",     // the server run the page last heard from
  generation: 0,    // and the state of the panel's files it told
  offline: false,   // the server did not answer the last request
  cycles: [],       // every cycle of /api/cycles
  matches: [],      // the cycles the search lets through
  active: 0,        // index into matches of the list's focused option
  selected: null,   // name of the cycle shown
  detail: null,     // its /api/cycles/NAME answer
  files: new Map(), // file id -> path, from /api/panel
  lineRequest: 0,   // number of the newest conversion request per box
  formRequest: 0,
  reloading: null,  // the reload under way
};

const $ = (id) => document.getElementById(id);

// Creates an element with a class and a text.
function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined && text !== null) node.textContent = String(text);
  return node;
}

// "1 cycle", "2 cycles".
function count(number, noun) { return `${number} ${noun}${number === 1 ? "" : "s"}`; }

// ---- talking to the server ----

// The server did not answer at all (stopped, or the network is gone).
class Offline extends Error {}
// The server answered with a 4xx status.
class Refused extends Error {
  constructor(message, status) { super(message); this.status = status; }
}

// The answer of one API request as JSON.  Every answer tells the server's
// run and the state of the panel's files, so a restart or a change is
// noticed on whatever request comes next.
async function api(path, body) {
  const options = body === undefined ? {} : {
    method: "POST",
    headers: {"Content-Type": "application/json"},
    body: JSON.stringify(body),
  };
  let response;
  try {
    response = await fetch(path, options);
  } catch (error) {
    setOffline(true);
    throw new Offline("the workbench server is not answering");
  }
  let answer;
  try {
    answer = await response.json();
  } catch (error) {
    throw new Error(`the server's answer to ${path} is no JSON (HTTP ${response.status})`);
  }
  setOffline(false);
  if (!response.ok) {
    throw new Refused(answer.error ? answer.error.message : response.statusText, response.status);
  }
  noticeState(answer);
  return answer;
}

// Shows or hides the message that the server is not answering; when it
// answers again, the page reads everything anew.
function setOffline(offline) {
  if (offline === state.offline) return;
  state.offline = offline;
  $("offline").hidden = !offline;
  $("offline").textContent = offline
      ? `The workbench server at ${location.host} is not answering: it may have been stopped. ` +
        "The page shows what it read last and tries again every 3 seconds; start torvix serve " +
        "again to go on."
      : "";
  if (!offline) reload();
}

function showError(error) {
  if (error instanceof Offline) return;  // told by the offline message
  $("offline").hidden = false;
  $("offline").textContent = `Error: ${error.message || error}`;
}

// Reads the panel anew, once at a time.
function reload() {
  if (!state.reloading) {
    state.reloading = loadPanel().catch(showError).finally(() => { state.reloading = null; });
  }
  return state.reloading;
}

// A restart of the server or a change of the panel's files since the page
// last looked: a banner that says so (with what changed, per cycle), and
// everything read anew.
function noticeState(answer) {
  if (typeof answer.generation !== "number") return;
  const restarted = state.instance !== "" && answer.instance !== state.instance;
  const changed = !restarted && state.generation !== 0 && answer.generation !== state.generation;
  state.instance = answer.instance;
  state.generation = answer.generation;
  if (restarted) {
    showBanner("The workbench server was restarted: the page reads the panel anew and shows " +
               "it as the server reads it now.", []);
    reload();
  } else if (changed) {
    const files = (answer.changes || []).map((c) => `${c.file} (${c.change})`).join(", ");
    showBanner(`Panel files changed on disk: ${files}. Showing the new state.`,
               answer.cycle_changes || []);
    reload();
  }
}

// The status of a cycle's state in a change: "789" or "0".
function stateText(side) { return side ? String(side.status) : "none"; }

function showBanner(text, cycleChanges) {
  $("banner-text").textContent = cycleChanges.length
      ? `${text} ${count(cycleChanges.length, "cycle")} changed:`
      : text;
  const list = $("banner-cycles");
  list.replaceChildren();
  for (const change of cycleChanges.slice(0, CHANGES_SHOWN)) {
    const item = element("li");
    const name = element("button", "link", change.cycle);
    name.type = "button";
    name.setAttribute("aria-label", `Open cycle ${change.cycle}`);
    name.addEventListener("click", () => openCycle(change.cycle));
    const words = change.change === "changed"
        ? `: ${stateText(change.before)} -> ${stateText(change.after)}`
        : ` ${change.change} (${stateText(change.before)} -> ${stateText(change.after)})`;
    item.append(name, words);
    const sides = element("details");
    sides.append(element("summary", "", "old and new block"));
    const grid = element("div", "sides");
    for (const [label, side] of [["before", change.before], ["after", change.after]]) {
      const column = element("div");
      column.append(element("strong", "", label),
                    element("pre", "", side && side.block ? side.block : "(no block)"));
      grid.append(column);
    }
    sides.append(grid);
    item.append(sides);
    list.append(item);
  }
  if (cycleChanges.length > CHANGES_SHOWN) {
    list.append(element("li", "", `and ${cycleChanges.length - CHANGES_SHOWN} more`));
  }
  $("banner").hidden = false;
}

// ---- the address: the cycle, its values, the search and the line ----

function updateAddress() {
  const params = new URLSearchParams();
  const search = $("search").value;
  if (search) params.set("q", search);
  if (state.selected) params.set("cycle", state.selected);
  if (state.detail && state.detail.name === state.selected) {
    const values = formValues();
    while (values.length && values[values.length - 1] === "") values.pop();
    for (const value of values) params.append("v", value);
  }
  const line = $("line-input").value;
  if (line) params.set("line", line);
  const query = params.toString();
  history.replaceState(null, "", query ? `?${query}` : location.pathname);
}

// ---- the cycle list ----

function severityOf(cycle) { return cycle.severity || (cycle.status === 0 ? "ok" : "error"); }

// The mark and the words of a state.
const STATES = {
  ok: {mark: "\u2713", words: "converts"},
  warning: {mark: "\u25B2", words: "has warnings"},
  error: {mark: "\u2715", words: "fails or has errors"},
};

// True when every word of the search is part of the cycle's name, its
// mask's title or name, one of its rule ids, its severity or its status.
function matches(cycle, words) {
  const haystack = [cycle.name, cycle.title || "", cycle.mask || "", severityOf(cycle),
                    cycle.status_name || "", String(cycle.status), ...(cycle.rules || [])]
                       .join(" ").toLowerCase();
  return words.every((word) => haystack.includes(word));
}

// Filters the list; keepPlace keeps its scroll position (a reload), else
// it goes to the top (a new search).
function applySearch(keepPlace) {
  const words = $("search").value.toLowerCase().split(/\s+/).filter(Boolean);
  state.matches = words.length ? state.cycles.filter((c) => matches(c, words)) : state.cycles;
  const total = state.cycles.length;
  $("match-count").textContent = words.length ? `${state.matches.length} of ${total} cycles`
                                              : `${total} cycles`;
  $("cycle-rows").style.height = `${state.matches.length * ROW_HEIGHT}px`;
  const selected = state.matches.findIndex((c) => c.name === state.selected);
  if (!keepPlace) {
    $("cycle-list").scrollTop = 0;
    state.active = selected >= 0 ? selected : 0;
  }
  state.active = Math.min(state.active, Math.max(0, state.matches.length - 1));
  drawRows();
}

// Draws only the rows in view (and a few around them): a panel of 10,000
// cycles keeps a few dozen elements.  The focused option is always drawn.
function drawRows() {
  const list = $("cycle-list");
  const first = Math.max(0, Math.floor(list.scrollTop / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(state.matches.length,
                        Math.ceil((list.scrollTop + list.clientHeight) / ROW_HEIGHT) + OVERSCAN);
  const rows = $("cycle-rows");
  rows.replaceChildren();
  const indices = [];
  for (let i = first; i < last; ++i) indices.push(i);
  if (state.matches.length && (state.active < first || state.active >= last)) {
    indices.push(state.active);
  }
  for (const i of indices) {
    const cycle = state.matches[i];
    const severity = severityOf(cycle);
    const row = element("div", "cycle-row");
    row.id = `cycle-option-${i}`;
    row.setAttribute("role", "option");
    row.setAttribute("aria-setsize", state.matches.length);
    row.setAttribute("aria-posinset", i + 1);
    const selected = cycle.name === state.selected;
    row.setAttribute("aria-selected", selected ? "true" : "false");
    const rules = (cycle.rules || []).join(" ");
    row.setAttribute("aria-label", `${cycle.name}: ${STATES[severity].words}` +
                                   (rules ? `, ${rules}` : ""));
    row.dataset.name = cycle.name;
    row.dataset.severity = severity;
    row.style.top = `${i * ROW_HEIGHT}px`;
    if (selected) row.classList.add("selected");
    if (i === state.active) row.classList.add("active");
    const mark = element("span", `mark ${severity}`, STATES[severity].mark);
    mark.setAttribute("aria-hidden", "true");
    row.title = `${cycle.name}: ${cycle.status} ${cycle.status_name || ""}, ${STATES[severity].words}`;
    row.append(mark, element("span", "name", cycle.name), element("span", "rules", rules));
    row.addEventListener("click", () => {
      state.active = i;
      openCycle(cycle.name);
    });
    rows.append(row);
  }
  if (state.matches.length) {
    list.setAttribute("aria-activedescendant", `cycle-option-${state.active}`);
  } else {
    list.removeAttribute("aria-activedescendant");
  }
}

// Moves the list's focus to option index (kept in range and in view).
function moveActive(index) {
  if (!state.matches.length) return;
  state.active = Math.max(0, Math.min(state.matches.length - 1, index));
  const list = $("cycle-list");
  const top = state.active * ROW_HEIGHT;
  if (top < list.scrollTop) list.scrollTop = top;
  if (top + ROW_HEIGHT > list.scrollTop + list.clientHeight) {
    list.scrollTop = top + ROW_HEIGHT - list.clientHeight;
  }
  drawRows();
}

function onListKey(event) {
  const page = Math.max(1, Math.floor($("cycle-list").clientHeight / ROW_HEIGHT) - 1);
  const moves = {ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page};
  if (event.key in moves) {
    moveActive(state.active + moves[event.key]);
  } else if (event.key === "Home") {
    moveActive(0);
  } else if (event.key === "End") {
    moveActive(state.matches.length - 1);
  } else if (event.key === "Enter" || event.key === " ") {
    if (state.matches.length) openCycle(state.matches[state.active].name);
  } else {
    return;
  }
  event.preventDefault();
}

function onSearchKey(event) {
  if (event.key === "Enter" && state.matches.length) {
    event.preventDefault();
    openCycle(state.matches[state.active].name);
  } else if (event.key === "ArrowDown" && state.matches.length) {
    event.preventDefault();
    $("cycle-list").focus();
    moveActive(state.active);
  }
}

// ---- positions and the source view ----

// A position the page can open in the source view (a button), or its text
// alone when the server gave it no file id.
// cycle: the cycle whose used lines the source view marks (default: the
// cycle shown).
function where(position, source, cycle) {
  if (!position) return element("span", "hint", "");
  if (!source) return element("span", "where", position);
  const button = element("button", "where", position);
  button.type = "button";
  button.setAttribute("aria-label", `Open ${position} in the source view`);
  button.addEventListener("click", () => openSource(source.file, source.line, cycle));
  return button;
}

// Opens file id at line (read-only), with the lines the library used for
// the cycle shown marked (only when cycle, if given, is that one).
async function openSource(id, line, cycle) {
  let answer;
  try {
    answer = await api(`/api/files/${encodeURIComponent(id)}`);
  } catch (error) {
    showError(error);
    return;
  }
  const file = answer.file;
  $("source-title").textContent = file.path;
  const used = new Map();
  const shown = state.detail;
  const same = (name) => typeof name === "string" &&
      [shown.name, shown.lookup_name].some((n) => n && n.toUpperCase() === name.toUpperCase());
  if (shown && (cycle === undefined || same(cycle))) {
    for (const entry of state.detail.used || []) {
      if (entry.file === id) used.set(entry.line, entry.what);
    }
  }
  $("source-note").textContent = file.reason
      ? `cannot be read: ${file.reason}`
      : `read-only; ${used.size ? `marked: the ${count(used.size, "line")} the library used for ` +
                                   state.detail.name : "no line marked"}` +
        (file.cut ? "; only the beginning of the file is shown" : "");
  const list = $("source-lines");
  list.replaceChildren();
  let target = null;
  file.lines.forEach((text, index) => {
    const item = element("li", "", text === "" ? "\u200b" : text);
    const number = index + 1;
    if (used.has(number)) {
      item.classList.add("used");
      item.dataset.what = used.get(number);
    }
    if (number === line) {
      item.classList.add("target");
      target = item;
    }
    list.append(item);
  });
  const dialog = $("source-view");
  if (!dialog.open) dialog.showModal();
  list.focus();
  if (target) target.scrollIntoView({block: "center"});
}

// ---- one cycle ----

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

// One finding: rule, severity, position, message, and (withCycle) a link
// to its cycle or "panel".
function findingItem(finding, withCycle) {
  const item = element("li", finding.severity);
  item.append(element("span", "rule", finding.rule), ` ${finding.severity} `);
  if (withCycle) {
    if (finding.cycle) {
      const cycle = element("button", "link", finding.cycle);
      cycle.type = "button";
      cycle.setAttribute("aria-label", `Open cycle ${finding.cycle}`);
      cycle.addEventListener("click", () => openCycle(finding.cycle));
      item.append(cycle, " ");
    } else {
      item.append(element("em", "", "panel"), " ");
    }
  }
  item.append(where(finding.position, finding.source), " ",
              element("span", "message", finding.message));
  return item;
}

function fillFindings(list, findings, withCycle) {
  list.replaceChildren();
  for (const finding of findings) list.append(findingItem(finding, withCycle));
  if (!findings.length) list.append(element("li", "", "none"));
}

// Every finding of the panel, errors first (each group in check's order);
// a long list shows its first FINDINGS_SHOWN until asked for the rest, so
// that a panel with thousands of findings loads as quickly as any.
function showAllFindings(findings, all) {
  const errors = findings.filter((f) => f.severity === "error");
  const others = findings.filter((f) => f.severity !== "error");
  const sorted = [...errors, ...others];
  const list = $("all-findings");
  fillFindings(list, all ? sorted : sorted.slice(0, FINDINGS_SHOWN), true);
  if (!all && sorted.length > FINDINGS_SHOWN) {
    const more = element("button", "link", `Show all ${sorted.length} findings`);
    more.type = "button";
    more.addEventListener("click", () => showAllFindings(findings, true));
    const item = element("li");
    item.append(more);
    list.append(item);
  }
}

// The findings list in place of a cycle.
function showFindingsView() {
  state.selected = null;
  state.detail = null;
  $("cycle-detail").hidden = true;
  $("cycle-missing").hidden = true;
  $("findings-view").hidden = false;
  drawRows();
  updateAddress();
}

// Opens a cycle from anywhere on the page: the list follows.
function openCycle(name) {
  const index = state.matches.findIndex((c) => c.name === name);
  if (index >= 0) moveActive(index);
  selectCycle(name);
}

// The explanation's steps: each a title and the lines it establishes; a
// line that names a position gets it as a link to the source view (with
// the used lines marked when the steps are of the cycle shown).
function fillSteps(list, steps, cycle) {
  list.replaceChildren();
  for (const step of steps || []) {
    const item = element("li");
    item.append(element("strong", "", step.step));
    const places = new Map((step.places || []).map((p) => [p.line, p]));
    const lines = element("ul");
    step.lines.forEach((line, index) => {
      const entry = element("li", "", line);
      const place = places.get(index);
      if (place && place.source) {
        entry.append(" ", where(place.position, place.source, cycle));
      }
      lines.append(entry);
    });
    item.append(lines);
    list.append(item);
  }
}

// Shows cycle name (values: the form's values to start with).
async function selectCycle(name, values) {
  state.selected = name;
  drawRows();
  updateAddress();
  try {
    const answer = await api(`/api/cycles/${encodeURIComponent(name)}`);
    if (state.selected !== name) return;
    showCycle(answer.cycle, values);
  } catch (error) {
    if (state.selected !== name) return;
    if (error instanceof Refused && error.status === 404) {
      showMissing(`${name} is no longer in the panel: its description was removed or ` +
                  "renamed on disk.");
    } else if (error instanceof Offline) {
      showMissing(`${name} cannot be shown: the workbench server is not answering.`);
    } else {
      showMissing(`${name} cannot be shown: ${error.message}`);
    }
  }
}

// A message in place of the cycle (which is not shown, nor editable).
function showMissing(text) {
  state.detail = null;
  $("cycle-detail").hidden = true;
  $("findings-view").hidden = true;
  $("cycle-missing").textContent = text;
  $("cycle-missing").hidden = false;
}

function showCycle(cycle, values) {
  const keep = values || (state.detail && state.detail.name === cycle.name ? formValues() : []);
  state.detail = cycle;
  $("findings-view").hidden = true;
  $("cycle-missing").hidden = true;
  $("cycle-detail").hidden = false;
  $("cycle-name").textContent = cycle.name;
  setBadge($("cycle-status"), severityOf(cycle), `${cycle.status} ${cycle.status_name}`);
  const title = $("cycle-title");
  title.replaceChildren();
  if (cycle.title) {
    title.append(`mask ${cycle.title.text} `, where(cycle.title.position, cycle.title_source));
  } else {
    title.append(`no mask found${cycle.mask_file ? " in " + cycle.mask_file : ""}`);
  }
  $("cycle-fix").textContent = cycle.fix || "";
  fillTable("keys", cycle.keys.map(
      (k) => [k.key, k.value ?? "(not set)", where(k.position, k.source)]));
  const group = $("parameters");
  group.replaceChildren();
  cycle.parameters.forEach((p, i) => group.append(parameterRow(p, i, keep[i] || "")));
  if (!cycle.parameters.length) group.append(element("p", "hint", "The mask declares no parameter."));
  const template = $("template-where");
  template.replaceChildren();
  $("template").textContent = cycle.template ? cycle.template.text : "none";
  if (cycle.template) template.append(where(cycle.template.position, cycle.template_source));
  fillFindings($("cycle-findings"), cycle.findings, false);
  convertForm();
}

// One field of the form: its label is the parameter's name and the help
// text of its declaration; type, default and where it is declared below.
function parameterRow(parameter, index, value) {
  const row = element("div", "parameter");
  const id = `parameter-${index}`;
  const label = element("label");
  label.htmlFor = id;
  label.append(element("span", "name", parameter.name), " ",
               parameter.help || "(no help text in the declaration)");
  const input = element("input", "value-input");
  input.id = id;
  input.type = "text";
  input.autocomplete = "off";
  input.spellcheck = false;
  input.dataset.index = index;
  input.value = value;
  input.setAttribute("aria-describedby", `${id}-details`);
  input.addEventListener("input", scheduleFormConversion);
  const details = element("div", "details hint");
  details.id = `${id}-details`;
  const facts = [];
  if (parameter.type) facts.push(`type ${parameter.type}`);
  if (parameter.default) facts.push(`default ${parameter.default}`);
  if (parameter.version) facts.push(`version ${parameter.version}`);
  if (!parameter.counted) facts.push("not counted for this Version");
  details.append(facts.length ? `${facts.join(", ")} ` : "",
                 where(parameter.position, parameter.source),
                 element("span", "problem-slot"));
  row.append(element("span", "number", index + 1), label, input, details);
  return row;
}

function formValues() {
  return [...document.querySelectorAll("#parameters input")].map((input) => input.value);
}

let formTimer = 0;
function scheduleFormConversion() {
  clearTimeout(formTimer);
  formTimer = setTimeout(convertForm, TYPING_DELAY);
}

// The parts of the page that show one conversion.
const FORM = {status: "block-status", warnings: "block-warnings", fix: "block-fix",
              block: "block", steps: "explain-steps"};
const LINE = {status: "line-status", warnings: "line-warnings", fix: "line-fix",
              block: "line-block", steps: "line-steps"};

function clearResult(parts) {
  $(parts.status).className = "badge";
  $(parts.status).textContent = "";
  $(parts.warnings).replaceChildren();
  $(parts.fix).textContent = "";
  $(parts.block).textContent = "";
  fillSteps($(parts.steps), []);
}

// The library's conversion as the server answered it: status, the
// warnings (what the block drops) beside it, fix, block and steps.
function showResult(parts, answer) {
  const ok = answer.status === 0;
  const warnings = answer.warnings || [];
  const severity = !ok ? "error" : warnings.length ? "warning" : "ok";
  setBadge($(parts.status), severity, `${answer.status} ${answer.status_name}` +
           (warnings.length ? `, ${count(warnings.length, "warning")}` : ""));
  const list = $(parts.warnings);
  list.replaceChildren();
  for (const warning of warnings) list.append(element("li", "", warning));
  $(parts.fix).textContent = ok ? "" : answer.fix || answer.meaning || "";
  $(parts.block).textContent = ok ? answer.block : "";
  fillSteps($(parts.steps), answer.steps, answer.cycle || null);
}

// A request that got no conversion: the server is not answering, or it
// refused the request (which says nothing about the line).
function showFailure(parts, error) {
  clearResult(parts);
  if (error instanceof Offline) {
    setBadge($(parts.status), "offline", "not converted: the server is not answering");
  } else {
    setBadge($(parts.status), "error", "request refused");
    $(parts.fix).textContent = error.message;
  }
}

// Marks each field whose value would not stay one value of the call, as
// the server tells it.
function markFields(fields) {
  document.querySelectorAll("#parameters input").forEach((input, i) => {
    const field = fields[i] || {};
    const slot = input.parentNode.querySelector(".problem-slot");
    slot.replaceChildren();
    if (field.problem) {
      input.setAttribute("aria-invalid", "true");
      slot.append(" ", element("span", "problem", field.problem));
    } else {
      input.removeAttribute("aria-invalid");
      if (field.read !== null && field.read !== undefined && field.read !== input.value) {
        slot.append(` the library reads ${field.read}`);
      }
    }
  });
}

// Sends the form's values to the server, which checks each and converts
// the call only when every value stays one value; a slower answer to an
// older request is dropped.
async function convertForm() {
  if (!state.detail) return;
  const number = ++state.formRequest;
  const status = $(FORM.status);
  updateAddress();
  try {
    const answer = await api("/api/call", {cycle: state.detail.name, values: formValues()});
    if (number !== state.formRequest) return;
    markFields(answer.fields);
    $("call-line").textContent = answer.line;
    if (answer.sent) {
      showResult(FORM, answer);
    } else {
      clearResult(FORM);
      const marked = answer.fields.map((f, i) => (f.problem ? i + 1 : 0)).filter(Boolean);
      setBadge(status, "error", "not converted");
      $(FORM.fix).textContent = marked.length
          ? `The ${marked.length === 1 ? "field" : "fields"} ${marked.join(", ")} would not ` +
            "stay one value of the call (see the marks): the call is not sent to the library."
          : answer.problem || "the call is not sent to the library";
    }
    status.dataset.line = answer.line;
  } catch (error) {
    if (number !== state.formRequest) return;
    showFailure(FORM, error);
    status.dataset.line = "";
  }
  status.dataset.done = String(number);
}

// Shows the library's conversion of any line in the line box.
async function convertLine(line) {
  const number = ++state.lineRequest;
  const status = $(LINE.status);
  try {
    const answer = await api("/api/explain", {line});
    if (number !== state.lineRequest) return;
    showResult(LINE, answer);
  } catch (error) {
    if (number !== state.lineRequest) return;
    showFailure(LINE, error);
  }
  status.dataset.line = line;
}

let lineTimer = 0;
function scheduleLineConversion() {
  clearTimeout(lineTimer);
  updateAddress();
  const line = $("line-input").value;
  if (!line.trim()) {
    ++state.lineRequest;  // an answer still on its way is dropped
    clearResult(LINE);
    $(LINE.status).dataset.line = line;
    return;
  }
  lineTimer = setTimeout(() => convertLine(line), TYPING_DELAY);
}

// ---- copying ----

async function copyText(text, what) {
  let copied = false;
  try {
    await navigator.clipboard.writeText(text);
    copied = true;
  } catch (error) {
    const area = element("textarea");
    area.value = text;
    area.setAttribute("readonly", "");
    area.style.position = "fixed";
    area.style.opacity = "0";
    document.body.append(area);
    area.select();
    copied = document.execCommand("copy");
    area.remove();
  }
  $("copy-done").textContent = copied ? `${what} copied` : `${what} could not be copied`;
}

// ---- the panel ----

async function loadPanel() {
  const [panel, list, findings] =
      await Promise.all([api("/api/panel"), api("/api/cycles"), api("/api/findings")]);
  $("panel-path").textContent = panel.panel;
  $("panel-path").title = `panel folder; data root: ${panel.data_root}`;
  $("counts").textContent = `${count(panel.cycle_count, "cycle")}, ${panel.failures} failing; ` +
                            `${count(panel.errors, "error")}, ${count(panel.warnings, "warning")}`;
  state.files = new Map((panel.files || []).map((f) => [f.id, f.path]));
  state.cycles = list.cycles;
  applySearch(true);
  showAllFindings(findings.findings);
  if (state.selected) await selectCycle(state.selected);
  if ($("line-input").value.trim()) scheduleLineConversion();
}

function start() {
  // Step 1: the case the address holds (a reload or a link).
  const params = new URLSearchParams(location.search);
  $("search").value = params.get("q") || "";
  $("line-input").value = params.get("line") || "";
  const cycle = params.get("cycle");
  const values = params.getAll("v");
  // Step 2: the page's controls.
  $("search").addEventListener("input", () => { applySearch(false); updateAddress(); });
  $("search").addEventListener("keydown", onSearchKey);
  $("cycle-list").addEventListener("keydown", onListKey);
  $("cycle-list").addEventListener("scroll", () => requestAnimationFrame(drawRows));
  window.addEventListener("resize", drawRows);
  $("line-input").addEventListener("input", scheduleLineConversion);
  $("banner-close").addEventListener("click", () => { $("banner").hidden = true; });
  $("counts").addEventListener("click", showFindingsView);
  $("show-findings").addEventListener("click", showFindingsView);
  $("source-close").addEventListener("click", () => $("source-view").close());
  $("copy-call").addEventListener("click", () => copyText($("call-line").textContent, "call line"));
  $("copy-block").addEventListener("click", () => copyText($("block").textContent, "block"));
  setInterval(() => {
    if (document.visibilityState === "visible") api("/api/panel").catch(() => {});
  }, POLL_INTERVAL);
  // Step 3: the panel, then the cycle of the address with its values.
  state.reloading = loadPanel()
      .then(() => (cycle ? selectCycle(cycle, values) : undefined))
      .catch(showError)
      .finally(() => { state.reloading = null; });
}

start();
