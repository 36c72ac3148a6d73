#!/usr/bin/env python3
"""The message catalogues: the template from the code, the scenes and the page; each language's
PO merged with it; the pseudo-language; the compiled catalogues the game loads.

  catalogue.py pot              po/crossboard.pot from the sources (xgettext)
  catalogue.py merge            msgmerge every po/LANG.po with the template, en-XA made anew
  catalogue.py build DIR        msgfmt --check every language into DIR/LANG.mo, DIR/languages.txt
  catalogue.py check            the template and en-XA up to date; every language complete
  catalogue.py update           pot, merge, build assets/lang (what a translator runs)
  catalogue.py desktop IN OUT   the desktop entry with every language's words
  catalogue.py metainfo IN OUT  the AppStream metadata with every language's words
  catalogue.py manpages IN DIR  the man page with its NAME line in each language, DIR/LOCALE/
"""
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PO = os.path.join(ROOT, "po")
TEMPLATE = os.path.join(PO, "crossboard.pot")
PSEUDO = "en-XA"
# The game's name is the same in every language, so it is no message.
NOT_WORDS = {"Crossboard"}
CODE_FOLDERS = ("tokens", "frontend", "match", "presentation", "app")
KEYWORDS = ["tr:1", "trc:1c,2", "trn:1,2", "trnc:1c,2,3", "_:1"]
ARG = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")


def run(*cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


# ---- reading PO text (enough of the format for what msgmerge and xgettext write) ----

def parse_po(text):
    """Entries as dicts: comments (list), ctx, id, plural, strs (list), flags (set)."""
    entries, cur, field = [], None, None

    def flush():
        nonlocal cur
        if cur is not None and "id" in cur:
            entries.append(cur)
        cur = None

    for line in text.split("\n"):
        if not line.strip():
            flush()
            continue
        if cur is None:
            cur = {"comments": [], "ctx": None, "plural": None, "strs": {}, "flags": set()}
        if line.startswith("#"):
            if line.startswith("#,"):
                cur["flags"].update(f.strip() for f in line[2:].split(","))
            elif line.startswith("#~"):
                cur["obsolete"] = True
            else:
                cur["comments"].append(line)
            continue
        m = re.match(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[(\d+)\])?)\s+(".*")$', line)
        if m:
            key, idx, val = m.group(1), m.group(2), json.loads(m.group(3))
            if key == "msgctxt":
                field = ("ctx",)
            elif key == "msgid":
                field = ("id",)
            elif key == "msgid_plural":
                field = ("plural",)
            else:
                field = ("strs", int(idx or 0))
        elif line.startswith('"'):
            val = json.loads(line)
        else:
            raise ValueError("unreadable PO line: " + line)
        if field[0] == "strs":
            cur["strs"][field[1]] = cur["strs"].get(field[1], "") + val
        else:
            cur[field[0]] = (cur.get(field[0]) or "") + val
    flush()
    return [e for e in entries if not e.get("obsolete")]


def write_entry(e):
    out = list(e["comments"])
    if e["flags"]:
        out.append("#, " + ", ".join(sorted(e["flags"])))
    if e["ctx"] is not None:
        out.append("msgctxt " + c_string(e["ctx"]))
    out.append("msgid " + c_string(e["id"]))
    if e["plural"] is not None:
        out.append("msgid_plural " + c_string(e["plural"]))
        for i in sorted(e["strs"]) or [0, 1]:
            out.append("msgstr[%d] %s" % (i, c_string(e["strs"].get(i, ""))))
    else:
        out.append("msgstr " + c_string(e["strs"].get(0, "")))
    return "\n".join(out) + "\n"


def header(fields):
    return "".join("%s: %s\n" % kv for kv in fields)


# ---- the template ----

