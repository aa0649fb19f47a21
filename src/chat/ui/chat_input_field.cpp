#include "chat/ui/chat_input_field.h"

#include "chat/ui/attachment_chips_row.h"
#include "chat/ui/chat_modes.h"
#include "chat/ui/composer_drag.h"
#include "chat/ui/composer_setup_panel.h"
#include "chat/ui/composer_text_box.h"
#include "chat/ui/pinned_path_bar.h"
#include "core/log.h"
#include "models/agent_display_name.h"
#include "settings/llm_prefs_notifiers.h"
#include "shared/ui/composer_icons.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <stdexcept>

namespace hv {

namespace {

constexpr const char* kInputFieldTag = "ChatInputField";
constexpr int kCompactBelow = 600;
constexpr int kSetupAnimationMs = 180;
constexpr int kBorderAnimationMs = 150;

ChatInputField::ModelListLoader& installedLoader() {
  static ChatInputField::ModelListLoader loader;
  return loader;
}

// Holds the setup panel and clips it from the top while it grows or shrinks, so the
// panel looks anchored to the text box below it.
class BottomAnchoredClip : public QWidget {
 public:
  BottomAnchoredClip(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    child->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  void setProgress(double progress) {
    progress_ = progress;
    setFixedHeight(qRound(child_->sizeHint().height() * progress));
    place();
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }

 private:
  void place() {
    const int h = child_->sizeHint().height();
    child_->setGeometry(0, height() - h, width(), h);
  }
  QWidget* child_;
  double progress_ = 0;
};

QToolButton* iconButton(QWidget* parent, const QString& tooltip) {
  auto* button = new QToolButton(parent);
  button->setToolTip(tooltip);
  button->setCursor(Qt::PointingHandCursor);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

QString agentHint(const std::optional<QString>& agentName) {
  const QString name = agentName.value_or(QString());
  if (name.isEmpty() || name == QLatin1String("chat-agent")) return QStringLiteral("Type a message…");
  if (name == QLatin1String("project-planner")) return QStringLiteral("Ask the Project Planner…");
  if (name == QLatin1String("code-agent")) return QStringLiteral("Ask the Code Agent…");
  if (name == QLatin1String("desktop-agent")) return QStringLiteral("Ask the Desktop Agent…");
  if (name == QLatin1String("sandbox-agent")) return QStringLiteral("Ask the Sandbox Agent…");
  if (name == QLatin1String("search-specialist")) return QStringLiteral("Ask Search Specialist…");
  if (name == QLatin1String("software-expert")) return QStringLiteral("Ask Software Expert…");
  return QStringLiteral("Chat with ") + agentDisplayName(name) + QStringLiteral("…");
}

// The settings' provider screens own these, so that they can bump them without knowing
// the composer.
Observable<int>& ChatInputField::prefsChangedNotifier() { return llmPrefsChangedNotifier(); }

Observable<std::optional<QString>>& ChatInputField::globalModelNotifier() { return llmGlobalModelNotifier(); }

void ChatInputField::setModelListLoader(ModelListLoader loader) { installedLoader() = std::move(loader); }

ChatInputField::ChatInputField(ChatInputOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setAcceptDrops(true);
  buildLayout();
  textBox_->installEventFilter(this);
  connect(&prefsChangedNotifier(), &ObservableBase::changed, this, &ChatInputField::startModelLoad);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &ChatInputField::restyle);
  startModelLoad();
  restyle();
  render();
}

ChatInputField::~ChatInputField() = default;

bool ChatInputField::isStreaming() const {
  return view_.sending || (view_.activeStreamId && !view_.activeStreamId->isEmpty());
}

void ChatInputField::startModelLoad() {
  const ModelListLoader& loader = installedLoader();
  if (!loader) {
    loadingModels_ = false;
    render();
    return;
  }
  QPointer<ChatInputField> self(this);
  auto run = [](QPointer<ChatInputField> self, ModelListLoader loader) -> QCoro::Task<void> {
    std::optional<QString> model;
    bool failed = false;
    try {
      auto task = loader(*self);
      model = co_await std::move(task);
    } catch (const std::exception& e) {
      hvLog("ChatInput") << "Error loading models from preferences: " << e.what();
      failed = true;
    }
    if (!self) co_return;
    self->loadingModels_ = false;
    if (failed) {
      if (globalModelNotifier().value()) self->selectedModel_ = globalModelNotifier().value();
    } else {
      self->selectedModel_ = model;
      if (model) globalModelNotifier().set(model);
    }
    self->render();
  };
  run(self, loader);
}

void ChatInputField::buildLayout() {
  column_ = new QVBoxLayout(this);
  column_->setSpacing(6);

  pinnedBar_ = new PinnedPathBar(this);
  pinnedBar_->hide();
  connect(pinnedBar_, &PinnedPathBar::clearRequested, this, &ChatInputField::unpinRequested);

  chipsRow_ = new AttachmentChipsRow(this);
  connect(chipsRow_, &AttachmentChipsRow::removeAttachment, this, &ChatInputField::removeAttachmentRequested);
  connect(chipsRow_, &AttachmentChipsRow::removeContextRef, this, &ChatInputField::removeContextRefRequested);

  dropHint_ = new QLabel(this);
  dropHint_->setAlignment(Qt::AlignCenter);
  dropHint_->hide();

  setupPanel_ = new ComposerSetupPanel(this);
  setupHolder_ = new BottomAnchoredClip(setupPanel_, this);
  setupHolder_->hide();
  connect(setupPanel_, &ComposerSetupPanel::closeRequested, this, [this] {
    const bool hadFocus = setupPanel_->isAncestorOf(QApplication::focusWidget());
    setSetupOpen(false);
    if (hadFocus) textBox_->setFocus(Qt::OtherFocusReason);  // focus does not vanish with the panel
  });
  connect(setupPanel_, &ComposerSetupPanel::modeChosen, this, &ChatInputField::modeSelected);
  connect(setupPanel_, &ComposerSetupPanel::thinkingToggled, this, &ChatInputField::thinkingToggleRequested);
  setupAnimation_ = new QVariantAnimation(this);
  setupAnimation_->setDuration(kSetupAnimationMs);
  setupAnimation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(setupAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    setupProgress_ = value.toDouble();
    static_cast<BottomAnchoredClip*>(setupHolder_)->setProgress(setupProgress_);
  });
  connect(setupAnimation_, &QVariantAnimation::finished, this, [this] {
    if (!panelTarget_) setupHolder_->hide();
  });

