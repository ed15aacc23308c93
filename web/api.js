// The engine for the page's script (and for Node): plain JavaScript values in and out.
Module["engine"] = (function () {
  const utf16 = new TextDecoder("utf-16le");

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

    // A settings file's bytes: { prefixes, connectors, suffixes, count } (a missing key is
    // undefined; lists have LF between lines), or { error: "encoding" | "no-lists" }.
    readSettings(bytes) {
      const p = _malloc(bytes.length + 1);
      HEAPU8.set(bytes, p);
      const status = _q_read_settings(p, bytes.length);
      _free(p);
      if (status === 1) return { error: "encoding" };
      if (status === 2) return { error: "no-lists" };
      const names = ["prefixes", "connectors", "suffixes", "count"];
      const out = {};
      names.forEach((name, i) => {
        const v = _q_settings_value(i);
        if (v) out[name] = UTF8ToString(v).replace(/\r\n/g, "\n");
      });
      return out;
    },

    // A settings file as the window writes it, as bytes.
    writeSettings({ prefixes, connectors, suffixes, count }) {
      const size = withStrings([prefixes, connectors, suffixes, count], (p, c, s, n) =>
        _q_write_settings(p, c, s, n));
      return HEAPU8.slice(_q_settings_bytes(), _q_settings_bytes() + size);
    },
  };
})();
