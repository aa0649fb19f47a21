// The QPalette and the application style sheet of a built theme. The sheet is a template
// whose {tokens} are filled from the theme: {slot} or {slot@opacity} for colours,
// {pt:size} for a font size in logical pixels (scaled by the theme), {family:ui|serif|mono}.
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/theme_data.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace hv {

namespace {

QString rgba(const QColor& c) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Style sheets take indicator images only as files: the drop-down chevron is written once
// per colour into a private temporary folder and named by the sheet.
QString chevronFile(const QColor& color) {
  static QTemporaryDir dir;
  if (!dir.isValid()) return {};
  const QString hex = color.name(QColor::HexRgb).mid(1);
  const QString path = dir.filePath(QStringLiteral("chevron-down-%1.svg").arg(hex));
  if (!QFile::exists(path)) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
                              "<path d='M4 6l4 4 4-4' fill='none' stroke='#%1' stroke-width='1.6' "
                              "stroke-linecap='round' stroke-linejoin='round'/></svg>")
                   .arg(hex)
                   .toUtf8());
  }
  return QDir::fromNativeSeparators(path);
}

QHash<QString, QColor> colorTokens(const ThemeData& t) {
  const HvPalette& p = t.palette;
  const ColorScheme& s = t.colorScheme;
  return {
      {QStringLiteral("bg"), p.bg},
      {QStringLiteral("surface"), p.surface},
      {QStringLiteral("panel"), p.panel},
      {QStringLiteral("card"), p.card},
      {QStringLiteral("cardHover"), p.cardHover},
      {QStringLiteral("border"), p.border},
      {QStringLiteral("primary"), p.primary},
      {QStringLiteral("secondary"), p.secondary},
      {QStringLiteral("onBg"), p.onBg},
      {QStringLiteral("muted"), p.muted},
      {QStringLiteral("faint"), p.faint},
      {QStringLiteral("inputFill"), p.inputFill},
      {QStringLiteral("codeBg"), p.codeBg},
      {QStringLiteral("inlineCodeFg"), p.inlineCodeFg},
      {QStringLiteral("inlineCodeBg"), p.inlineCodeBg},
      {QStringLiteral("primaryContainer"), p.primaryContainer},
      {QStringLiteral("onPrimaryContainer"), p.onPrimaryContainer},
      {QStringLiteral("white"), QColor(255, 255, 255)},
      {QStringLiteral("black"), QColor(0, 0, 0)},
      {QStringLiteral("error"), s.error},
      {QStringLiteral("onError"), s.onError},
      {QStringLiteral("hover"), t.hoverOverlay},
      {QStringLiteral("selection"), t.selectionColor},
      {QStringLiteral("listSelected"), t.listSelectedFill},
      {QStringLiteral("menuFill"), t.menu.fill},
      {QStringLiteral("tooltipFill"), t.tooltip.fill},
      {QStringLiteral("snackAction"), t.snackBar.action},
      {QStringLiteral("snackText"), t.snackBar.text},
      {QStringLiteral("tooltipText"), t.tooltip.text},
      {QStringLiteral("textButton"), t.isDark ? p.onPrimaryContainer : p.primary},
      {QStringLiteral("filledHover"), lerpColor(p.primary, QColor(255, 255, 255), 0.08)},
      {QStringLiteral("filledPressed"), lerpColor(p.primary, QColor(0, 0, 0), 0.10)},
      {QStringLiteral("success"), AppTheme::success(t.isDark)},
      {QStringLiteral("warning"), AppTheme::warning(t.isDark)},
      {QStringLiteral("danger"), AppTheme::danger(t.isDark)},
      {QStringLiteral("info"), AppTheme::info(t.isDark)},
  };
}

// Buttons, fields, chips, cards, menus, lists, progress, scrollbars and the window chrome.
// Tabs, check boxes and radio buttons are drawn by HvStyle, and switches, snack bars and
// progress rings paint themselves.
constexpr char kSheet[] = R"CSS(
QToolTip { background-color: {tooltipFill}; color: {tooltipText}; border: none; border-radius: 8px;
  padding: 6px 10px; font-size: {pt:12.5}; font-weight: 500; }

