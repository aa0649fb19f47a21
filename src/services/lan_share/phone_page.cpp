#include "services/lan_share/phone_page.h"

#include "core/json.h"

namespace hv {

namespace {

// Every name that comes from the folder is put on the page as text (textContent), never
// as markup, so a file called "<img onerror=...>" shows as exactly that.
constexpr const char* kPage = R"HTML(<!DOCTYPE html>
<html lang="en"><head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="referrer" content="no-referrer">
<title>Halvenor File Share</title>
<style>
:root { --bg:#f6f7f9; --card:#fff; --text:#1b1d21; --muted:#6b7280; --line:#e5e7eb; --accent:#2563eb; --ok:#16a34a; }
@media (prefers-color-scheme: dark) { :root { --bg:#111316; --card:#1b1e23; --text:#eceef1; --muted:#9aa1ac; --line:#2a2e35; --accent:#60a5fa; } }
* { box-sizing:border-box; }
body { margin:0; font:15px/1.4 -apple-system, system-ui, "Segoe UI", Roboto, sans-serif; background:var(--bg); color:var(--text); padding-bottom:84px; }
header { position:sticky; top:0; background:var(--card); border-bottom:1px solid var(--line); padding:12px 16px 8px; z-index:2; }
h1 { font-size:17px; margin:0 0 8px; display:flex; align-items:center; gap:8px; }
.dot { width:9px; height:9px; border-radius:50%; background:var(--ok); display:inline-block; }
#crumbs { display:flex; flex-wrap:wrap; gap:4px; align-items:center; font-size:14px; margin-bottom:8px; }
#crumbs a { color:var(--accent); text-decoration:none; cursor:pointer; }
#crumbs .sep { color:var(--muted); }
.tools { display:flex; gap:8px; align-items:center; }
#search { flex:1; padding:8px 10px; border:1px solid var(--line); border-radius:8px; background:var(--bg); color:var(--text); font-size:15px; }
#sort { padding:7px; border:1px solid var(--line); border-radius:8px; background:var(--bg); color:var(--text); }
#count { color:var(--muted); font-size:13px; margin-top:6px; }
#banner { display:none; margin:10px 16px 0; padding:8px 10px; border-radius:8px; background:#fef3c7; color:#92400e; font-size:13px; }
ul { list-style:none; margin:0; padding:0; }
li { display:flex; align-items:center; gap:12px; padding:10px 16px; border-bottom:1px solid var(--line); background:var(--card); cursor:pointer; }
.icon { font-size:22px; width:28px; text-align:center; }
.main { flex:1; min-width:0; }
.name { white-space:nowrap; overflow:hidden; text-overflow:ellipsis; }
.sub { color:var(--muted); font-size:12px; }
.end { color:var(--muted); font-size:18px; }
.get { color:var(--accent); font-weight:600; font-size:14px; }
#empty, #error { padding:28px 16px; text-align:center; color:var(--muted); }
#spinner { display:none; margin:24px auto; width:28px; height:28px; border:3px solid var(--line); border-top-color:var(--accent); border-radius:50%; animation:spin .8s linear infinite; }
@keyframes spin { to { transform:rotate(360deg); } }
footer { position:fixed; left:0; right:0; bottom:0; background:var(--card); border-top:1px solid var(--line); padding:10px 16px; }
#upload { width:100%; padding:12px; border:0; border-radius:10px; background:var(--accent); color:#fff; font-size:16px; font-weight:600; }
#upload:disabled { opacity:.6; }
#status { font-size:13px; color:var(--muted); margin-top:6px; min-height:1em; }
progress { width:100%; display:none; margin-top:6px; }
</style></head>
<body>
<header>
  <h1><span class="dot"></span><span>Halvenor File Share</span></h1>
  <nav id="crumbs"></nav>
  <div class="tools">
    <input id="search" type="search" placeholder="Search this folder" autocomplete="off">
    <select id="sort" aria-label="Sort">
      <option value="latest">Latest</option><option value="name">Name</option><option value="size">Size</option>
    </select>
  </div>
  <div id="count"></div>
</header>
<div id="banner"></div>
<div id="spinner"></div>
<ul id="list"></ul>
<div id="empty" hidden></div>
<div id="error" hidden></div>
<footer>
  <button id="upload"><span>⬆️</span> <span id="uploadLabel">Upload to this folder</span></button>
  <input id="picker" type="file" multiple hidden>
  <progress id="bar" max="1" value="0"></progress>
  <div id="status"></div>
</footer>
<script>
const TOKEN = __TOKEN__;
let current = '';
let items = [];
let truncated = false;
const $ = (id) => document.getElementById(id);
const q = (s) => encodeURIComponent(s);
const join = (a, b) => a ? a + '/' + b : b;

function fmtSize(n) {
  if (n < 1024) return n + ' B';
  if (n < 1048576) return (n / 1024).toFixed(1) + ' KB';
  if (n < 1073741824) return (n / 1048576).toFixed(1) + ' MB';
  return (n / 1073741824).toFixed(2) + ' GB';
}
const MONTHS = ['Jan','Feb','Mar','Apr','May','Jun','Jul','Aug','Sep','Oct','Nov','Dec'];
function fmtAge(ms) {
  if (!ms) return '';
  const now = Date.now();
  const s = Math.max(0, (now - ms) / 1000);
  if (s < 60) return 'just now';
  if (s < 3600) return Math.floor(s / 60) + 'm ago';
  if (s < 86400) return Math.floor(s / 3600) + 'h ago';
  if (s < 7 * 86400) return Math.floor(s / 86400) + 'd ago';
  const d = new Date(ms);
  let t = MONTHS[d.getMonth()] + ' ' + d.getDate();
  if (d.getFullYear() !== new Date(now).getFullYear()) t += ', ' + d.getFullYear();
  return t;
}
function iconFor(item) {
  if (item.isDir) return '📁';
  const dot = item.name.lastIndexOf('.');
  const ext = dot >= 0 ? item.name.slice(dot + 1).toLowerCase() : '';
  const groups = [
    ['🖼️', ['png','jpg','jpeg','gif','webp','svg','bmp','heic']],
    ['🎬', ['mp4','mov','avi','mkv','webm']],
    ['🎵', ['mp3','wav','m4a','flac','ogg']],
    ['📕', ['pdf']],
    ['🗜️', ['zip','tar','gz','tgz','rar','7z']],
    ['📄', ['doc','docx','txt','md','rtf']],
    ['📊', ['xls','xlsx','csv']],
    ['📜', ['js','ts','py','java','kt','go','rs','c','cpp','h','json','yaml','yml','html','css','sh']],
  ];
  for (const [icon, exts] of groups) if (exts.includes(ext)) return icon;
  return '📄';
}
function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}
function renderCrumbs() {
  const c = $('crumbs');
  c.replaceChildren();
  const home = el('a', '', '🏠 Home');
  home.onclick = () => load('');
  c.append(home);
  let acc = '';
  for (const seg of current ? current.split('/') : []) {
    acc = join(acc, seg);
    const target = acc;
    c.append(el('span', 'sep', '›'));
    const a = el('a', '', seg);
    a.onclick = () => load(target);
    c.append(a);
  }
}
function render() {
  const filter = $('search').value.trim().toLowerCase();
  const sort = $('sort').value;
  let shown = items.filter((i) => !filter || i.name.toLowerCase().includes(filter));
  shown.sort((a, b) => {
    if (a.isDir !== b.isDir) return a.isDir ? -1 : 1;
    if (sort === 'name') return a.name.toLowerCase().localeCompare(b.name.toLowerCase());
    if (sort === 'size') return b.size - a.size;
    return b.modified - a.modified;
  });
  const total = items.length;
  let count = shown.length + (shown.length === 1 ? ' item' : ' items');
  if (shown.length < total) count += ' (of ' + total + ')';
  $('count').textContent = count;
  const list = $('list');
  list.replaceChildren();
  for (const item of shown) {
    const li = el('li');
    li.append(el('span', 'icon', iconFor(item)));
    const main = el('div', 'main');
    main.append(el('div', 'name', item.name));
    const age = fmtAge(item.modified);
    const sub = item.isDir ? age : (age ? fmtSize(item.size) + ' · ' + age : fmtSize(item.size));
    main.append(el('div', 'sub', sub));
    li.append(main);
    const path = join(current, item.name);
    if (item.isDir) {
      li.append(el('span', 'end', '›'));
      li.onclick = () => load(path);
    } else {
      li.append(el('span', 'get', 'Get'));
      li.onclick = () => { window.location.href = '/download?t=' + q(TOKEN) + '&path=' + q(path); };
    }
    list.append(li);
  }
  const empty = $('empty');
  empty.hidden = shown.length > 0;
  empty.textContent = filter ? 'No matches' : 'This folder is empty';
  const banner = $('banner');
  banner.style.display = truncated ? 'block' : 'none';
  banner.textContent = truncated ? 'Large folder — showing first ' + total + '. Use search to find a file.' : '';
}
async function load(path) {
  current = path;
  renderCrumbs();
  $('error').hidden = true;
  $('empty').hidden = true;
  $('list').replaceChildren();
  $('spinner').style.display = 'block';
  try {
    const res = await fetch('/list?t=' + q(TOKEN) + '&path=' + q(path), { cache: 'no-store' });
    const text = await res.text();
    if (!res.ok) throw new Error(text || ('HTTP ' + res.status));
    const data = JSON.parse(text);
    items = data.items || [];
    truncated = !!data.truncated;
    render();
  } catch (e) {
    items = [];
    $('count').textContent = '';
    const err = $('error');
    err.hidden = false;
    err.textContent = 'Error: ' + (e && e.message ? e.message : String(e));
  } finally {
    $('spinner').style.display = 'none';
  }
}
function upload(files) {
  if (!files.length) return;
  const form = new FormData();
  for (const f of files) form.append('file', f, f.name);
  const btn = $('upload');
  const bar = $('bar');
  btn.disabled = true;
  $('uploadLabel').textContent = 'Uploading…';
  $('status').textContent = 'Sending ' + files.length + ' file(s)…';
  bar.style.display = 'block';
  bar.value = 0;
  const xhr = new XMLHttpRequest();
  xhr.open('POST', '/upload?t=' + q(TOKEN) + '&path=' + q(current));
  xhr.upload.onprogress = (e) => { if (e.lengthComputable) bar.value = e.loaded / e.total; };
  const done = () => { btn.disabled = false; $('uploadLabel').textContent = 'Upload to this folder'; bar.style.display = 'none'; $('picker').value = ''; };
  xhr.onload = () => {
    let msg = '✅ Uploaded.';
    try { const r = JSON.parse(xhr.responseText); if (typeof r.saved === 'number') msg = '✅ Uploaded ' + r.saved + ' file(s).'; } catch (_) {}
    $('status').textContent = msg;
    done();
    load(current);
  };
  xhr.onerror = () => { $('status').textContent = '❌ Upload failed.'; done(); };
  xhr.send(form);
}
$('search').addEventListener('input', render);
$('sort').addEventListener('change', render);
$('upload').addEventListener('click', () => $('picker').click());
$('picker').addEventListener('change', (e) => upload(Array.from(e.target.files)));
load('');
</script>
</body></html>
)HTML";

}  // namespace

QByteArray phonePageHtml(const QString& token) {
  QByteArray literal = json::dump(Json(token.toStdString()));
  // Inside a script element "</" would end it; the token never has one, but be exact.
  literal.replace("</", "<\\/");
  QByteArray page(kPage);
  page.replace("__TOKEN__", literal);
  return page;
}

}  // namespace hv
