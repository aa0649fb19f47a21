#include "settings/ui/settings_page.h"

#include "settings/ui/about_you_section.h"
#include "settings/ui/agent_instructions_section.h"
#include "settings/ui/llm_settings_page.h"
#include "settings/ui/local_disk_section.h"
#include "settings/ui/mcp_section.h"
#include "settings/ui/models_section.h"
#include "settings/ui/sandbox_test_page.h"
#include "settings/ui/settings_sections.h"
#include "settings/ui/settings_views.h"
#include "shared/ui/glyph_icons.h"
#include "theme/app_theme.h"

#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

using namespace settings_views;

namespace {

constexpr int kBackIconSize = 20;
constexpr int kNavWidth = 224;

QFrame* rule(QWidget* parent, bool vertical) {
  auto* r = new QFrame(parent);
  if (vertical)
    r->setFixedWidth(1);
  else
    r->setFixedHeight(1);
  r->setAutoFillBackground(true);
  return r;
}

GlyphIcon iconOf(_Section section) {
  for (const _NavEntryInfo& e : settingsNavigation())
    if (e.section == section) return e.icon;
  return GlyphIcon::Tune;
}

}  // namespace

SettingsPage::SettingsPage(SettingsPageOptions options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      requested_(options_.initialSection),
      section_(initialSectionFor(options_.initialSection)) {
  setObjectName(QStringLiteral("SettingsPage"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QFrame(this);
  bar_ = bar;
  bar->setProperty("hvRole", QStringLiteral("appBar"));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 6, 16, 6);
  barRow->setSpacing(6);
  back_ = new QToolButton(bar);
  back_->setObjectName(QStringLiteral("SettingsBack"));
  back_->setToolTip(QStringLiteral("Back"));
  back_->setAccessibleName(QStringLiteral("Back"));
  back_->setIconSize(QSize(kBackIconSize, kBackIconSize));
  back_->setCursor(Qt::PointingHandCursor);
  connect(back_, &QToolButton::clicked, this, &SettingsPage::goBack);
  barRow->addWidget(back_);
  auto* title = new QLabel(QStringLiteral("Settings"), bar);
  title->setProperty("hvRole", QStringLiteral("appBarTitle"));
  barRow->addWidget(title, 1);
  column->addWidget(bar);
  rules_.append(rule(this, false));
  column->addWidget(rules_.last());

  auto* body = new QWidget(this);
  body_ = body;
  auto* bodyRow = new QHBoxLayout(body);
  bodyRow->setContentsMargins(0, 0, 0, 0);
  bodyRow->setSpacing(0);

  auto* navScroll = new QScrollArea(body);
  navScroll->setFixedWidth(kNavWidth);
  navScroll->setFrameShape(QFrame::NoFrame);
  navScroll->setWidgetResizable(true);
  navScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  navScroll->setAccessibleName(QStringLiteral("Settings sections"));
  // Its entries take the focus; the area itself is no stop of its own.
  navScroll->setFocusPolicy(Qt::NoFocus);
  nav_ = new QWidget(navScroll);
  nav_->setObjectName(QStringLiteral("SettingsNavigation"));
  nav_->setAutoFillBackground(true);
  auto* navColumn = new QVBoxLayout(nav_);
  navColumn->setContentsMargins(12, 14, 12, 14);
  navColumn->setSpacing(2);
  const _Group groups[] = {_Group::personalize,  _Group::ai,           _Group::projects,
                           _Group::integrations, _Group::thisComputer, _Group::app};
  for (_Group g : groups) {
    auto* caption = new QLabel(groupCaption(g).toUpper(), nav_);
    caption->setContentsMargins(10, captions_.isEmpty() ? 2 : 14, 0, 4);
    captions_.append(caption);
    navColumn->addWidget(caption);
    for (const _NavEntryInfo& info : settingsNavigation()) {
      if (info.group != g) continue;
      auto* entry = new _NavEntry(info, nav_);
      entry->setSelected(info.section == section_);
      // Tab reaches the navigation at its selected entry; the arrows move along it.
      entry->setFocusPolicy(info.section == section_ ? Qt::StrongFocus : Qt::ClickFocus);
      entry->installEventFilter(this);
      connect(entry, &QAbstractButton::clicked, this, [this, s = info.section] { _select(s); });
      entries_.append(entry);
      navColumn->addWidget(entry);
    }
  }
  navColumn->addStretch(1);
  navScroll->setWidget(nav_);
  bodyRow->addWidget(navScroll);
  rules_.append(rule(body, true));
  bodyRow->addWidget(rules_.last());

  contentHost_ = new QWidget(body);
  auto* hostColumn = new QVBoxLayout(contentHost_);
  hostColumn->setContentsMargins(0, 0, 0, 0);
  hostColumn->setSpacing(0);
  bodyRow->addWidget(contentHost_, 1);
  column->addWidget(body, 1);

  content_ = makeContent(section_);
  hostColumn->addWidget(content_);

  restyle();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &SettingsPage::restyle);
}

QString SettingsPage::sectionTitle(const QString& name) {
  if (name == QLatin1String("providers")) return QStringLiteral("LLM providers");
  return name;
}

QWidget* SettingsPage::makeContent(_Section section) {
  if (options_.makeSection)
    if (QWidget* made = options_.makeSection(section, contentHost_)) return made;
  switch (section) {
    case _Section::appearance:
      return new _AppearanceSection(options_.theme, contentHost_);
    case _Section::chat:
      return new _ChatSection(options_.settings, contentHost_);
    case _Section::workspace:
      return new _WorkspaceSection(options_.settings, contentHost_);
    case _Section::providers:
      return new LlmSettingsPage({.embedded = true, .deps = options_.llm}, contentHost_);
    case _Section::models:
      return new _ModelsSection(options_.models, contentHost_);
    case _Section::aboutYou:
      return new _AboutYouSection({}, contentHost_);
    case _Section::agentInstructions:
      return new _AgentInstructionsSection(contentHost_);
    case _Section::mcps:
      if (!options_.settings) break;
      return new _McpSection(options_.settings, contentHost_);
    case _Section::sandbox:
      if (!options_.settings) break;
      return new _SandboxSection(options_.settings, options_.sandbox, contentHost_);
    case _Section::updates:
      return new _UpdatesSection(options_.updates, contentHost_);
    case _Section::localDisk:
      return new LocalDiskSection(nullptr, contentHost_);
    case _Section::account: {
      SettingsAccount account = options_.account;
      account.signOut = options_.onSignOut;
      if (!account.user && options_.onSignOut)
        account.user = [] { return std::optional<SettingsUser>(SettingsUser{}); };
      return new _AccountSection(std::move(account), contentHost_);
    }
    default:
      break;
  }
  return new _PendingSection(iconOf(section), sectionLabel(section), contentHost_);
}

void SettingsPage::openSandboxTester(QWidget* context, const QString& sseUrl) {
  SettingsPage* page = nullptr;
  for (QWidget* w = context; w && !page; w = w->parentWidget()) page = qobject_cast<SettingsPage*>(w);
  if (!page || page->subpage_) return;
  QPointer<QWidget> opener(context);
  auto* tester = new SandboxTestPage({.url = sseUrl}, page);
  page->subpage_ = tester;
  // The tester covers the whole page; the section underneath keeps its state.
  page->bar_->hide();
  for (QFrame* r : std::as_const(page->rules_))
    if (r->parentWidget() == page) r->hide();
  page->body_->hide();
  page->layout()->addWidget(tester);
  tester->show();
  tester->urlField()->setFocus(Qt::OtherFocusReason);
  connect(tester, &SandboxTestPage::closed, page, [page, tester, opener] {
    tester->hide();
    tester->deleteLater();
    page->subpage_ = nullptr;
    page->bar_->show();
    for (QFrame* r : std::as_const(page->rules_))
      if (r->parentWidget() == page) r->show();
    page->body_->show();
    if (opener) opener->setFocus(Qt::OtherFocusReason);
  });
}

void SettingsPage::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  for (_NavEntry* e : entries_) {
    if (e->section() == section_) {
      e->setFocus(event->reason());
      return;
    }
  }
}