QPushButton { background-color: transparent; color: {onBg}; border: 1px solid {border}; border-radius: 10px;
  padding: 11px 17px; font-size: {pt:13.5}; font-weight: 600; }
QPushButton:hover { background-color: {hover}; }
QPushButton:pressed { background-color: {primary@0.10}; }
QPushButton:focus { border-color: {primary}; }
QPushButton:disabled { color: {faint}; }
QPushButton[hvRole="filled"] { background-color: {primary}; color: {white};
  border: 1px solid {primary}; padding: 11px 19px; }
QPushButton[hvRole="filled"]:hover { background-color: {filledHover};
  border-color: {filledHover}; }
QPushButton[hvRole="filled"]:pressed { background-color: {filledPressed};
  border-color: {filledPressed}; }
QPushButton[hvRole="filled"]:disabled { background-color: {cardHover};
  border-color: {cardHover}; color: {faint}; }
QPushButton[hvRole="outlined"] { background-color: transparent; color: {onBg}; border: 1px solid {border};
  padding: 11px 17px; }
QPushButton[hvRole="outlined"]:hover { background-color: {hover}; }
QPushButton[hvRole="outlined"]:focus { border-color: {primary}; }
QPushButton[hvRole="outlined"]:disabled { color: {faint}; background-color: transparent; }
QPushButton[hvRole="outlined"][hvTone="danger"] { color: {danger}; border-color: {danger}; }
QPushButton[hvRole="outlined"][hvTone="danger"]:hover { background-color: {danger@0.08}; }
QPushButton[hvRole="filled"][hvTone="danger"] { background-color: {danger}; border-color: {danger}; }
QPushButton[hvRole="filled"][hvTone="danger"]:hover { background-color: {danger@0.86}; border-color: {danger@0.86}; }
QPushButton[hvRole="filled"][hvTone="danger"]:disabled { background-color: {danger@0.55}; border-color: {danger@0.55};
  color: {white}; }
QPushButton[hvRole="outlined"][hvTone="danger"]:focus { border-color: {primary}; background-color: {danger@0.08}; }
QPushButton[hvSize="small"] { padding: 5px 12px; font-size: {pt:12.5}; border-radius: 8px; }
QPushButton[hvRole="filled"][hvSize="small"] { padding: 5px 12px 5px 10px; }
QPushButton[hvRole="text"] { background-color: transparent; color: {textButton}; border: none; border-radius: 8px;
  padding: 8px 12px; }
QPushButton[hvRole="text"]:hover { background-color: {primary@0.08}; }
QPushButton[hvRole="text"]:pressed { background-color: {primary@0.12}; }
QPushButton[hvRole="text"]:disabled { color: {faint}; background-color: transparent; }
QPushButton[hvRole="text"][hvTone="danger"] { color: {danger}; }
QPushButton[hvRole="text"][hvTone="danger"]:hover { background-color: {danger@0.08}; }
QPushButton[hvRole="tonal"] { background-color: {primaryContainer}; color: {onPrimaryContainer};
  border: 1px solid {primaryContainer}; padding: 7px 14px; }
QPushButton[hvRole="tonal"]:hover { background-color: {primary@0.22}; border-color: {primary@0.22}; }
QPushButton[hvRole="tonal"]:disabled { background-color: {cardHover}; border-color: {cardHover}; color: {faint}; }

QPushButton[hvRole="chip"] { background-color: {card}; color: {onBg}; border: 1px solid {border}; border-radius: 8px;
  padding: 5px 9px; font-size: {pt:12.5}; font-weight: 500; }
QPushButton[hvRole="chip"]:hover { background-color: {cardHover}; }
QPushButton[hvRole="chip"]:checked { background-color: {primaryContainer}; color: {onPrimaryContainer};
  border-color: {primaryContainer}; font-weight: 600; }
QPushButton[hvRole="chip"]:disabled { background-color: {panel}; color: {faint}; }

QLabel[hvRole="snackText"] { color: {snackText}; font-size: {pt:13.5}; font-weight: 500; }
QPushButton[hvRole="snackAction"] { background-color: transparent; color: {snackAction}; border: none;
  border-radius: 8px; padding: 6px 10px; font-size: {pt:13.5}; font-weight: 600; }