def scene_strings():
    found = []
    folder = os.path.join(ROOT, "assets", "scenes")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json") or name == "index.json":
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            scene = json.load(f)
        for o in scene.get("objects", []):
            text = o.get("visual", {}).get("text", "")
            # Languages are listed by their own names, in no one language.
            if o["id"].startswith("language") and o["id"] != "languagesBack" and o["id"] != "languagesTitle":
                continue
            if text and text not in NOT_WORDS and re.search(r"[A-Za-z]", text):
                found.append((text, "assets/scenes/%s:%s" % (name, o["id"])))
    return found


DESKTOP = os.path.join(ROOT, "packaging", "crossboard.desktop")
METAINFO = os.path.join(ROOT, "packaging", "crossboard.metainfo.xml.in")
DESKTOP_KEYS = ("GenericName", "Comment", "Keywords")
MANPAGE = os.path.join(ROOT, "packaging", "crossboard.6.in")


def packaging_strings():
    """The desktop entry's and the AppStream metadata's words, where their formats translate."""
    found = []
    with open(DESKTOP, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            key, _, value = line.rstrip("\n").partition("=")
            if key in DESKTOP_KEYS:
                found.append((value, "packaging/crossboard.desktop:%d" % n))
    with open(METAINFO, encoding="utf-8") as f:
        text = f.read()
    for tag in ("summary", "p"):
        for m in re.finditer(r"<%s>(.*?)</%s>" % (tag, tag), text, re.S):
            line = text.count("\n", 0, m.start()) + 1
            found.append((" ".join(m.group(1).split()), "packaging/crossboard.metainfo.xml.in:%d" % line))
    with open(MANPAGE, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for n, line in enumerate(lines):
        if n > 0 and lines[n - 1] == ".SH NAME":
            found.append((man_name(line), "packaging/crossboard.6.in:%d" % (n + 1)))
    return found


def man_name(line):
    """The words of a man page's NAME line: what follows "crossboard \\- "."""
    return line.split("\\- ", 1)[1]


def translate_manpages(src, out_dir):
    """One page a language whose NAME line is in its words (the rest stays as written), in
    out_dir/LOCALE/crossboard.6, as man's locale folders take them."""
    with open(src, encoding="utf-8") as f:
        text = f.read()
    lines = text.split("\n")
    at = lines.index(".SH NAME") + 1
    english = man_name(lines[at])
    for code, words in sorted(translations().items()):
        if not words.get(english):
            continue
        page = list(lines)
        page[at] = lines[at].replace(english, words[english].replace("-", "\\-"))
        folder = os.path.join(out_dir, locale_name(code))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "crossboard.6"), "w", encoding="utf-8") as f:
            f.write("\n".join(page))


def translations():
    """For each language but English and the pseudo-language: msgid -> translation."""
    out = {}
    for code, _ in languages():
        if code in ("en", PSEUDO):
            continue
        with open(os.path.join(PO, code + ".po"), encoding="utf-8") as f:
            out[code] = {e["id"]: e["strs"].get(0, "") for e in parse_po(f.read())[1:]
                         if e["ctx"] is None and e["plural"] is None and e["strs"].get(0)}
    return out


def locale_name(code):
    """The name desktop entries and AppStream give a language: pt_BR, zh_CN."""
    return {"zh-Hans": "zh_CN"}.get(code, code.replace("-", "_"))


def translate_desktop(src, dst):
    lines = []
    tr = translations()
    with open(src, encoding="utf-8") as f:
        for line in f:
            lines.append(line)
            key, _, value = line.rstrip("\n").partition("=")
            if key in DESKTOP_KEYS:
                for code in sorted(tr):
                    if tr[code].get(value):
                        lines.append("%s[%s]=%s\n" % (key, locale_name(code), tr[code][value]))
    with open(dst, "w", encoding="utf-8") as f:
        f.write("".join(lines))


