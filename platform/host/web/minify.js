// Makes the pages' scripts smaller at build time, in place: every learner
// downloads them.  node minify.js FILE...: a .js file is minified whole; in
// an .html file, each inline <script> (one without src) is.  The minifier
// is Debian's terser (node-terser), found through NODE_PATH.  Names a page
// or a test reaches from outside (window's, the program's exports, the
// factory's own name at the top level) stay as they are: only names local
// to a function are shortened, and no property is renamed.
'use strict';

const fs = require('node:fs');
const { minify } = require('terser');

const Options = {
  ecma: 2020,
  compress: { passes: 2 },
  mangle: true,
  format: { comments: false },
};

async function minified(code, file) {
  const result = await minify(code, Options);
  if (typeof result.code !== 'string' || result.code.length === 0) throw new Error(file + ': terser gave nothing');
  return result.code;
}

async function minifyHtml(text, file) {
  const parts = [];
  const open = /<script(\s[^>]*)?>/g;
  let at = 0, match;
  while ((match = open.exec(text)) !== null) {
    const start = match.index + match[0].length;
    const end = text.indexOf('</script>', start);
    if (end < 0) throw new Error(file + ': a <script> without its end');
    parts.push(text.slice(at, start));
    const code = text.slice(start, end);
    const inline = !/\ssrc\s*=/.test(match[1] || '') && code.trim() !== '';
    parts.push(inline ? await minified(code, file) : code);
    at = end;
    open.lastIndex = end;
  }
  parts.push(text.slice(at));
  return parts.join('');
}

(async () => {
  for (const file of process.argv.slice(2)) {
    const text = fs.readFileSync(file, 'utf8');
    const out = /\.html$/.test(file) ? await minifyHtml(text, file) : await minified(text, file);
    fs.writeFileSync(file, out);
  }
})().catch((e) => {
  console.error('minify.js: ' + (e && e.message ? e.message : e));
  process.exit(1);
});
