#!/usr/bin/env python3
"""Makes Ruvuvov1.html, the page that converts in the browser: one file that
holds the program (WebAssembly, gzipped), ICU's trimmed data (gzipped),
Emscripten's glue, the worker and the page's own script, so that it works
opened from the disk and asks no address for anything."""
import argparse
import base64
import html
import gzip
import json
import pathlib


def packed(path: pathlib.Path) -> str:
    # mtime 0: the same inputs make the same page.
    return base64.b64encode(gzip.compress(path.read_bytes(), compresslevel=9, mtime=0)).decode("ascii")


def script_string(text: str) -> str:
    # A string literal that no «</script» inside it can end.
    return json.dumps(text).replace("</", "<\\/")


def main() -> None:
    arguments = argparse.ArgumentParser(description=__doc__)
    arguments.add_argument("--program", required=True, type=pathlib.Path, help="the linked .js; its .wasm beside it")
    arguments.add_argument("--data", required=True, type=pathlib.Path, help="ICU's .dat")
    arguments.add_argument("--page", required=True, type=pathlib.Path, help="the folder of page.html, page.js, worker.js")
    arguments.add_argument("--version", required=True)
    arguments.add_argument("--output", required=True, type=pathlib.Path)
    arguments.add_argument("--notices", nargs="*", default=[], type=pathlib.Path,
                           help="the copyright files of the libraries compiled into the program")
    a = arguments.parse_args()
    page = (a.page / "page.html").read_text(encoding="utf-8")
    script = (a.page / "page.js").read_text(encoding="utf-8")
    if "</script" in script:
        raise SystemExit("page.js may not hold </script")
    parts = {
        "@PROGRAM@": packed(a.program.with_suffix(".wasm")),
        "@DATA@": packed(a.data),
        "@GLUE@": script_string(a.program.read_text(encoding="utf-8")),
        "@WORKER@": script_string((a.page / "worker.js").read_text(encoding="utf-8")),
        "@VERSION@": json.dumps(a.version),
        "@PAGE@": script,
        "@NOTICES@": html.escape("\n\n".join(f"== {path.parent.name}\n\n" + path.read_text(encoding="utf-8")
                                                for path in a.notices if path.exists())),
    }
    for key, value in parts.items():
        if page.count(key) != 1:
            raise SystemExit(f"page.html must hold {key} once")
        page = page.replace(key, value)
    a.output.write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