void SettingsPage::_select(_Section section) {
  if (section == section_ && content_) return;
  section_ = section;
  for (_NavEntry* e : entries_) {
    e->setSelected(e->section() == section);
    e->setFocusPolicy(e->section() == section ? Qt::StrongFocus : Qt::ClickFocus);
  }
  // The section left is dropped with whatever it held; the new one loads afresh.
  const bool focusInside = content_ && content_->isAncestorOf(focusWidget());
  if (content_) {
    content_->hide();
    content_->setParent(nullptr);
    content_->deleteLater();
  }
  content_ = makeContent(section);
  contentHost_->layout()->addWidget(content_);
  content_->show();
  if (focusInside) {
    for (_NavEntry* e : entries_)
      if (e->section() == section) e->setFocus(Qt::OtherFocusReason);
  }
  emit sectionChanged();
}

void SettingsPage::jumpTo(QWidget* context) {
  for (QWidget* w = context; w; w = w->parentWidget()) {
    if (auto* page = qobject_cast<SettingsPage*>(w)) {
      page->_select(_Section::providers);
      return;
    }
  }
}

QPushButton* SettingsPage::signOutButton() {
  _select(_Section::account);
  auto* account = qobject_cast<_AccountSection*>(content_.data());
  return account ? account->signOutButton() : nullptr;
}

