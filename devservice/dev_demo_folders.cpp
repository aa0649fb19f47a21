// The demo projects' folders on this machine. The linked one lives in a folder of its own
// in the home folder; the other two in the sandbox mirror, which is where the app looks
// for paths under "/halvenor-files".

#include "dev_demo_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace hv::dev {
namespace {

using FileList = std::initializer_list<std::pair<const char*, const char*>>;

void write(const QString& root, FileList files) {
  for (const auto& [relative, text] : files) {
    const QString path = root + QLatin1Char('/') + QLatin1String(relative);
    if (QFileInfo::exists(path)) continue;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
      std::fprintf(stderr, "[devservice] cannot write %s\n", qPrintable(path));
      continue;
    }
    file.write(text);
  }
}

void link(const QString& target, const QString& path) {
  if (QFileInfo(path).isSymLink() || QFileInfo::exists(path)) return;
  QFile::link(target, path);
}

QString home() {
  const QString value = qEnvironmentVariable("HOME");
  return value.isEmpty() ? QDir::homePath() : value;
}

DemoFolders make() {
  DemoFolders folders;
  // The app shows a folder the service names only where a project may live: inside the
  // home folder and outside its dot-folders ("~/.local/share" is one).
  folders.linkedShop = home() + QStringLiteral("/halvenor-devservice/web-shop");
  write(
      folders.linkedShop,
      FileList{{"README.md",
                "# Web shop\n\nA small shop for handmade ceramics.\n\n## How an order flows\n\n"
                "```mermaid\ngraph LR\n  cart[Cart] --> checkout[Checkout]\n  checkout --> pay{Payment}\n"
                "  pay -->|ok| orders[(Orders)]\n  pay -->|declined| cart\n```\n\n"
                "| Part | Folder |\n|---|---|\n| Pages | `src/pages` |\n| API | `api` |\n\n"
                "> Prices are kept in cents.\n\nSee [the API notes](docs/notes.txt).\n"},
               {".gitignore", "node_modules/\ndist/\n.env\n"},
               {".env.example", "PAYMENT_KEY=\n"},
               {"package.json", "{\n  \"name\": \"shop-web\",\n  \"private\": true\n}\n"},
               {"src/pages/index.astro", "---\nconst title = 'Ceramics';\n---\n<h1>{title}</h1>\n"},
               {"src/pages/checkout.astro", "<form method=\"post\"></form>\n"},
               {"src/components/Cart.tsx", "export function Cart() { return null; }\n"},
               {"src/styles/site.css", "body { font-family: sans-serif; }\n"},
               {"api/main.go", "package main\n\nfunc main() {}\n"},
               {"api/handlers/orders.go",
                "package handlers\n\nimport (\n\t\"encoding/json\"\n\t\"net/http\"\n)\n\n"
                "// Order is one checkout, its total in cents.\ntype Order struct {\n\tID    string `json:\"id\"`\n"
                "\tTotal int    `json:\"total\"`\n}\n\n// List answers every order as JSON.\n"
                "func List(w http.ResponseWriter, r *http.Request) {\n\torders := []Order{{ID: \"o-1\", Total: 4200}}\n"
                "\tw.Header().Set(\"Content-Type\", \"application/json\")\n"
                "\t_ = json.NewEncoder(w).Encode(orders)\n}\n"},
               {"api/db/schema.sql", "CREATE TABLE orders (id TEXT PRIMARY KEY);\n"},
               {"docs/architecture.mmd",
                "graph TD\n  browser[Browser] --> pages[Astro pages]\n  pages --> api[Go API]\n"
                "  api --> db[(SQLite)]\n"},
               {"docs/notes.txt", "Receipts next.\n"},
               {"assets/logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n"},
               {"scripts/deploy.sh", "#!/bin/sh\necho deploy\n"}});
  // Two git checkouts (their remotes only), so a connect sheet can scope a token to one:
  // the shop itself in the scp-like form and its API in the URL form.
  write(folders.linkedShop,
        FileList{{".git/config",
                  "[core]\n\trepositoryformatversion = 0\n[remote \"origin\"]\n"
                  "\turl = git@github.com:demo-shop/Shop-Web.git\n\tfetch = +refs/heads/*:refs/remotes/origin/*\n"},
                 {"api/.git/config",
                  "[core]\n\trepositoryformatversion = 0\n[remote \"origin\"]\n"
                  "\turl = https://github.com/demo-shop/shop-api.git\n"}});
  // A link leading out of the project: listed as a file, never entered.
  link(QStringLiteral("/usr/share/doc"), folders.linkedShop + QStringLiteral("/outside-docs"));
  // Files a preview does not read: a log past its size cap, a FIFO and a link to a
  // device (the preview says why, and never waits on them).
  const QString log = folders.linkedShop + QStringLiteral("/logs/build.log");
  if (!QFileInfo::exists(log)) {
    QDir().mkpath(QFileInfo(log).path());
    QFile file(log);
    if (file.open(QIODevice::WriteOnly)) {
      const QByteArray line = "[build] compiling pages and handlers, nothing to report\n";
      for (qint64 written = 0; written < 3 * 1024 * 1024; written += line.size()) file.write(line);
    }
  }
  const QByteArray pipe = QFile::encodeName(folders.linkedShop + QStringLiteral("/logs/live.pipe"));
  if (!QFileInfo::exists(QString::fromLocal8Bit(pipe))) ::mkfifo(pipe.constData(), 0600);
  link(QStringLiteral("/dev/zero"), folders.linkedShop + QStringLiteral("/logs/zeros.log"));

  const QString mirror = home() + QStringLiteral("/halvenor-files");
  folders.notesHostPath = QStringLiteral("/halvenor-files/demo/field-notes");
  write(mirror + QStringLiteral("/demo/field-notes"),
        FileList{{"README.md", "# Field notes\n\nRecord bird sightings offline.\n"},
                 {".halvenor/context.md", "Offline storage first.\n"},
                 {"app/pubspec.yaml", "name: field_notes\n"},
                 {"app/lib/main.dart", "void main() {}\n"},
                 {"app/lib/storage/queue.dart", "class SyncQueue {}\n"},
                 {"data/sightings.json", "[]\n"},
                 {"data/export/2026-11.csv", "species,count\nrobin,2\n"}});
  link(QStringLiteral("/tmp"), mirror + QStringLiteral("/demo/field-notes/scratch"));

  folders.budgetSandboxPath = QStringLiteral("/halvenor-files/demo/budget");
  write(mirror + QStringLiteral("/demo/budget"), FileList{{"budget.py", "print('budget')\n"},
                                                          {".venv-version", "3.11\n"},
                                                          {"import/bank-2026-10.csv", "date,amount\n"},
                                                          {"import/bank-2026-11.csv", "date,amount\n"},
                                                          {"reports/2026-11.md", "# November\n"},
                                                          {"reports/charts/spending.png", ""}});
  return folders;
}

}  // namespace

const DemoFolders& demoFolders() {
  static const DemoFolders folders = make();
  return folders;
}

}  // namespace hv::dev