QPushButton[hvRole="snackAction"]:hover { background-color: {snackAction@0.12}; }

QToolButton { background-color: transparent; color: {muted}; border: none; border-radius: 8px; padding: 6px; }
QToolButton:hover { background-color: {hover}; color: {onBg}; }
QToolButton:pressed, QToolButton:checked { background-color: {primary@0.12}; color: {onBg}; }
QToolButton:disabled { color: {faint}; }
QToolButton::menu-indicator { image: none; width: 0; }
QToolButton[hvRole="tint"] { background-color: {primary@0.08}; border-radius: 6px; padding: 4px; }
QToolButton[hvRole="tint"]:hover { background-color: {primary@0.16}; }

QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox { background-color: {inputFill}; color: {onBg};
  border: 1px solid {border}; border-radius: 10px; padding: 11px 13px; font-size: {pt:15};
  selection-background-color: {selection}; selection-color: {onBg}; }
QTextEdit, QPlainTextEdit { padding: 7px 9px; }
QLineEdit:focus, QAbstractSpinBox:focus, QComboBox:focus { border: 2px solid {primary}; padding: 10px 12px; }
QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid {primary}; padding: 6px 8px; }
QLineEdit[hvError="true"], QTextEdit[hvError="true"], QPlainTextEdit[hvError="true"] { border: 1px solid {error}; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled {
  color: {faint}; background-color: {panel}; }
QComboBox { padding-right: 34px; }
QComboBox:focus { padding-right: 33px; }
QComboBox::drop-down { border: none; width: 32px; subcontrol-origin: padding; subcontrol-position: center right; }
QComboBox::down-arrow { image: url("{chevron}"); width: 16px; height: 16px; }
QComboBox QAbstractItemView { background-color: {menuFill}; color: {onBg}; border: 1px solid {border}; padding: 4px;
  outline: none;
  font-size: {pt:13.5}; font-weight: 500; }
QComboBox QAbstractItemView::item { min-height: 32px; padding: 0 10px; border-radius: 8px; }
QComboBox QAbstractItemView::item:hover, QComboBox QAbstractItemView::item:selected {
  background-color: {hover}; color: {onBg}; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { width: 0; border: none; }

QLabel[hvRole="fieldLabel"] { color: {muted}; font-size: {pt:13.5}; font-weight: 500; }
QLabel[hvRole="fieldLabel"][hvFocused="true"] { color: {primary}; font-size: {pt:13}; font-weight: 600; }
QLabel[hvRole="fieldHelp"] { color: {muted}; font-size: {pt:12}; font-weight: 400; }
QLabel[hvRole="fieldError"] { color: {error}; font-size: {pt:12}; font-weight: 500; }

QFrame[hvRole="card"] { background-color: {card}; border: 1px solid {border}; border-radius: 12px; }
QFrame[hvRole="card"][hvHoverable="true"]:hover { background-color: {cardHover}; }
QFrame[hvRole="panel"] { background-color: {panel}; border: none; }
QFrame[hvRole="dialog"] { background-color: {card}; border: 1px solid {border}; border-radius: 16px; }
QFrame[frameShape="4"] { background-color: {border}; border: none; min-height: 1px; max-height: 1px; }
QFrame[frameShape="5"] { background-color: {border}; border: none; min-width: 1px; max-width: 1px; }
QLabel[hvRole="dialogTitle"] { font-family: "{family:serif}"; font-size: {pt:21}; font-weight: 600; color: {onBg}; }
QLabel[hvRole="dialogContent"] { font-size: {pt:14}; font-weight: 400; color: {onBg}; }
QLabel[hvRole="badge"] { background-color: {primary}; color: {white}; font-size: {pt:10.5}; font-weight: 700;
  border-radius: 8px; padding: 1px 6px; min-width: 4px; }
QLabel[hvRole="code"] { font-family: "{family:mono}"; font-size: {pt:13}; color: {onBg}; background-color: {codeBg};
  border: 1px solid {border}; border-radius: 8px; padding: 8px 12px; }
QLabel[hvRole="inlineCode"] { font-family: "{family:mono}"; color: {inlineCodeFg}; background-color: {inlineCodeBg};
  border-radius: 4px; padding: 1px 4px; }
QDialog { background-color: {card}; }
QLabel[hvRole="statusChip"] { border-radius: 8px; padding: 3px 8px; font-size: {pt:12}; font-weight: 600; }

QFrame[hvRole="appBar"] { background-color: {surface}; border: none; border-bottom: 1px solid {border}; }
QLabel[hvRole="appBarTitle"] { color: {onBg}; font-size: {pt:16}; font-weight: 600; }
QFrame[hvRole="navRail"] { background-color: {surface}; border: none; border-right: 1px solid {border}; }
QToolButton[hvRole="navItem"] { color: {muted}; font-size: {pt:12}; font-weight: 500; border-radius: 12px;
  padding: 6px 4px; }
QToolButton[hvRole="navItem"]:hover { background-color: {hover}; }
QToolButton[hvRole="navItem"]:checked { background-color: {primaryContainer}; color: {onPrimaryContainer};
  font-weight: 600; }

QListView, QTreeView { background-color: transparent; border: none; outline: none; color: {onBg};
  font-size: {pt:14}; font-weight: 500;
  selection-background-color: {listSelected}; selection-color: {onBg}; }
QListView::item { border-radius: 8px; padding: 8px 10px; color: {onBg}; }
QListView::item:hover { background-color: {hover}; }
QListView::item:selected { background-color: {listSelected}; color: {onBg}; }
QListView[hvFocusBorder="true"] { border: 2px solid transparent; border-radius: 10px; }
QListView[hvFocusBorder="true"]:focus { border-color: {primary}; }

QMenu { background-color: {menuFill}; color: {onBg}; border: 1px solid {border}; border-radius: 12px; padding: 6px;
  font-size: {pt:13.5}; font-weight: 500; }
QMenu::item { background-color: transparent; color: {onBg}; padding: 8px 28px 8px 12px; border-radius: 8px; }
QMenu::item:selected { background-color: {hover}; color: {onBg}; }
QMenu::item:disabled { color: {faint}; }
QMenu::icon { padding-left: 10px; }
QMenu::separator { height: 1px; background-color: {border}; margin: 6px 6px; }

QProgressBar { background-color: {cardHover}; border: none; border-radius: 2px; min-height: 4px; max-height: 4px;
  text-align: center; color: transparent; }
QProgressBar::chunk { background-color: {primary}; border-radius: 2px; }

QScrollBar:vertical { background: transparent; width: 10px; margin: 0; border: none; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; border: none; }
QScrollBar::handle:vertical { background-color: {faint@0.4}; border-radius: 3px; min-height: 32px; margin: 2px; }
QScrollBar::handle:horizontal { background-color: {faint@0.4}; border-radius: 3px; min-width: 32px; margin: 2px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background-color: {faint@0.75}; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QTabBar { font-size: {pt:13.5}; font-weight: 600; }
QTabWidget::pane { border: none; }

QCheckBox, QRadioButton { color: {onBg}; spacing: 10px; }
QCheckBox:disabled, QRadioButton:disabled { color: {faint}; }

#TitleBar { background-color: {surface}; border-bottom: 1px solid {border}; }
#TitleBarName { color: {onBg}; font-size: {pt:13.5}; font-weight: 600; }
QToolButton#TitleBarClose:hover { background-color: {danger}; color: {white}; }
)CSS";

QString textRoleRules(const ThemeData& t) {
  QString out;
  for (int i = 0; i < kTextRoleCount; ++i) {
    const auto role = static_cast<TextRole>(i);
    TextStyle style = t.textTheme[role];
    out += QStringLiteral("QLabel[hvText=\"%1\"] { %2 }\n").arg(textRoleName(role), style.css());
  }
  const QList<std::pair<QString, QColor>> tones{
      {QStringLiteral("muted"), t.palette.muted},
      {QStringLiteral("faint"), t.palette.faint},
      {QStringLiteral("primary"), t.palette.primary},
      {QStringLiteral("success"), AppTheme::success(t.isDark)},
      {QStringLiteral("warning"), AppTheme::warning(t.isDark)},
      {QStringLiteral("danger"), AppTheme::danger(t.isDark)},
      {QStringLiteral("info"), AppTheme::info(t.isDark)},
      {QStringLiteral("violet"), AppTheme::violet(t.isDark)},
  };
  for (const auto& [name, color] : tones) {
    out += QStringLiteral("QLabel[hvTone=\"%1\"] { color: %2; }\n").arg(name, rgba(color));
  }
  // Status chips: a tinted fill and outline of the tone's colour.
  for (const auto& [name, color] : tones) {
    out += QStringLiteral(
               "QLabel[hvRole=\"statusChip\"][hvTone=\"%1\"] { color: %2; background-color: %3; "
               "border: 1px solid %4; }\n")
               .arg(name, rgba(color), rgba(AppTheme::statusContainer(color, t.isDark)),
                    rgba(AppTheme::statusBorder(color, t.isDark)));
  }
  return out;
}

}  // namespace

QPalette ThemeData::toQPalette() const {
  const HvPalette& p = palette;
  QPalette pal;
  const auto all = [&pal](QPalette::ColorRole role, const QColor& c) { pal.setColor(QPalette::All, role, c); };
  all(QPalette::Window, p.bg);
  all(QPalette::WindowText, p.onBg);
  all(QPalette::Base, p.inputFill);
  all(QPalette::AlternateBase, p.panel);
  all(QPalette::Text, p.onBg);
  all(QPalette::Button, p.card);
  all(QPalette::ButtonText, p.onBg);
  all(QPalette::BrightText, QColor(255, 255, 255));
  all(QPalette::Highlight, selectionColor);
  all(QPalette::HighlightedText, p.onBg);
  all(QPalette::ToolTipBase, tooltip.fill);
  all(QPalette::ToolTipText, tooltip.text);
  all(QPalette::PlaceholderText, p.faint);
  all(QPalette::Link, isDark ? p.onPrimaryContainer : p.primary);
  all(QPalette::LinkVisited, isDark ? p.onPrimaryContainer : p.primary);
  all(QPalette::Light, p.cardHover);
  all(QPalette::Midlight, p.cardHover);
  all(QPalette::Mid, p.border);
  all(QPalette::Dark, p.border);
  all(QPalette::Shadow, QColor(0, 0, 0));
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    pal.setColor(QPalette::Disabled, role, disabledColor);
  }
  pal.setColor(QPalette::Disabled, QPalette::Button, p.cardHover);
  return pal;
}

