#!/usr/bin/env python3
"""web/strip_json.py, which makes the page's embedded scene copies: each stripped text reads as the
same tokens (spelling, repeated keys, order) as its file, and a file that is no JSON is kept."""

import glob
import json
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STRIP = os.path.join(ROOT, "web", "strip_json.py")

# (input, stripped); None: copied as it is.
CASES = [
    ('{ "a" : [ 1 , 2 ] }\n', '{"a":[1,2]}'),
    ('{"s": "two  words\\t \\" }  {"}', '{"s":"two  words\\t \\" }  {"}'),
    ('{"a": 1, "a": 2}', '{"a":1,"a":2}'),
    ('[1.50, -0.0, 1e3, true, false, null]', '[1.50,-0.0,1e3,true,false,null]'),
    ('{"\\\\": "\\\\"}', '{"\\\\":"\\\\"}'),
    ('[1 2]', None),
    ('[true false]', None),
    ('{"a": 1,}', None),
    ('', None),
]


def run(text):
    with tempfile.TemporaryDirectory() as d:
        src, dst = os.path.join(d, "in.json"), os.path.join(d, "out.json")
        with open(src, "w", encoding="utf-8") as f:
            f.write(text)
        subprocess.run([sys.executable, STRIP, src, dst], check=True)
        with open(dst, encoding="utf-8") as f:
            return f.read()


class StripJson(unittest.TestCase):
    def test_table(self):
        for text, want in CASES:
            with self.subTest(text=text):
                self.assertEqual(run(text), text if want is None else want)

    def test_every_scene_reads_the_same(self):
        scenes = sorted(glob.glob(os.path.join(ROOT, "assets", "scenes", "*.json")))
        self.assertTrue(scenes)
        for path in scenes:
            with self.subTest(path=os.path.basename(path)):
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                out = run(text)
                pairs = lambda s: json.loads(s, object_pairs_hook=lambda p: p)
                self.assertEqual(pairs(out), pairs(text))
                self.assertNotIn("\n", out)


if __name__ == "__main__":
    unittest.main()