  borderAnimation_ = new QVariantAnimation(this);
  borderAnimation_->setDuration(kBorderAnimationMs);
  connect(borderAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    borderProgress_ = value.toDouble();
    update();
  });

  if (!options_.floating) column_->addWidget(pinnedBar_);
  column_->addWidget(chipsRow_);
  column_->addWidget(dropHint_);
  column_->addWidget(setupHolder_);
  if (options_.floating) column_->addWidget(pinnedBar_);
  if (options_.headerBar != nullptr) column_->addWidget(options_.headerBar);

  auto* textRow = new QHBoxLayout;
  textRow->setSpacing(8);
  if (options_.leadingChip != nullptr) textRow->addWidget(options_.leadingChip, 0, Qt::AlignBottom);
  textBox_ = new ComposerTextBox(this);
  textBox_->setAccessibleName(tr("Message"));
  textRow->addWidget(textBox_, 1, Qt::AlignBottom);
  sendButton_ = new QToolButton(this);
  sendButton_->setCursor(Qt::PointingHandCursor);
  connect(sendButton_, &QToolButton::clicked, this, [this] {
    if (isStreaming()) {
      hvLog(kInputFieldTag) << "Stop tapped — repo.activeStreamId=" << view_.activeStreamId.value_or(QString());
      emit stopRequested();
    } else {
      sendMessage();
    }
  });
  textRow->addWidget(sendButton_, 0, Qt::AlignBottom);
  column_->addLayout(textRow);

