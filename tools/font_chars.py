#!/usr/bin/env python3
"""Lists the characters each glyph atlas must hold, from the message catalogues.

Usage: font_chars.py PO_DIR OUT_DIR

Writes OUT_DIR/base.txt: printable ASCII, and every character of every msgid in PO_DIR (the
template and each language's file), of en.po's translations and of every language's own name
(its header's X-Language-Name: the list of languages shows them all); and OUT_DIR/LANG.txt
for each other PO_DIR/LANG.po whose translations use characters base.txt lacks: those characters.
Prints the languages that got a file, one a line. A language whose file is not UTF-8 fails, named.
A shaped language (shaped_languages.txt) gets OUT_DIR/LANG.texts instead, for tools/shape_text:
the fixed parts of its translations and its own name (split at their {arguments} and line
breaks), then a line of
the printable ASCII characters its arguments may bring, each on its own.
"""
import os
import re
import sys

ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "r": "\r", "a": "\a", "b": "\b", "f": "\f",
           "v": "\v"}


def unquote(s, where):
    if len(s) < 2 or s[0] != '"' or s[-1] != '"':
        raise ValueError(f"{where}: expected a quoted string")
    out, i, body = [], 0, s[1:-1]
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            out.append(ESCAPES.get(body[i + 1], body[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def entries(path):
    """(msgids, msgstrs, own name) of a PO file: each entry's source texts, its translations and
    the language's name in its header."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    result = []  # [(keyword, text)]
    for n, raw in enumerate(lines, 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        where = f"{path}:{n}"
        if line.startswith('"'):
            if not result:
                raise ValueError(f"{where}: a string continues nothing")
            key, text = result[-1]
            result[-1] = (key, text + unquote(line, where))
            continue
        key, _, rest = line.partition(" ")
        result.append((key, unquote(rest.strip(), where)))
    ids, strs, name = [], [], ""
    current_id = None
    for key, text in result:
        if key == "msgid":
            current_id = text
            ids.append(text)
        elif key == "msgid_plural":
            ids.append(text)
        elif key.startswith("msgstr"):
            if current_id != "":
                strs.append(text)
            else:  # the header is metadata, never drawn, but for the language's own name
                m = re.search(r"^X-Language-Name: (.+)$", text, re.M)
                name = m.group(1).strip() if m else name
    return ids, strs, name


def shaped_languages():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "shaped_languages.txt"), encoding="utf-8") as f:
        return {line.split()[0] for line in f if line.strip() and not line.startswith("#")}


def fixed_parts(texts):
    parts = []
    for t in texts:
        parts += [p for p in re.split(r"\{[A-Za-z_][A-Za-z0-9_]*\}|\n", t) if p.strip()]
    return parts


def drawn(texts):
    return {c for t in texts for c in t if c >= " " and c != "\x7f" and not "\x80" <= c < "\xa0"}


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: font_chars.py PO_DIR OUT_DIR")
    po_dir, out_dir = sys.argv[1:]
    base = {chr(c) for c in range(0x20, 0x7F)}
    langs, shaped, texts = {}, shaped_languages(), {}
    names = sorted(os.listdir(po_dir)) if os.path.isdir(po_dir) else []
    try:
        for name in names:
            if not name.endswith((".po", ".pot")):
                continue
            ids, strs, own = entries(os.path.join(po_dir, name))
            lang = name[:-3] if name.endswith(".po") else None
            # A shaped language's name is no string of characters to draw one by one.
            base |= drawn(ids) | (set() if lang in shaped else drawn([own]))
            if lang and not re.fullmatch(r"[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})*", lang):
                raise ValueError(f"{name}: not a language code (like de, pt-BR or zh-Hans)")
            if lang == "en":
                base |= drawn(strs)
            elif lang in shaped:
                texts[lang] = fixed_parts(strs + [own])
            elif lang:
                langs[lang] = drawn(strs)
    except (ValueError, UnicodeDecodeError) as e:
        sys.exit(f"font_chars.py: {e}")
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "base.txt"), "w", encoding="utf-8") as f:
        f.write("".join(sorted(base)))
    ascii = " ".join(chr(c) for c in range(0x21, 0x7F))
    for lang, parts in sorted(texts.items()):
        with open(os.path.join(out_dir, lang + ".texts"), "w", encoding="utf-8") as f:
            f.write("\n".join(sorted(set(parts)) + [ascii]) + "\n")
    for lang, chars in sorted(langs.items()):
        extra = chars - base
        if extra:
            with open(os.path.join(out_dir, lang + ".txt"), "w", encoding="utf-8") as f:
                f.write("".join(sorted(extra)))
            print(lang)


if __name__ == "__main__":
    main()