QString ThemeData::styleSheet() const {
  const QHash<QString, QColor> colors = colorTokens(*this);
  static const QRegularExpression token(QStringLiteral(R"(\{(pt|family):([\w.]+)\}|\{(\w+)(?:@([0-9.]+))?\})"));
  const QString source = QString::fromUtf8(kSheet);
  QString out;
  out.reserve(source.size() * 2);
  qsizetype last = 0;
  for (auto it = token.globalMatch(source); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(source).mid(last, m.capturedStart() - last);
    last = m.capturedEnd();
    if (m.captured(3) == QLatin1String("chevron")) {
      out += chevronFile(palette.muted);
    } else if (m.captured(1) == QLatin1String("pt")) {
      out += QStringLiteral("%1pt").arg(pixelsToPoints(sized(m.captured(2).toDouble())), 0, 'f', 2);
    } else if (m.captured(1) == QLatin1String("family")) {
      const QString which = m.captured(2);
      out += which == QLatin1String("serif")  ? AppFonts::serifFamily()
             : which == QLatin1String("mono") ? AppFonts::monoFamily()
                                              : fontFamily;
    } else {
      QColor c = colors.value(m.captured(3));
      Q_ASSERT_X(c.isValid(), "ThemeData::styleSheet", qPrintable(m.captured(3)));
      if (!m.captured(4).isEmpty()) c = withOpacity(c, m.captured(4).toDouble());
      out += rgba(c);
    }
  }
  out += QStringView(source).mid(last);
  out += textRoleRules(*this);
  return out;
}

}  // namespace hv