  controlBar_ = buildControlBar();
  column_->addWidget(controlBar_);
}

QWidget* ChatInputField::buildControlBar() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);

  attachButton_ = iconButton(bar, QStringLiteral("Attach file"));
  connect(attachButton_, &QToolButton::clicked, this, &ChatInputField::pickFiles);
  row->addWidget(attachButton_);

  micSlot_ = new QWidget(bar);
  auto* micLayout = new QHBoxLayout(micSlot_);
  micLayout->setContentsMargins(0, 0, 0, 0);
  row->addWidget(micSlot_);

  if (options_.floating) {
    for (QWidget* control : options_.extraLeadingControls) row->addWidget(control);
    modeMenu_ = new ModeMenuButton(bar);
    connect(modeMenu_, &ModeMenuButton::modeChosen, this, &ChatInputField::modeSelected);
    row->addWidget(modeMenu_);
    row->addStretch(1);
    for (QWidget* control : options_.extraTrailingControls) row->addWidget(control);
  } else {
    modeBadge_ = new QToolButton(bar);
    modeBadge_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    modeBadge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    modeBadge_->setFocusPolicy(Qt::NoFocus);
    modeBadge_->hide();
    row->addWidget(modeBadge_);
    row->addStretch(1);
  }

  setupToggle_ = iconButton(bar, QStringLiteral("Setup — provider, model & mode"));
  connect(setupToggle_, &QToolButton::clicked, this, [this] { setSetupOpen(!setupOpen_); });
  row->addWidget(setupToggle_);
  return bar;
}

void ChatInputField::setChat(const ComposerChatView& view) {
  // Streamed answers publish the chat every frame; the composer shows none of it.
  if (view == view_) return;
  view_ = view;
  render();
}

void ChatInputField::setPickers(QWidget* providerPicker, QWidget* modelPicker) {
  setupPanel_->setPickers(providerPicker, modelPicker);
}

void ChatInputField::setSetupOpen(bool open) {
  if (open == setupOpen_) return;
  setupOpen_ = open;
  render();
}

void ChatInputField::render() {
  if (controlBar_ == nullptr) return;
  const bool dark = AppTheme::isDark(this);
  const bool streaming = isStreaming();

  const std::optional<QString> agent = view_.selectedAgentName && !view_.selectedAgentName->isEmpty()
                                           ? view_.selectedAgentName
                                           : view_.agentsSelectedName;
  textBox_->setPlaceholderText(agentHint(agent));

  const bool pinned = view_.pinnedHostPath.has_value();
  if (pinned) pinnedBar_->setPath(*view_.pinnedHostPath, agent == QStringLiteral("tovrin"));
  pinnedBar_->setVisible(pinned);

  chipsRow_->setItems(view_.contextRefs, view_.attachments);

  const QColor buttonColor = streaming ? AppTheme::danger(dark) : AppTheme::primary(dark);
  const int buttonSize = compact_ ? 34 : 38;
  sendButton_->setToolTip(streaming ? QStringLiteral("Stop") : QStringLiteral("Send"));
  sendButton_->setIcon(
      composerIcon(streaming ? ComposerIcon::Stop : ComposerIcon::Send, compact_ ? 18 : 20, QColor(Qt::white)));
  sendButton_->setIconSize(compact_ ? QSize(18, 18) : QSize(20, 20));
  sendButton_->setFixedSize(buttonSize, buttonSize);
  sendButton_->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border-radius: %2px; padding: 0; }"
                                            "QToolButton:hover { background-color: %3; }")
                                 .arg(buttonColor.name())
                                 .arg(buttonSize / 2)
                                 .arg(lerpColor(buttonColor, QColor(Qt::white), 0.1).name()));

  const QString mode = currentChatMode(view_.planMode, view_.learnMode);
  if (modeBadge_ != nullptr) {
    const bool shown = mode != QLatin1String("chat");
    if (shown) {
      const QColor color = chatModeColor(mode, dark);
      const ChatModeInfo& info = chatModeInfo(mode);
      modeBadge_->setIcon(composerIcon(info.icon, 16, color));
      modeBadge_->setIconSize(QSize(16, 16));
      modeBadge_->setText(info.label);
      modeBadge_->setFont(AppTheme::ui(color, 12.5, {.fontWeight = 600}).font(font()));
      modeBadge_->setStyleSheet(
          QStringLiteral(
              "QToolButton { color: %1; background-color: %2; border-radius: 8px; padding: 2px 8px 2px 6px; }")
              .arg(color.name(), AppTheme::statusContainer(color, dark).name(QColor::HexArgb)));
      modeBadge_->setProperty("hvMode", mode);
    }
    modeBadge_->setVisible(shown);
  }
  if (modeMenu_ != nullptr) modeMenu_->setMode(mode);
  setupPanel_->setState(mode, view_.thinkingEnabled);

  controlBar_->setVisible(!loadingModels_);
  setupToggle_->setIcon(composerIcon(ComposerIcon::Tune, compact_ ? 18 : 20,
                                     setupOpen_ ? AppTheme::primary(dark) : AppTheme::muted(dark)));
  attachButton_->setIcon(composerIcon(ComposerIcon::AttachFile, compact_ ? 18 : 20, AppTheme::muted(dark)));

  const bool panelShown = setupOpen_ && !loadingModels_;
  if (panelShown != panelTarget_) {
    panelTarget_ = panelShown;
    if (panelShown) setupHolder_->show();
    setupAnimation_->stop();
    setupAnimation_->setStartValue(setupProgress_);
    setupAnimation_->setEndValue(panelShown ? 1.0 : 0.0);
    setupAnimation_->start();
  }

  dropHint_->setVisible(hover_ != Hover::None);
  switch (hover_) {
    case Hover::Draft:
      dropHint_->setText(QStringLiteral("📎 Drop facet to add to Tovrin chat"));
      break;
    case Hover::Ref:
      dropHint_->setText(QStringLiteral("📌 Drop to pin as context"));
      break;
    case Hover::Files:
      dropHint_->setText(QStringLiteral("📁 Drop folder to pin path  |  📎 Drop file to attach"));
      break;
    case Hover::None:
      break;
  }
}

