#include "settings/ui/settings_sections.h"

#include "settings/settings_cubit.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/flow_layout.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "theme/theme_cubit.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv::settings_views {

namespace {

constexpr int kOptionIcon = 20;

QColor withAlpha(QColor c, double a) {
  c.setAlphaF(a);
  return c;
}

/// Replaces `body` (the section's content, a _SettingsScroll) with a fresh one.
_SettingsScroll* freshScroll(QWidget* section, QWidget*& body) {
  auto* scroll = new _SettingsScroll(section);
  if (body) {
    delete section->layout()->replaceWidget(body, scroll);  // the old item is ours to free
    // Out of the tree at once (screen readers and lookups see only the new one); deleted
    // once the tap that rebuilt the section has returned.
    body->hide();
    body->setParent(nullptr);
    body->deleteLater();
  } else {
    section->layout()->addWidget(scroll);
  }
  body = scroll;
  return scroll;
}

QVBoxLayout* bareColumn(QWidget* w) {
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  return l;
}

void paintCheckCircle(QPainter& p, const QPointF& centre, const QColor& color) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(centre, 9, 9);
  p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath tick;
  tick.moveTo(centre + QPointF(-4, 0.2));
  tick.lineTo(centre + QPointF(-1.2, 3));
  tick.lineTo(centre + QPointF(4.2, -2.8));
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);
  p.restore();
}

}  // namespace

QCoro::Task<bool> _confirmSignOut(QWidget* parent) {
  ChoiceDialogSpec spec;
  spec.icon = GlyphIcon::Logout;
  spec.title = QStringLiteral("Sign out?");
  spec.blocks = {{DialogBlock::Kind::Body,
                  QStringLiteral("You will be returned to the sign-in screen. Your chats and projects stay where they "
                                 "are and come back when you sign in again.")}};
  spec.choices = {{QStringLiteral("Cancel"), false, CardDialog::ActionKind::Text},
                  {QStringLiteral("Sign out"), true, CardDialog::ActionKind::Primary}};
  const std::optional<bool> answer = co_await askChoice(parent, std::move(spec));
  co_return answer.value_or(false);
}

// --- _ThemeOption ---------------------------------------------------------------------

