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

// In a worker: the engine, then each job's messages as they come, each with its job's number;
// { job, type: "error", message } when a job fails (the page then starts a fresh worker).
if (typeof WorkerGlobalScope !== "undefined" && self instanceof WorkerGlobalScope) {
  (function () {
    "use strict";
    let engine = null;
    const waiting = [];
    function run({ job, request }) {
      try {
        for (const message of quilloraBatchJob(engine, request)) self.postMessage({ job, ...message });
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
