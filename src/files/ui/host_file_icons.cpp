#include "files/ui/host_file_icons.h"

#include "shared/ui/line_icon.h"
#include "theme/app_theme.h"

#include <QHash>

namespace hv {

namespace {

struct KindByExtension {
  const char* extensions;
  HostFileKind kind;
};

constexpr KindByExtension kExtensions[] = {
    {"dart", HostFileKind::dart},
    {"java kt gradle", HostFileKind::jvm},
    {"py", HostFileKind::python},
    {"js ts jsx tsx", HostFileKind::script},
    {"json yaml yml toml", HostFileKind::data},
    {"md markdown", HostFileKind::markdown},
    {"mmd", HostFileKind::diagram},
    {"txt log", HostFileKind::text},
    {"sh bash zsh bat ps1", HostFileKind::shell},
    {"html css scss", HostFileKind::web},
    {"xml", HostFileKind::xml},
    {"sql", HostFileKind::sql},
    {"png jpg jpeg gif svg webp", HostFileKind::image},
    {"zip tar gz tgz rar 7z", HostFileKind::archive},
    {"pdf", HostFileKind::pdf},
    {"rs", HostFileKind::rust},
    {"go", HostFileKind::go},
    {"swift c cpp h hpp cs", HostFileKind::cFamily},
};

const QHash<QString, HostFileKind>& kindsByExtension() {
  static const QHash<QString, HostFileKind> table = [] {
    QHash<QString, HostFileKind> built;
    for (const auto& row : kExtensions)
      for (const QString& extension : QString::fromLatin1(row.extensions).split(QLatin1Char(' ')))
        built.insert(extension, row.kind);
    return built;
  }();
  return table;
}

// Outlines on a 24-unit grid (class "s" stroked, "f" filled).
QString body(HostFileKind kind) {
  static const QString page =
      QStringLiteral(R"(<path class="s" d="M6 3h8l5 5v12a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z"/>)"
                     R"(<path class="s" d="M14 3v5h5"/>)");
  switch (kind) {
    case HostFileKind::folder:
      return QStringLiteral(
          R"(<path class="f" d="M3 6.5A1.5 1.5 0 0 1 4.5 5h4.6l2 2.2h8.4A1.5 1.5 0 0 1 21 8.7v9.8a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18.5z"/>)");
    case HostFileKind::dart:
      return QStringLiteral(R"(<path class="s" d="M12 3l9 9-9 9-9-9z"/><path class="s" d="M12 8l4 4-4 4-4-4z"/>)");
    case HostFileKind::jvm:
      return QStringLiteral(R"(<path class="s" d="M4 9h13v5a5 5 0 0 1-5 5H9a5 5 0 0 1-5-5z"/>)"
                            R"(<path class="s" d="M17 10.5h1.5a2 2 0 0 1 0 4H17M8 3.5v3M11.5 3.5v3"/>)");
    case HostFileKind::python:
    case HostFileKind::shell:
      return QStringLiteral(R"(<rect class="s" x="3" y="4.5" width="18" height="15" rx="2"/>)"
                            R"(<path class="s" d="M7 10l3 2.5L7 15M12.5 15.5H17"/>)");
    case HostFileKind::script:
      return QStringLiteral(
          R"(<rect class="s" x="3.5" y="3.5" width="17" height="17" rx="2"/>)"
          R"(<path class="s" d="M10.5 9v6.5a1.8 1.8 0 0 1-3.3 1M17 9.5a2 2 0 0 0-3.5.6c0 2.4 3.8 1.4 3.8 3.9a2 2 0 0 1-3.8.8"/>)");
    case HostFileKind::data:
      return QStringLiteral(R"(<path class="s" d="M8 4H7a2 2 0 0 0-2 2v3.5L3.5 12 5 14.5V18a2 2 0 0 0 2 2h1)"
                            R"(M16 4h1a2 2 0 0 1 2 2v3.5l1.5 2.5-1.5 2.5V18a2 2 0 0 1-2 2h-1"/>)");
    case HostFileKind::markdown:
    case HostFileKind::text:
      return page + QStringLiteral(R"(<path class="s" d="M8.5 12.5h7M8.5 16h7"/>)");
    case HostFileKind::diagram:
      return QStringLiteral(R"(<rect class="s" x="3.5" y="3.5" width="7" height="5" rx="1"/>)"
                            R"(<rect class="s" x="13.5" y="15.5" width="7" height="5" rx="1"/>)"
                            R"(<path class="s" d="M7 8.5V18h6.5"/>)");
    case HostFileKind::web:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="8.5"/>)"
          R"(<path class="s" d="M3.5 12h17M12 3.5c2.5 2.4 3.5 5.2 3.5 8.5s-1 6.1-3.5 8.5c-2.5-2.4-3.5-5.2-3.5-8.5s1-6.1 3.5-8.5z"/>)");
    case HostFileKind::xml:
    case HostFileKind::go:
    case HostFileKind::cFamily:
      return QStringLiteral(R"(<path class="s" d="M8.5 7l-5 5 5 5M15.5 7l5 5-5 5"/>)");
    case HostFileKind::sql:
      return QStringLiteral(
          R"(<ellipse class="s" cx="12" cy="6" rx="7.5" ry="2.5"/>)"
          R"(<path class="s" d="M4.5 6v12c0 1.4 3.4 2.5 7.5 2.5s7.5-1.1 7.5-2.5V6M4.5 12c0 1.4 3.4 2.5 7.5 2.5s7.5-1.1 7.5-2.5"/>)");
    case HostFileKind::image:
      return QStringLiteral(
          R"(<rect class="s" x="3.5" y="4.5" width="17" height="15" rx="2"/>)"
          R"(<path class="s" d="M3.5 16.5l5-5 4 4 2.5-2.5 5.5 5.5"/><circle class="f" cx="15.5" cy="9" r="1.6"/>)");
    case HostFileKind::archive:
      return QStringLiteral(R"(<rect class="s" x="3.5" y="4" width="17" height="4.5" rx="1"/>)"
                            R"(<path class="s" d="M5 8.5V19a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1V8.5M10 12h4"/>)");
    case HostFileKind::pdf:
      return page +
             QStringLiteral(
                 R"(<path class="s" d="M8.5 17v-4.5h1.5a1.3 1.3 0 0 1 0 2.6H8.5M13 12.5h2.5M13 12.5V17M13 14.8h2"/>)");
    case HostFileKind::rust:
      return QStringLiteral(
          R"(<rect class="s" x="6" y="6" width="12" height="12" rx="1.5"/><rect class="s" x="9.5" y="9.5" width="5" height="5"/>)"
          R"(<path class="s" d="M9.5 3v3M14.5 3v3M9.5 18v3M14.5 18v3M3 9.5h3M3 14.5h3M18 9.5h3M18 14.5h3"/>)");
    case HostFileKind::other:
      break;
  }
  return page;
}

}  // namespace

