// web/minify.js: what it prints means what it read.
// Usage: node minify_test.js TERSER_JS   (NODE_PATH must reach acorn)
'use strict';
const assert = require('assert');
const path = require('path');
const vm = require('vm');
const minify = require(path.join(__dirname, '..', '..', 'web', 'minify.js'));

minify.useTerser(process.argv[2]);
let failures = 0;
function check(name, fn) {
  try {
    fn();
  } catch (e) {
    failures++;
    console.error(`FAIL ${name}: ${e.message}`);
  }
}

// A script computes the same after shortening; comments and spacing go, strings stay as written.
const script = `
  // A comment with "quotes" and a /* nested */ marker.
  var Module = { log: [] };
  function joinAll(first, second) {
    /* the separator is kept in a string */
    var separator = " // not a comment /* nor this */ ";
    return first + separator + second + \`\${first.length}\`;
  }
  var outcome = joinAll("a", "b") + /\\/\\//.source;
  Module.log.push(outcome);
`;
function run(source) {
  const context = {};
  vm.runInNewContext(source, context);
  return context.Module.log[0];
}
for (const topLevel of [false, true]) {
  check(`script, top level ${topLevel}`, () => {
    const out = minify.minifyScript(script, 'test.js', topLevel);
    assert.strictEqual(run(out), run(script));
    assert.ok(!out.includes('A comment'), out);
    assert.ok(out.includes('" // not a comment /* nor this */ "'), out);
    assert.ok(out.includes('Module'), out);
    assert.strictEqual(out.includes('joinAll'), !topLevel, out);
    assert.ok(!out.includes('separator'), out);
  });
}
check('a script that does not parse names its file', () => {
  assert.throws(() => minify.minifyScript('var = 1;', 'broken.js', false), /broken\.js/);
});

// Styles: [input, expected].
const styles = [
  ['a { color: red ; }', 'a{color:red}'],
  // Space before a colon stays: in a selector it stands for "any descendant".
  ['a :hover { x : 1 }', 'a :hover{x :1}'],
  ['div > p , h1 {\n  margin: 0 auto;\n}', 'div>p,h1{margin:0 auto}'],
  ['a:hover .b { top: 0 }', 'a:hover .b{top:0}'],
  ['p::before { content: "a ; b , c { }: "; }', 'p::before{content:"a ; b , c { }: "}'],
  ["q { quotes: '\\'' '\"'; }", "q{quotes:'\\'' '\"'}"],
  ['a/* between */b { x: 1 }', 'a b{x:1}'],
  ['/* first */\n.s { /* inside */ width: calc(100% - 2px) }', '.s{width:calc(100% - 2px)}'],
  ['@media (prefers-reduced-motion: reduce) { .s { animation-duration: 3s; } }',
   '@media (prefers-reduced-motion:reduce){.s{animation-duration:3s}}'],
  ['b { font: 600 17px/1.45 system-ui, "Segoe UI", sans-serif; }',
   'b{font:600 17px/1.45 system-ui,"Segoe UI",sans-serif}'],
];
for (const [input, expected] of styles) {
  check(`style ${JSON.stringify(input)}`, () => assert.strictEqual(minify.minifyStyle(input), expected));
}

// A page: markup comments and indentation go, its script and style are shortened, its text stays.
check('page', () => {
  const page = '<!doctype html>\n<!-- about\n  this page -->\n<style>\n  a { color: red; }\n</style>\n' +
               '<body>\n\n    <p title="x  y">Two  words</p>\n<script>\n  // note\n  var s = "<!-- kept -->";\n' +
               '</script>\n</body>\n';
  assert.strictEqual(minify.minifyPage(page, 'index.html'),
                     '<!doctype html>\n<style>a{color:red}</style>\n<body>\n<p title="x  y">Two  words</p>\n' +
                     '<script>var s="\\x3c!-- kept --\\x3e";</script>\n</body>\n');
});
check('a page with preformatted text is refused, by name', () => {
  assert.throws(() => minify.minifyPage('<pre>\n  indented\n</pre>', 'index.html'), /index\.html.*preformatted/);
});

// The page's icon written into it: an address that reads back as the same drawing, and nothing
// in it that would end the attribute or the address early.
check('icon', () => {
  const fs = require('fs');
  const os = require('os');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'minify-'));
  const svg = '<svg xmlns="http://www.w3.org/2000/svg">\n  <rect fill="#d7263d" width="50%"/><text>a & b é</text></svg>';
  fs.writeFileSync(path.join(dir, 'icon.svg'), svg);
  const page = minify.inlineIcon('<head><link rel="icon" href="icon.svg" type="image/svg+xml">', dir, 'index.html');
  const m = /^<head><link rel="icon" href="data:image\/svg\+xml,([^"#<>&]*)" type="image\/svg\+xml">$/.exec(page);
  assert.ok(m, page);
  assert.strictEqual(decodeURIComponent(m[1]), svg.replace(/\s+/g, ' '));
  assert.throws(() => minify.inlineIcon('<head></head>', dir, 'index.html'), /index\.html.*icon/);
  fs.rmSync(dir, { recursive: true });
});

if (failures) {
  console.error(`${failures} failed`);
  process.exit(1);
}
console.log('minify: all cases pass');