void SettingsPage::goBack() {
  if (options_.onBack) {
    options_.onBack();
    return;
  }
  emit closed();
}

void SettingsPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    goBack();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool SettingsPage::eventFilter(QObject* watched, QEvent* event) {
  // Up and Down move along the navigation, Home and End to its ends; Enter or Space
  // selects the focused entry.
  if (event->type() == QEvent::KeyPress) {
    auto* entry = qobject_cast<_NavEntry*>(watched);
    const int at = entries_.indexOf(entry);
    auto* key = static_cast<QKeyEvent*>(event);
    int to = -1;
    if (at >= 0 && key->modifiers() == Qt::NoModifier) {
      if (key->key() == Qt::Key_Down) to = std::min(at + 1, int(entries_.size()) - 1);
      if (key->key() == Qt::Key_Up) to = std::max(at - 1, 0);
      if (key->key() == Qt::Key_Home) to = 0;
      if (key->key() == Qt::Key_End) to = int(entries_.size()) - 1;
    }
    if (to >= 0) {
      entries_[to]->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SettingsPage::restyle() {
  const bool dark = AppTheme::isDark(this);
  back_->setIcon(glyphIcon(GlyphIcon::ArrowBack, kBackIconSize, AppTheme::onBg(dark)));
  QPalette navPal = nav_->palette();
  navPal.setColor(QPalette::Window, AppTheme::panelBg(dark));
  nav_->setPalette(navPal);
  if (auto* scroll = qobject_cast<QScrollArea*>(nav_->parentWidget()->parentWidget())) {
    QPalette sp = scroll->viewport()->palette();
    sp.setColor(QPalette::Window, AppTheme::panelBg(dark));
    scroll->viewport()->setPalette(sp);
  }
  for (QLabel* c : captions_) {
    QFont f = c->font();
    f.setPixelSize(11);
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    c->setFont(f);
    QPalette pal = c->palette();
    pal.setColor(QPalette::WindowText, AppTheme::faint(dark));
    c->setPalette(pal);
  }
  for (QFrame* r : rules_) {
    QPalette pal = r->palette();
    pal.setColor(QPalette::Window, AppTheme::border(dark));
    r->setPalette(pal);
  }
}

}  // namespace hv