def translate_metainfo(src, dst):
    from xml.sax.saxutils import escape
    tr = translations()
    with open(src, encoding="utf-8") as f:
        text = f.read()

    def add(m):
        tag, indent, body = m.group("tag"), m.group("indent"), m.group("body")
        msgid = " ".join(body.split())
        out = m.group(0)
        for code in sorted(tr):
            if tr[code].get(msgid):
                out += "\n%s<%s xml:lang=\"%s\">%s</%s>" % (
                    indent, tag, locale_name(code), escape(tr[code][msgid]), tag)
        return out
    text = re.sub(r"(?P<indent>[ ]*)<(?P<tag>summary|p)>(?P<body>.*?)</(?P=tag)>", add, text,
                  flags=re.S)
    with open(dst, "w", encoding="utf-8") as f:
        f.write(text)


def page_script():
    """The page's inline scripts as one JavaScript file, line numbers kept, for xgettext."""
    with open(os.path.join(ROOT, "web", "index.html"), encoding="utf-8") as f:
        html = f.read()
    out, inside = [], False
    for line in html.split("\n"):
        if re.search(r"<script(?![^>]*src)[^>]*>", line):
            inside = True
            out.append("")
            continue
        if "</script>" in line:
            inside = False
        out.append(line if inside else "")
    return "\n".join(out)


def make_template():
    sources = []
    for folder in CODE_FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(ROOT, folder)):
            sources += [os.path.relpath(os.path.join(dirpath, f), ROOT)
                        for f in files if f.endswith((".cpp", ".h"))]
    sources.sort()
    with tempfile.TemporaryDirectory() as tmp:
        code_pot = os.path.join(tmp, "code.pot")
        run("xgettext", "--from-code=UTF-8", "--language=C++", "--add-comments=TRANSLATORS:",
            "--sort-by-file", "--omit-header", "-o", code_pot,
            *["--keyword=" + k for k in KEYWORDS[:-1]], *sources, cwd=ROOT)
        page = os.path.join(tmp, "index.html.js")
        with open(page, "w", encoding="utf-8") as f:
            f.write(page_script())
        # The page's helper script for browsers without Wake Lock or a secure context.
        with open(os.path.join(ROOT, "web", "awake.js"), encoding="utf-8") as f:
            helper = f.read()
        with open(os.path.join(tmp, "awake.js"), "w", encoding="utf-8") as f:
            f.write(helper)
        page_pot = os.path.join(tmp, "page.pot")
        run("xgettext", "--from-code=UTF-8", "--language=JavaScript", "--omit-header",
            "--keyword=_:1", "-o", page_pot, os.path.basename(page), "awake.js", cwd=tmp)
        entries = []
        for p in (code_pot, page_pot):
            if os.path.exists(p):
                with open(p, encoding="utf-8") as f:
                    entries += parse_po(f.read())
    for e in entries:
        e["comments"] = [re.sub(r"(?<![\w/])awake\.js", "web/awake.js",
                                c.replace("index.html.js", "web/index.html"))
                         for c in e["comments"]]
    by_key = {(e["ctx"], e["id"]): e for e in entries}
    for text, where in scene_strings() + packaging_strings():
        e = by_key.get((None, text))
        if e is None:
            e = {"comments": [], "ctx": None, "id": text, "plural": None, "strs": {},
                 "flags": set()}
            entries.append(e)
            by_key[(None, text)] = e
        e["comments"].append("#: " + where)
    for e in entries:
        e["flags"].discard("c-format")
        e["flags"].discard("javascript-format")
        if ARG.search(e["id"]) or (e["plural"] and ARG.search(e["plural"])):
            e["flags"].add("python-brace-format")
        e["strs"] = {0: "", 1: ""} if e["plural"] is not None else {0: ""}
    head = header([("Project-Id-Version", "crossboard"),
                   ("Report-Msgid-Bugs-To", ""),
                   ("POT-Creation-Date", "2027-01-01 00:00+0000"),
                   ("PO-Revision-Date", "YEAR-MO-DA HO:MI+ZONE"),
                   ("Last-Translator", "FULL NAME <EMAIL@ADDRESS>"),
                   ("Language-Team", "LANGUAGE"),
                   ("Language", ""),
                   ("MIME-Version", "1.0"),
                   ("Content-Type", "text/plain; charset=UTF-8"),
                   ("Content-Transfer-Encoding", "8bit"),
                   ("Plural-Forms", "nplurals=INTEGER; plural=EXPRESSION;"),
                   ("X-Language-Name", "")])
    text = ("# The words of Crossboard: the template every language starts from.\n"
            "# Made by tools/catalogue.py pot; do not edit by hand.\n"
            "#, fuzzy\nmsgid \"\"\nmsgstr " + c_string(head) + "\n\n")
    text += "\n".join(write_entry(e) for e in entries)
    return text