_ThemeOption::_ThemeOption(const QString& label, GlyphIcon icon, bool selected, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), selected_(selected) {
  setText(label);
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setProperty("hvOwnFocus", true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleRole(this, int(QAccessible::RadioButton));
  setAccessibleChecked(this, selected);
}

QSize _ThemeOption::sizeHint() const { return {300, 48}; }

void _ThemeOption::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  const QColor primary = AppTheme::primary(dark);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (selected_) {
    p.setPen(QPen(primary, 1.5));
    p.setBrush(withAlpha(primary, 0.10));
  } else {
    p.setPen(QPen(withAlpha(AppTheme::border(dark), 0.5), 1));
    p.setBrush(underMouse() ? AppTheme::cardHover(dark) : AppTheme::cardBg(dark));
  }
  p.drawRoundedRect(box, 10, 10);
  if (showsFocusIndicator(this)) {
    p.setPen(QPen(focusRingFor(this).color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(-0.5, -0.5, 0.5, 0.5), 10, 10);
  }
  const QColor ink = selected_ ? primary : AppTheme::onBg(dark);
  p.drawPixmap(QPointF(14, (height() - kOptionIcon) / 2.0),
               glyphPixmap(icon_, kOptionIcon, selected_ ? primary : AppTheme::muted(dark), devicePixelRatioF()));
  QFont f = font();
  f.setPixelSize(14);
  f.setWeight(selected_ ? QFont::DemiBold : QFont::Normal);
  p.setFont(f);
  p.setPen(ink);
  p.drawText(QRectF(14 + kOptionIcon + 12, 0, width() - 90, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  if (selected_) paintCheckCircle(p, QPointF(width() - 24, height() / 2.0), primary);
}

// --- _ThemePreview --------------------------------------------------------------------

_ThemePreview::_ThemePreview(HvPalette palette, QWidget* parent) : QWidget(parent), palette_(std::move(palette)) {
  setFixedHeight(112);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void _ThemePreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), palette_.bg);
  const double x = 12;
  QFont f(AppFonts::serifFamily());
  f.setPixelSize(20);
  f.setWeight(QFont::DemiBold);
  p.setFont(f);
  p.setPen(palette_.onBg);
  p.drawText(QRectF(x, 10, width() - 2 * x, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Aa"));
  auto bar = [&](double y, double w, double alpha) {
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(palette_.muted, alpha));
    p.drawRoundedRect(QRectF(x, y, std::min(w, width() - 2 * x), 5), 3, 3);
  };
  bar(42, 80, 0.70);
  bar(53, 56, 0.45);
  const double bottom = height() - 12 - 18;
  p.setBrush(palette_.userBubble);
  p.drawRoundedRect(QRectF(x, bottom, 46, 18), 6, 6);
  const QRectF send(width() - x - 22, bottom, 22, 18);
  p.setBrush(palette_.primary);
  p.drawRoundedRect(send, 6, 6);
  p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QPointF c = send.center();
  p.drawLine(c + QPointF(0, 4.5), c + QPointF(0, -4.5));
  p.drawLine(c + QPointF(-3.5, -1), c + QPointF(0, -4.5));
  p.drawLine(c + QPointF(3.5, -1), c + QPointF(0, -4.5));
}

// --- _SuperThemeSwatch ----------------------------------------------------------------

_SuperThemeSwatch::_SuperThemeSwatch(const HvSuperTheme& theme, bool selected, QWidget* parent)
    : QAbstractButton(parent), id_(theme.id), selected_(selected) {
  setText(theme.label);
  setAccessibleName(theme.label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setProperty("hvOwnFocus", true);
  setFixedWidth(264);
  setAccessibleRole(this, int(QAccessible::RadioButton));
  setAccessibleChecked(this, selected);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 38);
  column->setSpacing(0);
  auto* previews = new QHBoxLayout;
  previews->setSpacing(0);
  previews->addWidget(new _ThemePreview(theme.light, this));
  previews->addWidget(new _ThemePreview(theme.dark, this));
  column->addLayout(previews);
  setFixedHeight(8 + 112 + 38);
}

void _SuperThemeSwatch::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  const QColor primary = AppTheme::primary(dark);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(selected_ ? QPen(primary, 2) : QPen(AppTheme::border(dark), 1));
  p.setBrush(AppTheme::cardBg(dark));
  p.drawRoundedRect(box, 12, 12);
  if (showsFocusIndicator(this)) {
    p.setPen(QPen(focusRingFor(this).color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), 10, 10);
  }
  const double textTop = height() - 38;
  const QColor ink = selected_ ? primary : AppTheme::onBg(dark);
  const bool flameIcon = AppTheme::byId(id_).icon == SuperThemeIcon::FlameOutlined;
  const QPointF iconAt(12, textTop + 10);
  p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  if (flameIcon) {
    QPainterPath flame;
    flame.moveTo(iconAt + QPointF(8, 0));
    flame.cubicTo(iconAt + QPointF(14, 6), iconAt + QPointF(15, 10), iconAt + QPointF(12, 15));
    flame.cubicTo(iconAt + QPointF(10, 18), iconAt + QPointF(4, 18), iconAt + QPointF(2.5, 14));
    flame.cubicTo(iconAt + QPointF(1, 10), iconAt + QPointF(4, 7), iconAt + QPointF(6, 8));
    flame.cubicTo(iconAt + QPointF(5, 5), iconAt + QPointF(6, 2), iconAt + QPointF(8, 0));
    p.drawPath(flame);
  } else {
    QPolygonF top{iconAt + QPointF(8, 1), iconAt + QPointF(16, 6), iconAt + QPointF(8, 11), iconAt + QPointF(0, 6)};
    p.drawPolygon(top);
    p.drawPolyline(QPolygonF{iconAt + QPointF(0, 10), iconAt + QPointF(8, 15), iconAt + QPointF(16, 10)});
  }
  QFont f = font();
  f.setPixelSize(14);
  f.setWeight(selected_ ? QFont::DemiBold : QFont::Normal);
  p.setFont(f);
  p.setPen(ink);
  p.drawText(QRectF(36, textTop, width() - 80, 38), Qt::AlignVCenter | Qt::AlignLeft, text());
  if (selected_) paintCheckCircle(p, QPointF(width() - 22, textTop + 19), primary);
}

// --- _AppearanceSection ---------------------------------------------------------------

_AppearanceSection::_AppearanceSection(ThemeCubit* theme, QWidget* parent) : QWidget(parent), theme_(theme) {
  bareColumn(this);
  render();
  if (theme_) connect(theme_, &CubitBase::changed, this, &_AppearanceSection::render);
}

void _AppearanceSection::render() {
  const bool hadFocus = body_ && body_->isAncestorOf(QApplication::focusWidget());
  const QString focused = hadFocus ? QApplication::focusWidget()->accessibleName() : QString();
  _SettingsScroll* scroll = freshScroll(this, body_);
  const ThemeState state = theme_ ? theme_->state() : ThemeState{};
  scroll->addChild(new _SectionHeader(GlyphIcon::Brightness, QStringLiteral("Theme"),
                                      QStringLiteral("Choose how Halvenor looks on this device.")));
  scroll->addSpacing(4);
  struct Mode {
    QString label;
    GlyphIcon icon;
    ThemeMode mode;
  };
  const Mode modes[] = {{QStringLiteral("Light"), GlyphIcon::LightMode, ThemeMode::Light},
                        {QStringLiteral("Dark"), GlyphIcon::DarkMode, ThemeMode::Dark},
                        {QStringLiteral("System default"), GlyphIcon::BrightnessAuto, ThemeMode::System}};
  QWidget* refocus = nullptr;
  for (const Mode& m : modes) {
    auto* option = new _ThemeOption(m.label, m.icon, state.mode == m.mode);
    option->setEnabled(theme_ != nullptr);
    connect(option, &QAbstractButton::clicked, this, [this, mode = m.mode] {
      if (theme_) theme_->setTheme(mode);
    });
    scroll->addChild(option);
    if (m.label == focused) refocus = option;
  }
  scroll->addSpacing(20);
  scroll->addChild(new _SectionHeader(GlyphIcon::Palette, QStringLiteral("Colour theme"),
                                      QStringLiteral("Two palettes, each tuned for light and dark.")));
  scroll->addSpacing(4);
  auto* swatches = new QWidget;
  auto* flow = new FlowLayout(swatches, 10, 10);
  for (const HvSuperTheme& t : AppTheme::superThemes()) {
    auto* swatch = new _SuperThemeSwatch(t, state.variant == t.id, swatches);
    swatch->setEnabled(theme_ != nullptr);
    connect(swatch, &QAbstractButton::clicked, this, [this, id = t.id] {
      if (theme_) theme_->setVariant(id);
    });
    flow->addWidget(swatch);
    if (t.label == focused) refocus = swatch;
  }
  scroll->addChild(swatches);
  scroll->finish();
  // A tap rebuilds the section: the keyboard stays on the control it was on.
  if (refocus) refocus->setFocus(Qt::OtherFocusReason);
}

// --- _SwitchesSection, _ChatSection, _WorkspaceSection ---------------------------------

_SwitchesSection::_SwitchesSection(SettingsCubit* settings, std::vector<_SwitchSpec> specs, QWidget* parent)
    : QWidget(parent), settings_(settings), specs_(std::move(specs)) {
  bareColumn(this);
  render();
  if (settings_) connect(settings_, &CubitBase::changed, this, &_SwitchesSection::render);
}

void _SwitchesSection::render() {
  const SettingsState state = settings_ ? settings_->state() : SettingsState{};
  if (body_) {
    const auto rows = body_->findChildren<_SwitchRow*>();
    for (size_t i = 0; i < specs_.size() && qsizetype(i) < rows.size(); ++i)
      rows[qsizetype(i)]->toggle()->setChecked(state.*(specs_[i].value));
    return;
  }
  _SettingsScroll* scroll = freshScroll(this, body_);
  SettingsCubit* settings = settings_;
  bool first = true;
  for (const _SwitchSpec& s : specs_) {
    if (!first) scroll->addSpacing(20);
    first = false;
    scroll->addChild(new _SectionHeader(s.headerIcon, s.headerTitle, s.headerSubtitle));
    auto* row = new _SwitchRow(s.title, s.subtitle, settings && state.*(s.value));
    row->toggle()->setEnabled(settings != nullptr);
    connect(row, &_SwitchRow::flipped, this, [this, flip = s.flip](bool) {
      if (settings_) (settings_->*flip)();
    });
    scroll->addChild(row);
  }
  scroll->finish();
}

_ChatSection::_ChatSection(SettingsCubit* settings, QWidget* parent)
    : _SwitchesSection(
          settings,
          {{GlyphIcon::Widgets, QStringLiteral("Interactive widgets"),
            QStringLiteral("Control interactive features in the chat window."), QStringLiteral("Interactive widget UI"),
            QStringLiteral("Agent renders choices, sliders, and buttons as interactive widgets instead of plain "
                           "text. Disable to reduce token usage."),
            &SettingsState::uiCanvasEnabled, &SettingsCubit::toggleUiCanvas},
           {GlyphIcon::CenterFocus, QStringLiteral("Focus mode (beta)"),
            QStringLiteral("Lift chat to a full-width tab with a floating input."),
            QStringLiteral("Floating input & full-width chat"),
            QStringLiteral("Desktop only. Moves the conversation into a full-width workspace tab and detaches the "
                           "text box into a floating, draggable composer you can place anywhere. Switch back any "
                           "time \u2014 nothing is lost."),
            &SettingsState::floatingInputMode, &SettingsCubit::toggleFloatingInputMode},
           {GlyphIcon::Memory, QStringLiteral("Context indicator"),
            QStringLiteral("Show token usage above the chat input."), QStringLiteral("Show context indicator"),
            QStringLiteral("Displays \"Session context: 4.6k / 8k\" after each message."),
            &SettingsState::showContextIndicator, &SettingsCubit::toggleContextIndicator}},
          parent) {}

_WorkspaceSection::_WorkspaceSection(SettingsCubit* settings, QWidget* parent)
    : _SwitchesSection(
          settings,
          {{GlyphIcon::Dashboard, QStringLiteral("My Workspace tabs"),
            QStringLiteral("Control what appears in the default workspace."),
            QStringLiteral("Show project tabs in My Workspace"),
            QStringLiteral("Adds Timeline, Plans, and Tasks tabs to the default workspace."),
            &SettingsState::showProjectTabsForDefault, &SettingsCubit::toggleProjectTabsForDefault},
           {GlyphIcon::AccountTree, QStringLiteral("Version control"),
            QStringLiteral("Track your project code with Git."), QStringLiteral("Initialise Git for projects"),
            QStringLiteral("When you link a folder or create a project, run \"git init\" if it isn't already a "
                           "repo. Gives you full change history, safe undo of the agent's edits, and faster "
                           "incremental code indexing. Nothing is committed or uploaded. Turn off to never run "
                           "git init."),
            &SettingsState::gitInitEnabled, &SettingsCubit::toggleGitInit}},
          parent) {}

// --- _AccountSection ------------------------------------------------------------------

_AccountSection::_AccountSection(SettingsAccount account, QWidget* parent)
    : QWidget(parent), account_(std::move(account)) {
  const bool dark = AppTheme::isDark(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(32, 28, 32, 28);
  column->setSpacing(12);
  auto* heading = new QLabel(QStringLiteral("Account"), this);
  _styleLabel(heading, AppTheme::onBg(dark), 22, 600);
  column->addWidget(heading);

  const std::optional<SettingsUser> user = account_.user ? account_.user() : std::nullopt;
  auto* row = new QHBoxLayout;
  row->setSpacing(14);
  auto* icon = new QLabel(this);
  icon->setPixmap(glyphPixmap(GlyphIcon::AccountCircle, 32, AppTheme::muted(dark), 2.0));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  QString name = QStringLiteral("Not signed in");
  if (user && !user->email.isEmpty())
    name = user->email;
  else if (user && !user->displayName.isEmpty())
    name = user->displayName;
  title_ = new QLabel(name, this);
  title_->setTextFormat(Qt::PlainText);
  _styleLabel(title_, AppTheme::onBg(dark), 15, 600);
  auto* subtitle = new QLabel(user ? QStringLiteral("Signed in. Chat and projects use this account.")
                                   : QStringLiteral("Sign in to use chat, projects and your data."),
                              this);
  subtitle->setWordWrap(true);
  _styleLabel(subtitle, AppTheme::muted(dark), 13, 400);
  text->addWidget(title_);
  text->addWidget(subtitle);
  row->addLayout(text, 1);
  column->addLayout(row);
  auto* rule = new QFrame(this);
  rule->setFixedHeight(1);
  rule->setAutoFillBackground(true);
  QPalette pal = rule->palette();
  pal.setColor(QPalette::Window, AppTheme::border(dark));
  rule->setPalette(pal);
  column->addWidget(rule);

  if (user) {
    signOut_ =
        new QPushButton(glyphIcon(GlyphIcon::Logout, 18, AppTheme::danger(dark)), QStringLiteral("Sign out"), this);
    signOut_->setProperty("hvRole", QStringLiteral("outlined"));
    signOut_->setProperty("hvTone", QStringLiteral("danger"));
    signOut_->setToolTip(QStringLiteral("Sign out of Halvenor"));
    signOut_->setCursor(Qt::PointingHandCursor);
    connect(signOut_, &QPushButton::clicked, this, [this] { confirmAndSignOut(); });
    column->addWidget(signOut_, 0, Qt::AlignLeft);
  } else {
    signIn_ = new QPushButton(glyphIcon(GlyphIcon::Login, 18, Qt::white), QStringLiteral("Sign in"), this);
    signIn_->setProperty("hvRole", QStringLiteral("filled"));
    signIn_->setCursor(Qt::PointingHandCursor);
    connect(signIn_, &QPushButton::clicked, this, [this] {
      if (account_.signIn) account_.signIn();
    });
    column->addWidget(signIn_, 0, Qt::AlignLeft);
  }
  column->addStretch(1);
}

QString _AccountSection::title() const { return title_->text(); }

QCoro::Task<> _AccountSection::confirmAndSignOut() {
  QPointer<_AccountSection> self(this);
  auto confirm = account_.confirm ? account_.confirm : [](QWidget* parent) { return _confirmSignOut(parent); };
  auto signOut = account_.signOut;
  const bool yes = co_await confirm(window());
  if (!yes || !self) co_return;
  if (signOut) signOut();
}

// --- _PendingSection ------------------------------------------------------------------

_PendingSection::_PendingSection(GlyphIcon icon, const QString& title, QWidget* parent) : QWidget(parent) {
  auto* column = bareColumn(this);
  auto* scroll = new _SettingsScroll(this);
  scroll->addChild(new _SectionHeader(icon, title, QString()));
  auto* line = new QLabel(QStringLiteral("This section is not available yet."));
  _styleLabel(line, AppTheme::muted(AppTheme::isDark(parent)), 13, 400);
  scroll->addChild(line);
  scroll->finish();
  column->addWidget(scroll);
}

}  // namespace hv::settings_views