HostFileKind hostFileKindOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return HostFileKind::other;
  return kindsByExtension().value(name.mid(dot + 1).toLower(), HostFileKind::other);
}

QColor hostFileKindColor(HostFileKind kind, bool isDark) {
  switch (kind) {
    case HostFileKind::folder:
    case HostFileKind::dart:
      return AppTheme::primary(isDark);
    case HostFileKind::jvm:
      return QColor(0xF5, 0x7C, 0x00);
    case HostFileKind::python:
      return QColor(0x1E, 0x88, 0xE5);
    case HostFileKind::script:
      return QColor(0xFF, 0xA0, 0x00);
    case HostFileKind::data:
      return QColor(0x43, 0xA0, 0x47);
    case HostFileKind::markdown:
      return QColor(0x78, 0x90, 0x9C);
    case HostFileKind::diagram:
    case HostFileKind::cFamily:
      return QColor(0xAB, 0x47, 0xBC);
    case HostFileKind::shell:
      return QColor(0x75, 0x75, 0x75);
    case HostFileKind::web:
      return QColor(0xFF, 0x70, 0x43);
    case HostFileKind::xml:
      return QColor(0xFF, 0xA7, 0x26);
    case HostFileKind::sql:
      return QColor(0x5C, 0x6B, 0xC0);
    case HostFileKind::image:
      return QColor(0x00, 0x96, 0x88);
    case HostFileKind::pdf:
      return QColor(0xE5, 0x39, 0x35);
    case HostFileKind::rust:
      return QColor(0xE6, 0x4A, 0x19);
    case HostFileKind::go:
      return QColor(0x00, 0xAC, 0xC1);
    case HostFileKind::text:
    case HostFileKind::archive:
    case HostFileKind::other:
      break;
  }
  return AppTheme::muted(isDark);
}

QPixmap hostFileKindPixmap(HostFileKind kind, int size, bool isDark, qreal devicePixelRatio) {
  return lineIconPixmap(body(kind), size, hostFileKindColor(kind, isDark), devicePixelRatio);
}

namespace HostFileBrowserIcons {
QString sidebar() {
  return QStringLiteral(
      R"(<rect class="s" x="3" y="4.5" width="18" height="15" rx="2"/><path class="s" d="M9.5 4.5v15"/>)");
}
QString arrowUp() { return QStringLiteral(R"(<path class="s" d="M12 20V4M6 10l6-6 6 6"/>)"); }
QString reveal() {
  return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="6.5"/><circle class="f" cx="12" cy="12" r="2.5"/>)"
                        R"(<path class="s" d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3"/>)");
}
QString copy() {
  return QStringLiteral(
      R"(<rect class="s" x="8.5" y="8.5" width="12" height="12" rx="1.5"/>)"
      R"(<path class="s" d="M15.5 8.5V5a1.5 1.5 0 0 0-1.5-1.5H5A1.5 1.5 0 0 0 3.5 5v9A1.5 1.5 0 0 0 5 15.5h3.5"/>)");
}
QString refresh() {
  return QStringLiteral(R"(<path class="s" d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3"/><path class="s" d="M19.5 4v4.5H15"/>)");
}
QString settings() {
  return QStringLiteral(
      R"(<circle class="s" cx="12" cy="12" r="3"/>)"
      R"(<path class="s" d="M12 3l1.6 2.3 2.7-.6.6 2.7L19.2 9 18 11.5l1.2 2.5-2.3 1.6-.6 2.7-2.7-.6L12 20l-1.6-2.3-2.7.6-.6-2.7L4.8 14 6 11.5 4.8 9l2.3-1.6.6-2.7 2.7.6z"/>)");
}
QString eye() {
  return QStringLiteral(R"(<path class="s" d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/>)"
                        R"(<circle class="s" cx="12" cy="12" r="3"/>)");
}
QString code() { return QStringLiteral(R"(<path class="s" d="M8.5 7L3.5 12l5 5M15.5 7l5 5-5 5"/>)"); }
QString close() { return QStringLiteral(R"(<path class="s" d="M6 6l12 12M18 6L6 18"/>)"); }
QString openExternal() {
  return QStringLiteral(R"(<path class="s" d="M13.5 4.5h6v6M19.5 4.5l-8 8"/>)"
                        R"(<path class="s" d="M17.5 14v4.5a1 1 0 0 1-1 1h-11a1 1 0 0 1-1-1v-11a1 1 0 0 1 1-1H10"/>)");
}
}  // namespace HostFileBrowserIcons

}  // namespace hv
