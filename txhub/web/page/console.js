"use strict";
// The console page: reads the API, listens to the event stream, and sends
// commands with its own request header (the cookie alone carries no command).
const pageHeaders = { "X-Txhub-Console": "1" };

function $(id) { return document.getElementById(id); }
function say(text) { $("message").textContent = text || ""; }

async function api(method, path, sent) {
  const init = { method, headers: { ...pageHeaders }, credentials: "same-origin" };
  if (sent !== undefined) { init.headers["Content-Type"] = "application/json"; init.body = JSON.stringify(sent); }
  const response = await fetch(path, init);
  const body = await response.json().catch(() => ({}));
  if (!response.ok) throw new Error(body.error || response.statusText);
  return body;
}

function cell(row, text) { const td = row.insertCell(); td.textContent = text; return td; }
function button(td, label, name, action) {
  const b = document.createElement("button");
  b.type = "button"; b.textContent = label; b.setAttribute("aria-label", label + " " + name);
  b.addEventListener("click", action); td.appendChild(b); return b;
}

function showQueue(queue) {
  const body = $("queue").tBodies[0];
  body.replaceChildren();
  for (const job of queue.jobs) {
    const row = body.insertRow();
    row.dataset.job = job.job;
    cell(row, String(job.job)); cell(row, job.site); cell(row, job.phone);
    button(row.insertCell(), "Remove", "job " + job.job, async () => {
      if (!window.confirm(job.removeQuestion)) return;
      try { await api("DELETE", "/api/queue/" + job.job); say(""); } catch (e) { say(e.message); }
    });
  }
  $("queue-empty").hidden = queue.jobs.length > 0;
}

// The hub's link to its fleet's broker, when it is a hub.
function showBroker(broker) {
  const line = $("broker");
  line.hidden = !broker;
  if (!broker) return;
  line.textContent = "Broker " + broker.broker + " (hub " + broker.hub + "): " +
    (broker.connected ? "connected" : broker.text);
  line.className = broker.connected ? "" : "away";
}

function showActive(active) {
  for (const dd of document.querySelectorAll("#active dd")) dd.textContent = active[dd.dataset.key] || "";
  // With links side by side, every job being sent, the oldest first.
  const links = active.links || [];
  const list = $("links");
  list.replaceChildren();
  for (const link of links) {
    const item = document.createElement("li");
    item.textContent = "Job " + link.job + ": " + link.file + ", " + link.percent + ", " + link.status;
    list.append(item);
  }
  list.hidden = links.length < 2;
}

async function loadFailed() {
  try {
    const failed = await api("GET", "/api/failed");
    const body = $("failed").tBodies[0];
    body.replaceChildren();
    for (const job of failed.jobs) {
      const row = body.insertRow();
      row.dataset.job = job.job;
      cell(row, "Job #" + job.job); cell(row, job.site); cell(row, job.driver); cell(row, job.timeStamp.trim());
      const actions = document.createElement("div");
      actions.className = "actions";
      row.insertCell().appendChild(actions);
      button(actions, "Resubmit", "job " + job.job, async () => {
        try { await api("POST", "/api/failed/" + job.job + "/resubmit"); say(""); } catch (e) { say(e.message); }
        loadFailed();
      });
      button(actions, "Details", "job " + job.job, () => showDetails(job.job));
      button(actions, "Delete", "job " + job.job, async () => {
        if (!window.confirm(failed.deleteQuestion)) return;
        try { await api("DELETE", "/api/failed/" + job.job); say(""); } catch (e) { say(e.message); }
        loadFailed();
      });
    }
    $("failed-empty").hidden = failed.jobs.length > 0;
  } catch (e) { say(e.message); }
}

async function showDetails(job) {
  try {
    const details = await api("GET", "/api/failed/" + job);
    const list = document.querySelector("#details dl");
    list.replaceChildren();
    for (const f of details.fields) {
      const dt = document.createElement("dt"); dt.textContent = f.label;
      const dd = document.createElement("dd"); dd.textContent = f.value;
      list.append(dt, dd);
    }
    $("details").hidden = false;
    $("details-close").focus();
  } catch (e) { say(e.message); }
}

async function loadLogs() {
  try {
    const logs = await api("GET", "/api/logs");
    const select = $("log-name");
    select.replaceChildren();
    const names = logs.logs.includes(logs.today) ? logs.logs : logs.logs.concat([logs.today]);
    for (const name of names) select.add(new Option(name, name, false, name === logs.today));
  } catch (e) { say(e.message); }
}

// The Options dialog: "Log Enabled" enables the limit and its days; Save
// writes what OK would.
function enableLimit() {
  const on = $("opt-enabled").checked;
  $("opt-limited").disabled = !on; $("opt-days").disabled = !on;
  $("opt-days-unit").classList.toggle("disabled", !on);
}

function showOptions(o) {
  $("opt-enabled").checked = o.logEnabled;
  $("opt-limited").checked = o.logLimited;
  $("opt-days").value = o.logLimited ? String(o.daysToTrack) : "";
  $("opt-clock24").checked = o.clock24;
  $("opt-parallel").value = String(o.parallelLinks);
  enableLimit();
}

async function loadOptions() {
  try { showOptions(await api("GET", "/api/options")); $("opt-state").textContent = ""; } catch (e) { say(e.message); }
}

async function saveOptions(event) {
  event.preventDefault();
  try {
    showOptions(await api("PUT", "/api/options", {
      logEnabled: $("opt-enabled").checked, logLimited: $("opt-limited").checked,
      daysToTrack: $("opt-days").value, clock24: $("opt-clock24").checked,
      // A count that is no whole number goes as typed, so the console names the fault.
      parallelLinks: /^\d+$/.test($("opt-parallel").value) ? Number($("opt-parallel").value) : $("opt-parallel").value,
    }));
    $("opt-state").textContent = "Saved."; say("");
  } catch (e) { $("opt-state").textContent = ""; say(e.message); }
}

async function showLog() {
  const name = $("log-name").value;
  try {
    const log = await api("GET", "/api/logs/" + encodeURIComponent(name));
    $("log").textContent = log.lines.join("\n");
  } catch (e) { $("log").textContent = ""; say(e.message); }
}

function listen() {
  const events = new EventSource("/api/events");
  let queued = null;
  events.addEventListener("state", (event) => {
    const state = JSON.parse(event.data);
    // A job that left the list was sent, removed or failed: the Error Log is read again.
    const now = state.queue.jobs.map((job) => job.job);
    if (queued && queued.some((job) => !now.includes(job))) loadFailed();
    queued = now;
    showQueue(state.queue);
    showActive(state.active);
    $("connection").textContent = state.active.sending ? "Sending" : "Connected";
    showBroker(state.broker);
    document.body.dataset.updates = String(Number(document.body.dataset.updates || 0) + 1);
  });
  events.addEventListener("error", () => { $("connection").textContent = "Reconnecting…"; });
}

document.addEventListener("DOMContentLoaded", () => {
  $("failed-reload").addEventListener("click", loadFailed);
  $("details-close").addEventListener("click", () => { $("details").hidden = true; });
  $("log-show").addEventListener("click", showLog);
  $("options").addEventListener("submit", saveOptions);
  $("opt-revert").addEventListener("click", loadOptions);
  $("opt-enabled").addEventListener("click", enableLimit);
  listen();
  loadFailed();
  loadLogs();
  loadOptions();
});
