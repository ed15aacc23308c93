#!/usr/bin/env python3
"""Makes quillora.html: the page's template with its styles and its script (the engine's
loader, its WebAssembly module as a base64 data: address in the variable quilloraWasm, the
batch's steps and worker, then the page's own script) written into it, and a
Content-Security-Policy that allows exactly those two, by their SHA-256, and nothing from any
address. The page starts its worker from its own script as a blob: address, which is all that
worker-src allows.

usage: inline.py WEB_SOURCE_DIR ENGINE_JS ENGINE_WASM OUTPUT_HTML VERSION
"""
import base64
import hashlib
import os
import sys


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def main():
    source, engine_js, engine_wasm, output, version = sys.argv[1:6]
    read = lambda path: open(path, encoding="utf-8").read()
    page = read(os.path.join(source, "page.html"))
    style = "\n" + read(os.path.join(source, "page.css"))
    with open(engine_wasm, "rb") as f:
        wasm = base64.b64encode(f.read()).decode("ascii")
    script = "\n".join(["", read(engine_js),
                        f'var quilloraWasm = "data:application/octet-stream;base64,{wasm}";',
                        read(os.path.join(source, "worker.js")),
                        read(os.path.join(source, "page.js"))])
    for name, text in (("style", style), ("script", script)):
        if ("</" + name) in text.lower():
            sys.exit(f"inline.py: the {name} holds '</{name}', which would end it early")
    csp = "; ".join([
        "default-src 'none'",
        f"script-src {digest(script)} 'wasm-unsafe-eval'",
        "worker-src blob:",
        f"style-src {digest(style)}",
        "connect-src 'none'",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    for mark, text in (("@CSP@", csp), ("@VERSION@", version)):
        if page.count(mark) < 1:
            sys.exit(f"inline.py: page.html lacks {mark}")
        page = page.replace(mark, text)
    # The styles and the script go in last, so that nothing in them is taken for a mark.
    head, rest = page.split("@STYLE@")
    middle, tail = rest.split("@SCRIPT@")
    html = head + style + middle + script + tail
    os.makedirs(os.path.dirname(output), exist_ok=True)
    with open(output + ".tmp", "w", encoding="utf-8", newline="\n") as f:
        f.write(html)
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main()
