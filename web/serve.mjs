// Serves the built web site, compressed as a web server would (brotli, else gzip), with
// no caching by the browser's HTTP cache: the service worker is the one offline copy.
//   node web/serve.mjs --root DIR [--host ADDR] [--port N]
// Imported by the browser tests, which serve on 127.0.0.1 and count the requests.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
  ".png": "image/png",
};
const ALREADY_COMPRESSED = new Set([".png"]);

// Resolves with { server, url, requests, paths } once listening: requests counts every
// request, paths lists the first thousand.
export function serve({ root, host = "127.0.0.1", port = 0 }) {
  const base = path.resolve(root);
  const compressed = new Map(); // "file|encoding" -> { mtimeMs, body }
  const state = { requests: 0, paths: [] };
  const server = http.createServer((req, res) => {
    state.requests++;
    if (state.paths.length < 1000) state.paths.push(req.url);
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    let urlPath;
    try {
      urlPath = decodeURIComponent(new URL(req.url, "http://x").pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (urlPath.endsWith("/")) urlPath += "index.html";
    const file = path.join(base, path.normalize(urlPath));
    if (!file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) {
        res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
      }
      const ext = path.extname(file);
      const headers = {
        "Content-Type": TYPES[ext] || "application/octet-stream",
        "Cache-Control": "no-cache",
        "Vary": "Accept-Encoding",
      };
      const accepts = String(req.headers["accept-encoding"] || "");
      const encoding = ALREADY_COMPRESSED.has(ext) ? null : accepts.includes("br") ? "br" : accepts.includes("gzip") ? "gzip" : null;
      let body;
      try {
        // The build's compressed copy when it is as new as the file; else compressed here.
        const copy = encoding && file + (encoding === "br" ? ".br" : ".gz");
        const copyStat = copy && fs.existsSync(copy) ? fs.statSync(copy) : null;
        // (compressors keep the file's time to the second only)
        if (copyStat && Math.floor(copyStat.mtimeMs / 1000) >= Math.floor(stat.mtimeMs / 1000)) {
          body = fs.readFileSync(copy);
          headers["Content-Encoding"] = encoding;
        } else {
          body = fs.readFileSync(file);
        }
        if (encoding && !headers["Content-Encoding"]) {
          const key = file + "|" + encoding;
          const hit = compressed.get(key);
          if (hit && hit.mtimeMs === stat.mtimeMs) {
            body = hit.body;
          } else {
            body = encoding === "br"
              ? zlib.brotliCompressSync(body, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 5 } })
              : zlib.gzipSync(body, { level: 9 });
            compressed.set(key, { mtimeMs: stat.mtimeMs, body });
          }
          headers["Content-Encoding"] = encoding;
        }
      } catch (e) {
        res.writeHead(500, { "Content-Type": "text/plain" }).end(String(e) + "\n");
        return;
      }
      headers["Content-Length"] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => {
      const address = server.address();
      const shown = address.family === "IPv6" ? `[${address.address}]` : address.address;
      resolve({
        server,
        url: `http://${shown}:${address.port}/`,
        get requests() { return state.requests; },
        get paths() { return state.paths.slice(); },
      });
    });
  });
}

function argument(args, name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const root = argument(args, "--root", null);
  if (!root || !fs.existsSync(path.join(root, "index.html"))) {
    console.error(`serve: no web site at ${root} (build the web preset first)`);
    process.exit(2);
  }
  const port = Number(argument(args, "--port", "8080"));
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve: the port must be a number from 0 to 65535, not ${argument(args, "--port", "")}`);
    process.exit(2);
  }
  serve({ root, host: argument(args, "--host", "127.0.0.1"), port }).then(
    ({ url }) => console.log(`Scrap Town is served at ${url}  (Ctrl-C stops)`),
    (e) => {
      console.error(`serve: ${e.message}`);
      process.exit(1);
    });
}
