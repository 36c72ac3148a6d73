#!/usr/bin/env python3
"""font_chars.py against small catalogues: what each atlas is made to hold."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Last-Translator: Zoë Ødegård\\n"\n\n'

# (files, {language: characters its atlas holds beyond base}, characters base must hold)
CASES = [
    # A translation split over lines, with escapes; the header's names are never drawn.
    ({"de.po": HEADER + 'msgid "Roll"\nmsgstr ""\n"W\\u00fcr" "fel\\n\\"\u00e4\\""\n'},
     {"de": "ä"}, "Roll"),
    # Plurals: both sources go to base, every form to the language.
    ({"ru.po": HEADER + 'msgid "one turn"\nmsgid_plural "many turns"\nmsgstr[0] "ход"\n'
                        'msgstr[1] "хода"\nmsgstr[2] "ходов"\n'},
     {"ru": "адвох"}, "manyturns"),
    # English's own translations are base's; a language using only base's letters has no file.
    ({"en.po": HEADER + 'msgid "Yard"\nmsgstr "Yard\u2019s"\n',
      "id.po": HEADER + 'msgid "Yard"\nmsgstr "Kandang"\n',
      "crossboard.pot": HEADER + 'msgid "Caf\u00e9"\nmsgstr ""\n'},
     {}, "\u2019\u00e9"),
    # Every language's own name is drawn in every language's list of languages: base has it.
    ({"zh-Hans.po": 'msgid ""\nmsgstr ""\n"X-Language-Name: 中文\\n"\n\nmsgid "Chinese"\n'
                    'msgstr "中文字"\n'},
     {"zh-Hans": "字"}, "中文"),
    # Chinese punctuation and characters; digits and Latin letters stay in base.
    ({"zh-Hans.po": HEADER + 'msgid "Red rolled 6!"\nmsgstr "红色掷出了6！"\n'},
     {"zh-Hans": "了出红色掷！"}, "0123456789"),
]


def run(files):
    with tempfile.TemporaryDirectory() as tmp:
        po, out = os.path.join(tmp, "po"), os.path.join(tmp, "out")
        os.mkdir(po)
        for name, text in files.items():
            with open(os.path.join(po, name), "w", encoding="utf-8") as f:
                f.write(text)
        r = subprocess.run([sys.executable, os.path.join(HERE, "font_chars.py"), po, out],
                           capture_output=True, text=True)
        made = {}
        if r.returncode == 0:
            for name in os.listdir(out):
                with open(os.path.join(out, name), encoding="utf-8") as f:
                    made[name[:-4]] = f.read()
        return r, made


def main():
    failures = 0
    for files, langs, in_base in CASES:
        r, made = run(files)
        base = made.pop("base", "")
        got = {k: "".join(sorted(v)) for k, v in made.items()}
        want = {k: "".join(sorted(v)) for k, v in langs.items()}
        problems = []
        if r.returncode != 0:
            problems.append(r.stderr)
        if got != want:
            problems.append(f"languages {got}, expected {want}")
        if sorted(r.stdout.split()) != sorted(want):
            problems.append(f"printed {r.stdout.split()}, expected {sorted(want)}")
        missing = set(in_base) - set(base)
        if missing:
            problems.append(f"base lacks {sorted(missing)}")
        if set("ëØå") & set(base + "".join(made.values())):
            problems.append("the header's names were taken as text")
        if problems:
            failures += 1
            print(f"{sorted(files)}: " + "; ".join(problems))
    # A file name that is no language code is refused, named.
    r, _ = run({"de_DE.po": HEADER})
    if r.returncode == 0 or "de_DE.po" not in r.stderr:
        failures += 1
        print(f"de_DE.po accepted: {r.stdout!r} {r.stderr!r}")
    passed = len(CASES) + 1 - failures
    print(f"{passed} passed, {failures} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
