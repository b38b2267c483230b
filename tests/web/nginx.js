// Debian's nginx for the browser tests, as the current user on 127.0.0.1:
// its own prefix, configuration, logs and temporary folders in a scratch
// folder.  Its server is dist/nginx-khosop.conf with the scratch folder's
// paths put in place of the sample's, serving the built site and the
// results collection from one origin; `locations` adds the test's own
// locations to that server.  stop() and start() stop it and start it again
// on the same port.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const net = require('node:net');
const path = require('node:path');
const { spawn } = require('node:child_process');

const nginx = process.env.KHOSOP_NGINX || '/usr/sbin/nginx';
const sample = path.resolve(__dirname, '../../dist/nginx-khosop.conf');

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// What the sample says, with each of the sample's own values in place.
function serverConf(root, port, extra) {
  let conf = fs.readFileSync(sample, 'utf8');
  const put = [
    ['listen 80;', 'listen 127.0.0.1:' + port + ';'],
    ['/srv/khosop', root],
  ];
  for (const [from, to] of put) {
    if (!conf.includes(from)) throw new Error(sample + ' no longer says "' + from + '"');
    conf = conf.split(from).join(to);
  }
  const end = conf.lastIndexOf('}');
  return conf.slice(0, end) + '    include ' + extra + ';\n' + conf.slice(end);
}

// site: the folder the page is served from.  Resolves to the server, with
// url, results (the collection's folder), stop(), start() and close().
async function startNginx(site, locations = '') {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'khosop-nginx-'));
  for (const d of ['logs', 'temp', 'results']) fs.mkdirSync(path.join(root, d));
  fs.symlinkSync(site, path.join(root, 'site'));
  let port = 0;
  fs.writeFileSync(path.join(root, 'extra.conf'), locations);
  const temp = (n) => path.join(root, 'temp', n);
  const user = os.userInfo();
  fs.writeFileSync(path.join(root, 'nginx.conf'), [
    // As root, its workers would be nobody's, who may not write here.
    user.uid === 0 ? 'user root;' : '',
    'daemon off;',
    'worker_processes 2;',
    'pid ' + path.join(root, 'logs', 'nginx.pid') + ';',
    // Its notices on stderr: "start worker processes" says that it listens.
    'error_log stderr notice;',
    'events { worker_connections 256; }',
    'http {',
    '  include /etc/nginx/mime.types;',
    '  default_type application/octet-stream;',
    // What the page sends with each request, for the tests to read (puts()).
    '  log_format khosop "$request_method $uri $status [$http_if_none_match] [$content_type]";',
    '  access_log ' + path.join(root, 'logs', 'access.log') + ' khosop;',
    '  client_body_temp_path ' + temp('body') + ';',
    '  proxy_temp_path ' + temp('proxy') + ';',
    '  fastcgi_temp_path ' + temp('fastcgi') + ';',
    '  uwsgi_temp_path ' + temp('uwsgi') + ';',
    '  scgi_temp_path ' + temp('scgi') + ';',
    '  include ' + path.join(root, 'server.conf') + ';',
    '}', ''].join('\n'));

  let child = null, exited = null, log = '';
  const server = {
    root,
    get url() { return 'http://127.0.0.1:' + port + '/'; },
    results: path.join(root, 'results'),
    get log() { return log; },

    // Each PUT the server has logged: { uri, status, ifNoneMatch, type }.
    puts() {
      const lines = fs.readFileSync(path.join(root, 'logs', 'access.log'), 'utf8').split('\n');
      return lines.map((l) => /^PUT (\S+) (\d+) \[(.*?)\] \[(.*?)\]$/.exec(l)).filter(Boolean)
        .map(([, uri, status, ifNoneMatch, type]) => ({ uri, status: Number(status), ifNoneMatch, type }));
    },

    start() {
      return new Promise((resolve, reject) => {
        const args = ['-p', root, '-c', path.join(root, 'nginx.conf'), '-e', 'stderr'];
        child = spawn(nginx, args, { stdio: ['ignore', 'ignore', 'pipe'] });
        let listening = false;
        exited = new Promise((done) => child.on('exit', (code, signal) => {
          child = null;
          if (!listening) reject(new Error('nginx ended (' + (signal || code) + '):\n' + log));
          done();
        }));
        child.on('error', reject);
        child.stderr.setEncoding('utf8');
        child.stderr.on('data', (text) => {
          log += text;
          if (!listening && /start worker process/.test(log)) { listening = true; resolve(); }
        });
      });
    },

    // Graceful shutdown: requests under way are answered and logged (a fast
    // one can end a worker between its answer and its log line, and puts()
    // would miss a PUT the page saw answered), then every connection closes
    // and nothing more is taken.
    async stop() {
      if (!child) return;
      child.kill('SIGQUIT');
      await exited;
    },

    async close() {
      await server.stop();
      fs.rmSync(root, { recursive: true, force: true });
    },
  };
  // The free port found is free only until nginx takes it: another process
  // (a test beside this one, any outgoing connection) may take it first.
  // Then it is tried again on another one.
  for (let tries = 1; ; ++tries) {
    port = await freePort();
    fs.writeFileSync(path.join(root, 'server.conf'), serverConf(root, port, path.join(root, 'extra.conf')));
    try {
      await server.start();
      return server;
    } catch (e) {
      if (tries === 20 || !/Address already in use/.test(log)) throw e;
      log = '';
    }
  }
}

module.exports = { startNginx };