void ChatInputField::finishAnimations() {
  setupAnimation_->setCurrentTime(setupAnimation_->duration());
  borderAnimation_->setCurrentTime(borderAnimation_->duration());
}

void ChatInputField::restyle() {
  if (controlBar_ == nullptr) return;
  const bool dark = AppTheme::isDark(this);
  dropHint_->setFont(AppTheme::ui(AppTheme::primary(dark), 12.5, {.fontWeight = 600}).font(font()));
  dropHint_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::primary(dark).name()));
  render();
}

void ChatInputField::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) restyle();
  QWidget::changeEvent(event);
}

void ChatInputField::updateCompact() {
  const QWidget* top = window();
  const bool compact = top != nullptr && top->width() < kCompactBelow;
  if (compact == compact_ && textBox_->maxLines() == (compact ? 3 : 5)) return;
  compact_ = compact;
  textBox_->setMaxLines(compact ? 3 : 5);
  column_->setContentsMargins(compact ? QMargins(8, 6, 8, 6) : QMargins(14, 10, 14, 10));
  column_->setSpacing(compact ? 4 : 6);
  const QSize icon = compact ? QSize(18, 18) : QSize(20, 20);
  attachButton_->setIconSize(icon);
  setupToggle_->setIconSize(icon);
  render();
}

void ChatInputField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateCompact();
}

void ChatInputField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateCompact();
}

// ---- Keys -------------------------------------------------------------------------------

bool ChatInputField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == textBox_ && event->type() == QEvent::KeyPress) return handleKey(static_cast<QKeyEvent*>(event));
  return QWidget::eventFilter(watched, event);
}

