// The batch as a job of steps, and the worker that runs it. The page starts a worker from its
// own script (the same text runs there, where this part takes the messages and the page's part
// stands aside), so that neither a large batch nor the count of distinct headlines, which may
// walk for seconds, holds the page still; where a browser refuses the worker, the page runs the
// same steps itself between painted frames.

// The engine's module as bytes, from the base64 the page holds (see inline.py). Given them, the
// loader compiles them as they are and fetches nothing.
function quilloraWasmBytes() {
  const text = atob(quilloraWasm.slice(quilloraWasm.indexOf(",") + 1));
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// One click's batch as a sequence of messages: { type: "start", count, fits, gaveUp, message,
// lengths (when nothing fits) }, then { type: "piece", text, made, distinct } for each piece
// (`distinct`: the distinct headlines so far), then { type: "done", made, distinct, capped },
// then, when `request.survey`, { type: "survey", survey } (see the engine's batch().survey()).
function* quilloraBatchJob(engine, request, piece = 5000) {
  const batch = engine.batch(request);
  try {
    const start = { type: "start", count: batch.count, fits: batch.fits, gaveUp: batch.gaveUp,
      message: batch.message };
    if (!batch.fits) start.lengths = batch.lengths();
    yield start;
    if (!batch.fits) return;
    const seen = new Set();
    let made = 0;
    for (let text = batch.next(piece); text !== ""; text = batch.next(piece)) {
      const lines = text.slice(0, -1).split("\n");
      made += lines.length;
      for (const line of lines) seen.add(line);
      yield { type: "piece", text, made, distinct: seen.size };
    }
    yield { type: "done", made, distinct: seen.size, capped: batch.capped() };
    seen.clear();
    if (request.survey) yield { type: "survey", survey: batch.survey() };
  } finally {
    batch.free();
  }
}

// The page's side: runs batch jobs in a worker started from `script`, the page's own script, as
// a blob: address (the only place the page's Content-Security-Policy lets a worker come from),
// so that the page paints and answers while a batch is made and while its distinct headlines
// are counted. A job that comes while the worker still counts the last one's ends that worker
// and starts another; a job that fails leaves a fresh worker for the next. Where the browser
// refuses workers, the jobs run in the page with engine() instead, pausing with pause() (a
// painted frame) after each piece and before the count.
function quilloraThread(script, engine, pause) {
  let url = null;
  let worker = null;
  let ready = false;
  let here = false; // no worker: the jobs run in the page
  let busy = 0; // the job the worker is on, 0 when idle
  let jobs = 0;
  const waiting = new Map(); // jobs sent before the worker was ready: job -> request
  const listeners = new Map();

  function deliver(message) {
    const listener = listeners.get(message.job);
    if (message.type === "end" || message.type === "error") {
      listeners.delete(message.job);
      if (busy === message.job) busy = 0;
    }
    if (listener) listener(message);
  }

  function stop() {
    if (worker) worker.terminate();
    worker = null;
    ready = false;
    busy = 0;
    waiting.clear();
  }

  // Ends the worker and the job it is on, whose listener hears why.
  function abandon(why) {
    const job = busy;
    stop();
    if (job) deliver({ job, type: "error", message: why });
  }

  async function runHere(job, request) {
    try {
      for (const message of quilloraBatchJob(engine(), request)) {
        deliver({ job, ...message });
        if (message.type === "piece" || message.type === "done") await pause();
      }
      deliver({ job, type: "end" });
    } catch (e) {
      deliver({ job, type: "error", message: String(e && e.message || e) });
    }
  }

  // The worker could not start: the page takes over, with the jobs it was given.
  function takeOver() {
    const given = [...waiting];
    stop();
    here = true;
    for (const [job, request] of given) runHere(job, request);
  }

  function start() {
    try {
      if (typeof Worker === "undefined") throw new Error("no workers");
      url = url || URL.createObjectURL(new Blob([script], { type: "text/javascript" }));
      worker = new Worker(url);
    } catch (e) {
      worker = null;
      here = true;
      return;
    }
    const current = worker;
    worker.onmessage = (e) => {
      if (worker !== current) return;
      const message = e.data;
      if (message.type === "ready") {
        ready = true;
        waiting.clear();
      } else if (message.job === undefined) {
        takeOver(); // its engine did not start
      } else {
        if (message.type === "error") stop(); // the engine may be spoilt: the next job gets a new one
        deliver(message);
      }
    };
    worker.onerror = (e) => {
      if (worker !== current) return;
      e.preventDefault();
      if (ready) abandon(String(e.message || "worker failed"));
      else takeOver();
    };
  }

  return {
    // Starts the worker before the first job needs it.
    prepare() {
      if (!worker && !here) start();
    },
    // Runs a batch job; `listener` gets its messages (see quilloraBatchJob), each with the
    // job's number, which this returns, then { type: "end" }, or { type: "error", message }.
    run(request, listener) {
      const job = ++jobs;
      listeners.set(job, listener);
      if (busy) abandon("新的一次生成开始了");
      if (!worker && !here) start();
      if (here) {
        runHere(job, request);
        return job;
      }
      if (!ready) waiting.set(job, request);
      busy = job;
      worker.postMessage({ job, request });
      return job;
    },
  };
}

// In a worker: the engine, then each job's messages as they come, each with its job's number,
// then { job, type: "end" }; { job, type: "error", message } when a job fails, and
// { type: "error", message } when the engine does not start.
if (typeof WorkerGlobalScope !== "undefined" && self instanceof WorkerGlobalScope) {
  (function () {
    "use strict";
    let engine = null;
    const waiting = [];
    function run({ job, request }) {
      try {
        for (const message of quilloraBatchJob(engine, request)) self.postMessage({ job, ...message });
        self.postMessage({ job, type: "end" });
      } catch (e) {
        self.postMessage({ job, type: "error", message: String(e && e.message || e) });
      }
    }
    self.onmessage = (e) => {
      if (engine) run(e.data);
      else waiting.push(e.data);
    };
    createQuilloraEngine({ wasmBinary: quilloraWasmBytes() }).then((module) => {
      engine = module.engine;
      self.postMessage({ type: "ready" });
      for (const data of waiting.splice(0)) run(data);
    }, (e) => {
      self.postMessage({ type: "error", message: String(e && e.message || e) });
    });
  })();
}
