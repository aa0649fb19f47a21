#include "chat_window/chat_widget.h"

#include "chat/chat_cubit.h"
#include "chat/ui/chat_input_binding.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_text_box.h"
#include "chat/ui/context_indicator_widget.h"
#include "chat/ui/floating_input_switch.h"
#include "chat_window/chat_lists.h"
#include "chat_window/transcript_model.h"
#include "settings/settings_cubit.h"
#include "settings/ui/settings_page.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QPainter>

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace hv {

void paintFocusRing(QPainter& p, const QWidget* widget, const QRect& area) {
  p.setRenderHint(QPainter::Antialiasing);
  const FocusRingLook ring = focusRingFor(widget);
  p.setPen(QPen(ring.color, ring.width));
  p.setBrush(Qt::NoBrush);
  const double inset = ring.width / 2 + 1;
  p.drawRoundedRect(QRectF(area).adjusted(inset, inset, -inset, -inset), 8, 8);
}

QString greetingName(const std::optional<ChatUserNames>& user) {
  if (!user) return {};
  const QString display = user->displayName.trimmed();
  if (!display.isEmpty()) return display.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
  return user->email.section(QLatin1Char('@'), 0, 0);
}

QString greetingTitle(const QString& name) {
  return name.isEmpty() ? QStringLiteral("Hi there 👋") : QStringLiteral("Hi, ") + name + QStringLiteral(" 👋");
}

void ChatIntro::setName(const QString& name) {
  title_->setText(greetingTitle(name));
  setAccessibleDescription(title_->text() + QLatin1Char(' ') + tr("How can I help you today?"));
}

ChatIntro::ChatIntro(const QString& name, QWidget* parent) : QWidget(parent), title_(new QLabel(this)) {
  // The empty transcript still takes focus by Tab, so the keyboard passes the same stops.
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(tr("Messages"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(32, 0, 32, 0);
  column->addStretch(1);
  title_->setText(greetingTitle(name));
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  title_->setProperty("hvText", QStringLiteral("headlineSmall"));
  QFont f = title_->font();
  f.setWeight(QFont::Bold);
  f.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
  title_->setFont(f);
  column->addWidget(title_);
  column->addSpacing(8);
  auto* sub = new QLabel(tr("How can I help you today?"), this);
  sub->setAlignment(Qt::AlignCenter);
  sub->setWordWrap(true);
  auto paintSub = [sub] {
    QPalette pal = sub->palette();
    QColor c = AppTheme::onBg(AppTheme::isDark(sub));
    c.setAlphaF(0.55f);
    pal.setColor(QPalette::WindowText, c);
    sub->setPalette(pal);
  };
  paintSub();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, sub, paintSub);
  column->addWidget(sub);
  column->addStretch(1);
  setAccessibleDescription(title_->text() + QLatin1Char(' ') + sub->text());
}

QString ChatIntro::title() const { return title_->text(); }

void ChatIntro::paintEvent(QPaintEvent*) {
  // The greeting has no control of its own to ring: the focused area rings itself.
  if (!hasFocus()) return;
  QPainter p(this);
  paintFocusRing(p, this, rect());
}

void ChatIntro::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void ChatIntro::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

ChatWidget::ChatWidget(ChatWidgetContainers containers, bool floating, ChatViewDeps deps, QWidget* parent)
    : QWidget(parent),
      c_(std::move(containers)),
      floating_(floating),
      deps_(std::move(deps)),
      model_(new TranscriptModel(this)),
      body_(new QWidget(this)),
      pages_(new QStackedLayout(body_)),
      loading_(new QWidget(body_)),
      context_(new ContextIndicatorWidget(this)) {
  setObjectName(QStringLiteral("ChatWidget"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(body_, 1);

  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addStretch(1);
  auto* ring = new ProgressRing(loading_, 24);
  ring->setStrokeWidth(2);
  loadingColumn->addWidget(ring, 0, Qt::AlignHCenter);
  loadingColumn->addSpacing(12);
  auto* loadingText = new QLabel(tr("Loading messages…"), loading_);
  loadingText->setAlignment(Qt::AlignCenter);
  loadingColumn->addWidget(loadingText);
  loadingColumn->addStretch(1);
  pages_->addWidget(loading_);
  // The pages come before the composer, so Tab reaches the transcript first.
  intro_ = new ChatIntro(QString(), body_);
  pages_->addWidget(intro_);
  list_ = new ChatLists(c_.chat, c_.userId ? c_.userId() : QString(), floating_, deps_, body_);
  connect(list_, &ChatLists::addProviderRequested, this, [this] { openSettings(QStringLiteral("providers")); });
  pages_->addWidget(list_);

  if (!floating_) {
    contextRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(contextRow_);
    row->setContentsMargins(12, 2, 12, 2);
    row->addWidget(context_);
    row->addStretch(1);
    column->addWidget(contextRow_);
    auto* composerRow = new QWidget(this);
    auto* composerLayout = new QVBoxLayout(composerRow);
    composerLayout->setContentsMargins(8, 0, 8, 8);
    composer_ = new ChatInputField(ChatInputOptions{}, composerRow);
    composerLayout->addWidget(composer_);
    column->addWidget(composerRow);
    // The window moves prefills into the composer itself (not one that waited before it).
    new ChatInputBinding(*composer_, c_.chat, c_.agents,
                         {.projects = c_.projects, .indexing = c_.indexing, .takesPrefill = false});
    connect(&c_.chat.composerPrefill, &ObservableBase::changed, this, &ChatWidget::_applyPrefill);
    if (c_.settings) {
      // In floating-input mode the docked composer gives way to the card over the messages.
      floatingSwitch_ = new FloatingInputSwitch(
          *c_.settings, body_, composer_,
          {.chat = &c_.chat,
           .userId = c_.userId,
           .focusNav = nullptr,
           .bindComposer = [chat = &c_.chat, agents = &c_.agents, projects = c_.projects,
                            indexing = c_.indexing](ChatInputField& field) {
             new ChatInputBinding(field, *chat, *agents, {.projects = projects, .indexing = indexing});
           }});
      floatingSwitch_->setParent(this);
      connect(c_.settings, &CubitBase::changed, this, &ChatWidget::chatWindow);
    }
  } else {
    context_->hide();
    connect(&c_.chat.showPreviousMessages, &ObservableBase::changed, this, [this] {
      if (list_) list_->setShowPrevious(c_.chat.showPreviousMessages.value());
    });
  }
  connect(&c_.chat, &CubitBase::changed, this, &ChatWidget::chatWindow);
  (void)c_.chat.initChat();
  chatWindow();
}

ChatWidget::~ChatWidget() = default;

QString ChatWidget::shownPage() const {
  QWidget* page = pages_->currentWidget();
  if (page == loading_) return QStringLiteral("loading");
  if (page && page == intro_) return QStringLiteral("intro");
  return QStringLiteral("list");
}

void ChatWidget::_applyPrefill() {
  if (!composer_) return;
  // The docked composer put away in floating-input mode leaves the text to the card.
  if (composer_->isHidden() && composer_->testAttribute(Qt::WA_WState_ExplicitShowHide)) return;
  const std::optional<QString> text = c_.chat.composerPrefill.value();
  if (!text || text->isEmpty()) return;
  ComposerTextBox* box = composer_->textBox();
  box->setPlainText(*text);
  box->moveCursor(QTextCursor::End);
  c_.chat.composerPrefill.set(std::nullopt);
  if (isVisible()) box->setFocus(Qt::OtherFocusReason);
}

void ChatWidget::chatWindow() {
  const ChatRepository& repo = c_.chat.getStateRepo();
  model_->setMessages(repo.messages);

  if (repo.stateConfig == EditorStateConfig::LOADING) {
    // Another chat is coming: the list starts over with it.
    if (pages_->currentWidget() != loading_) list_->reset();
    pages_->setCurrentWidget(loading_);
  } else if (repo.messages->isEmpty()) {
    // An empty chat greets; the list forgets the chat it showed.
    if (pages_->currentWidget() != intro_) {
      std::optional<ChatUserNames> user;
      if (c_.userNames) user = c_.userNames();
      intro_->setName(greetingName(user));
      list_->reset();
      pages_->setCurrentWidget(intro_);
    }
  } else {
    pages_->setCurrentWidget(list_);
    list_->setRepository(repo);
  }

  if (!floating_) {
    const bool wanted = !c_.settings || c_.settings->state().showContextIndicator;
    const auto usage = ContextUsage::of(repo);
    if (usage) context_->setUsage(*usage);
    contextRow_->setVisible(wanted && usage.has_value());
  }
}

void ChatWidget::openSettings(const QString& section) {
  if (deps_.openSettings) return deps_.openSettings(section);
  QWidget* host = window();
  auto* page = new SettingsPage(SettingsPageOptions{.initialSection = section}, host);
  page->setAutoFillBackground(true);
  page->setGeometry(host->rect());
  connect(page, &SettingsPage::closed, page, &QObject::deleteLater);
  page->show();
  page->raise();
  page->setFocus();
}

}  // namespace hv
