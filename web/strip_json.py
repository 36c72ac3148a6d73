#!/usr/bin/env python3
"""Writes a JSON file without the whitespace between its tokens, for the page's embedded copy.

Usage: strip_json.py IN OUT

Every token is kept as written (numbers' spelling, repeated keys, key order), so the loader reads
the same tree and gives the same refusals. A file that is not JSON is copied as it is: the page
then refuses it as the native build does, at the same line and column.
"""
import json
import sys

WHITESPACE = " \t\n\r"
# A space between two of these keeps two tokens apart ("1 2" is not "12").
WORD = set("0123456789+-.eEtruefalsn")


def strip(text):
    out = []
    i, n = 0, len(text)
    pending_space = False
    while i < n:
        c = text[i]
        if c in WHITESPACE:
            pending_space = True
            i += 1
            continue
        if pending_space and out and out[-1][-1] in WORD and c in WORD:
            out.append(" ")
        pending_space = False
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append(text[i : j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def pairs(text):
    return json.loads(text, object_pairs_hook=lambda p: p)


def main():
    src, dst = sys.argv[1], sys.argv[2]
    with open(src, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
        tree = pairs(text)
    except ValueError:
        out = raw
    else:
        stripped = strip(text)
        if pairs(stripped) != tree:
            sys.exit(f"strip_json.py: {src}: the stripped copy reads differently")
        out = stripped.encode("utf-8")
    with open(dst, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
