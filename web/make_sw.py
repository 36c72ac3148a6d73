#!/usr/bin/env python3
"""Writes the page's service worker into the build folder: the template web/sw.js with the
build's file list and a version made of those files' contents, so any change to any file makes
a new cache and none of an old one's files are ever served with a new one.

Usage: make_sw.py TEMPLATE DIR [FILE ...] [--later FILE ...]
(no FILE: every file in DIR but sw.js). Files after --later (a language's glyphs) are not fetched
at install: the worker keeps each the first time the page fetches it.
"""

import hashlib
import json
import os
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip())
    template, folder, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    cut = args.index("--later") if "--later" in args else len(args)
    files, later = sorted(args[:cut]), sorted(args[cut + 1:])
    if not files:
        files = sorted(f for f in os.listdir(folder)
                       if f != "sw.js" and os.path.isfile(os.path.join(folder, f)))
    digest = hashlib.sha256()
    for name in files + later:
        path = os.path.join(folder, name)
        try:
            with open(path, "rb") as f:
                body = f.read()
        except OSError as e:
            sys.exit(f"make_sw.py: {path}: {e.strerror}; build the page first")
        digest.update(name.encode() + b"\0" + str(len(body)).encode() + b"\0" + body)
    try:
        with open(template, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        sys.exit(f"make_sw.py: {template}: {e.strerror}")
    for mark in ('"@VERSION@"', '"@FILES@"', '"@LATER@"'):
        if text.count(mark) != 1:
            sys.exit(f"make_sw.py: {template}: expected {mark} exactly once")
    text = text.replace('"@VERSION@"', json.dumps(digest.hexdigest()[:16]))
    text = text.replace('"@FILES@"', json.dumps(files))
    text = text.replace('"@LATER@"', json.dumps(later))
    out = os.path.join(folder, "sw.js")
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
