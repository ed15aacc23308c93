// The engine for the page's script (and for Node): plain JavaScript values in and out.
Module["engine"] = (function () {
  const utf16 = new TextDecoder("utf-16le");
  // The settings file's values, in the order the engine numbers them.
  const SETTINGS_NAMES = ["prefixes", "connectors", "suffixes", "count", "event"];

  function withStrings(texts, call) {
    const pointers = texts.map((t) => {
      const size = lengthBytesUTF8(t) + 1;
      const p = _malloc(size);
      stringToUTF8(t, p, size);
      return p;
    });
    try {
      return call(...pointers);
    } finally {
      pointers.forEach((p) => _free(p));
    }
  }

  return {
    // The window's cap on one click's result in bytes (16 MiB).
    maxResultBytes() {
      return _q_max_result_bytes() >>> 0;
    },

    // The built-in lists, lines separated by LF: [prefixes, connectors, suffixes].
    defaultLists() {
      return [0, 1, 2].map((i) => UTF8ToString(_q_default_list(i)));
    },

    // The count box's text read as the window reads it (0 to 100000).
    count(text) {
      return withStrings([text], (p) => _q_count(p));
    },

    // One batch: { count, fits (some headline fits the limits), gaveUp (unique found fewer than
    // exist within its bound), message (why nothing or fewer were made, or ""), lengths() (see
    // below), next(most) -> text of up to `most` headlines, each ended by LF ("" at the end),
    // capped() (the batch stopped before its result passed maxBytes), survey() (see below),
    // free() }. A limit of null is no limit; maxBytes (UTF-8 bytes of the result, the window's
    // cap unless told; null: none) stops the batch before the headline that would pass it.
    batch({ prefixes, connectors, suffixes, event = "", unique = false, seed = 0, count = 0,
      minChars = null, maxChars = null, separator = ",", maxBytes = this.maxResultBytes() }) {
      const handle = withStrings([prefixes, connectors, suffixes, event, separator], (p, c, s, e, sep) =>
        _q_batch_new(p, c, s, e, unique ? 1 : 0, seed >>> 0, count >>> 0,
          minChars === null ? -1 : minChars, maxChars === null ? -1 : maxChars, sep,
          maxBytes === null ? -1 : maxBytes));
      return {
        count: _q_batch_count(handle) >>> 0,
        fits: (_q_batch_flags(handle) & 1) !== 0,
        gaveUp: (_q_batch_flags(handle) & 2) !== 0,
        message: UTF8ToString(_q_batch_text(handle, 2)),
        // The lengths of the headlines over all choices of phrases: { choices, fittingChoices,
        // tooMany, shortest, median, longest, histogram: [[length, choices], ...] }.
        lengths() {
          return JSON.parse(UTF8ToString(_q_batch_text(handle, 3)));
        },
        next(most) {
          const text = _q_batch_next(handle, most >>> 0);
          return utf16.decode(HEAPU8.subarray(text, text + (_q_batch_chunk_size(handle) >>> 0)));
        },
        capped() {
          return (_q_batch_flags(handle) & 4) !== 0;
        },
        // The distinct headlines the lists make, in all and within the limits: { exact,
        // atLeast, atMost, fittingExact, fittingAtLeast, fittingAtMost }, counts as decimal
        // strings (at least = at most when exact). May take seconds on lists whose phrases
        // hold the separator.
        survey() {
          return JSON.parse(UTF8ToString(_q_batch_survey(handle)));
        },
        free() {
          _q_batch_free(handle);
        },
      };
    },

    // The lengths of the headlines the lists make, within the limits, as batch().lengths().
    lengths(options) {
      const batch = this.batch(Object.assign({}, options, { count: 0, unique: false }));
      try {
        return batch.lengths();
      } finally {
        batch.free();
      }
    },

    // A settings file's bytes, in any encoding the window reads: { prefixes, connectors,
    // suffixes, count, event } as text areas hold them (every line break an LF; a key the file
    // lacks or leaves empty is undefined, and its box stays as it is), and `windowTexts`, the
    // values that hold a lone LF or CR as the window's boxes hold them, for writeSettings. Or
    // { error: "encoding", line, encoding } (a value that is not valid in the file's encoding),
    // { error: "no-lists" } or { error: "utf-16" } (marked as UTF-16, but it is not).
    readSettings(bytes) {
      const p = _malloc(bytes.length + 1);
      HEAPU8.set(bytes, p);
      const status = _q_read_settings(p, bytes.length);
      _free(p);
      if (status === 1) {
        const [line, encoding] = UTF8ToString(_q_settings_problem()).split(/ (.*)/s);
        return { error: "encoding", line: Number(line), encoding };
      }
      if (status === 2) return { error: "no-lists" };
      if (status === 3) return { error: "utf-16" };
      const out = { windowTexts: {} };
      SETTINGS_NAMES.forEach((name, i) => {
        const v = _q_settings_value(i);
        if (!v) return;
        const text = UTF8ToString(v);
        out[name] = text.replace(/\r\n|\r/g, "\n");
        if (/\r(?!\n)|(?<!\r)\n/.test(text)) out.windowTexts[name] = text;
      });
      return out;
    },

    // A new settings file as the window writes it (GBK, its keys and escapes), as bytes: the
    // lists, the count and, when not empty, the event, each as a text area holds it. A value
    // of `windowTexts` (from readSettings) gives its list's line breaks back where its lines are
    // unchanged. null when a text holds a character no file can (a lone surrogate).
    writeSettings({ prefixes, connectors, suffixes, count, event = "", windowTexts = {} }) {
      const values = { prefixes, connectors, suffixes, count, event };
      _q_settings_new();
      for (let i = 0; i < SETTINGS_NAMES.length; i++) {
        const name = SETTINGS_NAMES[i];
        if (name === "event" && !values.event) continue;
        const before = windowTexts[name];
        const ok = withStrings([values[name], before === undefined ? "" : before], (t, b) =>
          _q_settings_set(i, t, before === undefined ? 0 : b));
        if (!ok) return null;
      }
      const size = _q_settings_write();
      return HEAPU8.slice(_q_settings_bytes(), _q_settings_bytes() + size);
    },
  };
})();