bool ChatInputField::handleKey(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (event->isAutoRepeat()) {
    // A held Enter sends once; its repeats neither send again nor fill the box with line breaks.
    return event->key() == Qt::Key_Return && !(mods & Qt::ShiftModifier);
  }
  if (event->key() == Qt::Key_V && (mods & (Qt::ControlModifier | Qt::MetaModifier))) {
    // Files or an image go in as drafts; the box still pastes the clipboard's text.
    attachFromClipboard();
    return false;
  }
  if (event->key() == Qt::Key_Escape && setupOpen_) {
    setSetupOpen(false);  // Escape closes the topmost panel first
    return true;
  }
  if (event->key() == Qt::Key_Escape && isStreaming()) {
    emit stopRequested();
    return true;
  }
  if (event->key() == Qt::Key_Return) {
    if (!(mods & Qt::ShiftModifier)) {
      sendMessage();
      return true;
    }
    // The line break goes at the end of the text, wherever the caret is.
    textBox_->setPlainText(textBox_->toPlainText() + QLatin1Char('\n'));
    QTextCursor cursor = textBox_->textCursor();
    cursor.movePosition(QTextCursor::End);
    textBox_->setTextCursor(cursor);
    return true;
  }
  return false;
}

void ChatInputField::sendMessage() {
  const QString text = textBox_->toPlainText().trimmed();
  if (text.isEmpty()) return;
  emit sendRequested(text, selectedModel_.value_or(QString()));
  textBox_->clear();
}

// ---- Attachments ------------------------------------------------------------------------

AttachmentSink ChatInputField::sink() {
  QPointer<ChatInputField> self(this);
  return [self](const AttachmentDraft& draft) {
    if (self) emit self->attachmentAdded(draft);
  };
}

QCoro::Task<void> ChatInputField::attachFromClipboard() {
  const ClipboardContents contents = clipboardContents(QGuiApplication::clipboard()->mimeData());
  // Nothing of `this` is used after the first suspension: the sink checks it is alive.
  auto task = hv::attachFromClipboard(contents, QDateTime::currentMSecsSinceEpoch(), sink(), normalize_);
  co_await std::move(task);
}

void ChatInputField::pickFiles() {
  const QStringList paths = QFileDialog::getOpenFileNames(this, QStringLiteral("Attach file"));
  if (paths.isEmpty()) return;
  attachPickedFiles(paths, sink(), normalize_);
}

QCoro::Task<void> ChatInputField::handleFileDrop(QStringList paths) {
  FolderDropHandler onFolder = folderDrop_;
  if (!onFolder) {
    onFolder = [](QString) -> QCoro::Task<void> {
      throw std::runtime_error("folders cannot be linked here");
      co_return;
    };
  }
  auto task = attachDroppedPaths(std::move(paths), sink(), std::move(onFolder), normalize_);
  co_await std::move(task);
}

// ---- Drag and drop ----------------------------------------------------------------------

void ChatInputField::setHover(Hover hover) {
  const bool files = hover == Hover::Files;
  if (files != dragOver_) {
    dragOver_ = files;
    borderAnimation_->stop();
    borderAnimation_->setStartValue(borderProgress_);
    borderAnimation_->setEndValue(files ? 1.0 : 0.0);
    borderAnimation_->start();
  }
  hover_ = hover;
  render();
}

void ChatInputField::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  if (attachmentDraftPayload(data)) {
    setHover(Hover::Draft);
  } else if (contextRefPayload(data)) {
    setHover(Hover::Ref);
  } else if (data->hasUrls()) {
    setHover(Hover::Files);
  } else {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void ChatInputField::dragMoveEvent(QDragMoveEvent* event) {
  if (hover_ == Hover::None) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void ChatInputField::dragLeaveEvent(QDragLeaveEvent* event) {
  setHover(Hover::None);
  QWidget::dragLeaveEvent(event);
}

void ChatInputField::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  setHover(Hover::None);
  if (const auto draft = attachmentDraftPayload(data)) {
    event->acceptProposedAction();
    emit attachmentAdded(*draft);
    return;
  }
  if (const auto ref = contextRefPayload(data)) {
    event->acceptProposedAction();
    emit contextRefAdded(*ref);
    return;
  }
  QStringList paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  if (paths.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  handleFileDrop(paths);
}

void ChatInputField::paintEvent(QPaintEvent*) {
  if (borderProgress_ <= 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(withOpacity(AppTheme::primary(AppTheme::isDark(this)), borderProgress_), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
}

}  // namespace hv