# ---- the pseudo-language ----

ACCENTS = dict(zip("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
                   "áƀçðéƒĝĥíĵķļɱñóþǫŕšţúṽŵẋýžÁƁÇÐÉƑĜĤÍĴĶĻṀÑÓÞǪŔŠŢÚṼŴẊÝŽ"))


def pseudo(text):
    """Accented, a third longer, in brackets; arguments and line breaks kept."""
    parts = ARG.split(text)
    out = []
    for i, p in enumerate(parts):
        out.append("{" + p + "}" if i % 2 else "".join(ACCENTS.get(ch, ch) for ch in p))
    body = "".join(out)
    letters = len(ARG.sub("", text))
    pad = "~" * max(1, (letters + 2) // 3)
    return "[" + body + " " + pad + "]"


def make_pseudo(template_entries):
    head = header([("Project-Id-Version", "crossboard"),
                   ("PO-Revision-Date", "2027-01-01 00:00+0000"),
                   ("Last-Translator", "tools/catalogue.py"),
                   ("Language-Team", "none"),
                   ("Language", PSEUDO),
                   ("MIME-Version", "1.0"),
                   ("Content-Type", "text/plain; charset=UTF-8"),
                   ("Content-Transfer-Encoding", "8bit"),
                   ("Plural-Forms", "nplurals=2; plural=(n != 1);"),
                   ("X-Language-Name", "[Éñĝļíšĥ ~~]")])
    text = ("# The pseudo-language: any text without brackets escaped the catalogue.\n"
            "# Made by tools/catalogue.py merge; do not edit by hand.\n"
            "msgid \"\"\nmsgstr " + c_string(head) + "\n\n")
    out = []
    for e in template_entries:
        e = dict(e, flags=set(e["flags"]) - {"fuzzy"})
        if e["plural"] is not None:
            e["strs"] = {0: pseudo(e["id"]), 1: pseudo(e["plural"])}
        else:
            e["strs"] = {0: pseudo(e["id"])}
        out.append(write_entry(e))
    return text + "\n".join(out)


# ---- languages ----

def languages():
    """(code, own name) of every PO file: English first, the pseudo-language last."""
    found = [("en", "English")]  # the messages themselves: no PO of its own
    for name in sorted(os.listdir(PO)):
        if name.endswith(".po") and name != "en.po":
            code = name[:-3]
            with open(os.path.join(PO, name), encoding="utf-8") as f:
                head = parse_po(f.read())[0]["strs"].get(0, "")
            m = re.search(r"^X-Language-Name: (.+)$", head, re.M)
            if not m:
                sys.exit("po/%s: its header lacks X-Language-Name (the language's own name)"
                         % name)
            found.append((code, m.group(1).strip()))
    found.sort(key=lambda cn: (cn[0] != "en", cn[0] == PSEUDO, cn[0].lower()))
    return found


def build(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    langs = languages()
    for code, _ in langs:
        if code == "en":
            continue  # English is the messages themselves
        run("msgfmt", "--check", "--no-hash", "-o", os.path.join(out_dir, code + ".mo"),
            os.path.join(PO, code + ".po"))
    with open(os.path.join(out_dir, "languages.txt"), "w", encoding="utf-8") as f:
        f.write("".join("%s\t%s\n" % cn for cn in langs))


def merge():
    for code, _ in languages():
        if code in ("en", PSEUDO):
            continue
        run("msgmerge", "--quiet", "--update", "--backup=none", "--no-fuzzy-matching",
            "--no-wrap", os.path.join(PO, code + ".po"), TEMPLATE)
    with open(TEMPLATE, encoding="utf-8") as f:
        entries = parse_po(f.read())[1:]
    with open(os.path.join(PO, PSEUDO + ".po"), "w", encoding="utf-8") as f:
        f.write(make_pseudo(entries))


def check():
    problems = []
    with open(TEMPLATE, encoding="utf-8") as f:
        current = f.read()
    if make_template() != current:
        problems.append("po/crossboard.pot is out of date: run tools/catalogue.py update")
    template = parse_po(current)[1:]
    with open(os.path.join(PO, PSEUDO + ".po"), encoding="utf-8") as f:
        if f.read() != make_pseudo(template):
            problems.append("po/%s.po is out of date: run tools/catalogue.py update" % PSEUDO)
    with tempfile.TemporaryDirectory() as fresh:
        build(fresh)
        shipped = os.path.join(ROOT, "assets", "lang")
        for name in sorted(set(os.listdir(fresh)) | set(os.listdir(shipped))):
            a, b = os.path.join(fresh, name), os.path.join(shipped, name)
            if not (os.path.exists(a) and os.path.exists(b)) or open(a, "rb").read() != open(b, "rb").read():
                problems.append("assets/lang/%s is out of date: run tools/catalogue.py update" % name)
    wanted = {(e["ctx"], e["id"]): e for e in template}
    for code, _ in languages():
        if code == "en":
            continue
        path = os.path.join(PO, code + ".po")
        r = subprocess.run(["msgfmt", "--check", "-o", os.devnull, path],
                           capture_output=True, text=True)
        if r.returncode != 0:
            problems.append("po/%s.po: msgfmt --check: %s" % (code, r.stderr.strip()))
        with open(path, encoding="utf-8") as f:
            have = {(e["ctx"], e["id"]): e for e in parse_po(f.read())[1:]}
        for k, e in wanted.items():
            t = have.get(k)
            label = "po/%s.po: %s%s" % (code, (k[0] + " | ") if k[0] else "", json.dumps(k[1]))
            if t is None:
                problems.append(label + ": missing")
                continue
            if "fuzzy" in t["flags"]:
                problems.append(label + ": marked fuzzy")
            args = set(ARG.findall(e["id"])) | set(ARG.findall(e["plural"] or ""))
            for i, s in t["strs"].items():
                if not s.strip():
                    problems.append(label + ": empty translation [%d]" % i)
                elif set(ARG.findall(s)) != args and not (e["plural"] and set(ARG.findall(s))
                                                           <= args):
                    problems.append(label + ": arguments %s, expected %s"
                                    % (sorted(set(ARG.findall(s))), sorted(args)))
        for k in have:
            if k not in wanted:
                problems.append("po/%s.po: %s is no message of the template" % (code, k[1]))
    return problems


def main():
    cmd = sys.argv[1] if len(sys.argv) > 1 else ""
    if cmd == "pot":
        with open(TEMPLATE, "w", encoding="utf-8") as f:
            f.write(make_template())
    elif cmd == "merge":
        merge()
    elif cmd == "build" and len(sys.argv) == 3:
        build(sys.argv[2])
    elif cmd == "desktop" and len(sys.argv) == 4:
        translate_desktop(sys.argv[2], sys.argv[3])
    elif cmd == "metainfo" and len(sys.argv) == 4:
        translate_metainfo(sys.argv[2], sys.argv[3])
    elif cmd == "manpages" and len(sys.argv) == 4:
        translate_manpages(sys.argv[2], sys.argv[3])
    elif cmd == "check":
        problems = check()
        for p in problems:
            print(p)
        sys.exit(1 if problems else 0)
    elif cmd == "update":
        with open(TEMPLATE, "w", encoding="utf-8") as f:
            f.write(make_template())
        merge()
        build(os.path.join(ROOT, "assets", "lang"))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
