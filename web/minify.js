// Makes the page's files smaller to download: scripts reprinted without comments or spacing and
// with short local names, the page's markup and style without comments or indentation. Uses the
// parser and printer that emscripten itself runs on its output (acorn, and emscripten's terser),
// so what is printed means what was read.
//
// Usage: node minify.js TERSER_JS FILE [--top-level] [--inline DIR]
//   FILE is rewritten in place: a .js file whole, an .html file's inline scripts and styles.
//   --top-level: the script's own top-level names are shortened too, all but Module, the one
//   name the page and its tests reach it by.
//   --inline DIR: the page's SVG icon (<link rel="icon" href="NAME.svg">) is written into it from
//   DIR, so a browser fetches no icon of its own while the game's files download.
'use strict';
const fs = require('fs');
const acorn = require('acorn');

let terser = null;

function minifyScript(source, where, topLevel) {
  let tree;
  try {
    tree = acorn.parse(source, { ecmaVersion: 2021 });
  } catch (e) {
    throw new Error(`${where}: ${e.message}`);
  }
  const ast = terser.AST_Node.from_mozilla_ast(tree);
  ast.figure_out_scope({});
  ast.compute_char_frequency({});
  ast.mangle_names({ toplevel: topLevel, reserved: ['Module'] });
  return ast.print_to_string({ beautify: false });
}

// Comments and the space around punctuation; a quoted string is kept as written.
function minifyStyle(css) {
  const pieces = [];
  let plain = '';
  const re = /("(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*')|(\/\*[\s\S]*?\*\/)|(\s+)|([^"'\/\s]+|\/)/g;
  const flush = () => pieces.push(plain.replace(/ ?([{};,>]) ?/g, '$1').replace(/: /g, ':').replace(/;}/g, '}'));
  for (const m of css.matchAll(re)) {
    if (m[1]) {
      flush();
      plain = '';
      pieces.push(m[1]);
    } else if ((m[2] || m[3]) && !plain.endsWith(' ')) {
      plain += ' ';
    } else if (m[4]) {
      plain += m[4];
    }
  }
  flush();
  return pieces.join('').trim();
}

// Outside scripts and styles: comments dropped, each line's indentation dropped (the markup has
// no preformatted text, where it would show).
function minifyMarkup(html, where) {
  if (/<(pre|textarea)\b/i.test(html)) throw new Error(`${where}: has preformatted text`);
  return html.replace(/<!--[\s\S]*?-->/g, '').replace(/^[ \t]+/gm, '').replace(/\n{2,}/g, '\n');
}

function minifyPage(html, where) {
  let out = '';
  let at = 0;
  const re = /(<script>)([\s\S]*?)(<\/script>)|(<style>)([\s\S]*?)(<\/style>)/g;
  for (const m of html.matchAll(re)) {
    out += minifyMarkup(html.slice(at, m.index), where);
    out += m[1] ? m[1] + minifyScript(m[2], `${where} (script)`, false) + m[3]
                : m[4] + minifyStyle(m[5]) + m[6];
    at = m.index + m[0].length;
  }
  return out + minifyMarkup(html.slice(at), where);
}

// An SVG as a data address: only what an address or a double-quoted attribute cannot hold is
// escaped, so it stays as small as the file.
function svgAddress(svg) {
  const text = svg.replace(/\s+/g, ' ').trim();
  return 'data:image/svg+xml,' + text.replace(/[%#"<>&\x00-\x1f\x7f-\uffff]/g, (c) => encodeURIComponent(c));
}

function inlineIcon(html, dir, where) {
  const re = /<link rel="icon" href="([\w.-]+\.svg)"/;
  const m = re.exec(html);
  if (!m) throw new Error(`${where}: no <link rel="icon" href="NAME.svg"> to write the icon into`);
  return html.replace(re, `<link rel="icon" href="${svgAddress(fs.readFileSync(`${dir}/${m[1]}`, 'utf8'))}"`);
}

function main() {
  const [terserPath, file, ...flags] = process.argv.slice(2);
  if (!terserPath || !file) {
    console.error('usage: node minify.js TERSER_JS FILE [--top-level]');
    process.exit(2);
  }
  try {
    terser = require(terserPath);
    const text = fs.readFileSync(file, 'utf8');
    const inline = flags.indexOf('--inline');
    let out = file.endsWith('.html') ? minifyPage(text, file)
                                     : minifyScript(text, file, flags.includes('--top-level'));
    if (inline >= 0) out = inlineIcon(out, flags[inline + 1], file);
    fs.writeFileSync(file + '.tmp', out);
    fs.renameSync(file + '.tmp', file);
  } catch (e) {
    console.error(`minify.js: ${e.message}`);
    process.exit(1);
  }
}

if (require.main === module) {
  main();
} else {
  module.exports = {
    useTerser(path) { terser = require(path); },
    minifyScript, minifyStyle, minifyPage, svgAddress, inlineIcon,
  };
}
