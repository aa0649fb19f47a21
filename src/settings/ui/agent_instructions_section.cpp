#include "settings/ui/agent_instructions_section.h"

#include "api/api_exception.h"
#include "settings/ui/settings_views.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/switch_button.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv::settings_views {

namespace {

QString instructionsErrorText(const std::exception& e) {
  if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->message();
  return QString::fromUtf8(e.what());
}

QLabel* instructionsLabel(const QString& text, const QColor& color, double size, int weight) {
  auto* l = new QLabel(text);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  _styleLabel(l, color, size, weight);
  return l;
}

}  // namespace

// --- _ExpandArrow ---------------------------------------------------------------------

_ExpandArrow::_ExpandArrow(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setProperty("hvOwnFocus", true);
  setFixedSize(28, 28);
}

void _ExpandArrow::setExpanded(bool expanded) {
  expanded_ = expanded;
  update();
}

void _ExpandArrow::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::cardHover(dark));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  }
  if (showsFocusIndicator(this)) {
    p.setPen(QPen(focusRingFor(this).color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  }
  p.setPen(QPen(AppTheme::muted(dark), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QPointF c = QRectF(rect()).center();
  const double dy = expanded_ ? -2 : 2;
  p.drawPolyline(QPolygonF{c + QPointF(-5, -dy), c + QPointF(0, dy), c + QPointF(5, -dy)});
}

bool instructionsDirty(const AgentInstructionEntry& saved, const QString& text, bool enabled) {
  return text.trimmed() != saved.instructions.trimmed() || enabled != saved.enabled;
}

// --- _AgentInstructionCard ------------------------------------------------------------

_AgentInstructionCard::_AgentInstructionCard(AgentInstructionEntry entry, int maxChars, QWidget* parent)
    : QFrame(parent),
      entry_(std::move(entry)),
      saved_(entry_),
      maxChars_(maxChars),
      enabled_(entry_.enabled),
      expanded_(entry_.isGlobal() || !entry_.instructions.isEmpty()) {
  const bool dark = AppTheme::isDark(parent);
  setObjectName(entry_.agentName);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(10);

  headerRow_ = new QWidget(this);
  headerRow_->setCursor(Qt::PointingHandCursor);
  auto* head = new QHBoxLayout(headerRow_);
  head->setContentsMargins(3, 3, 3, 3);  // room for the focus ring of the arrow
  head->setSpacing(10);
  auto* icon = new QLabel(headerRow_);
  icon->setPixmap(glyphPixmap(entry_.isGlobal() ? GlyphIcon::Tune : GlyphIcon::SmartToy, 20, AppTheme::primary(dark)));
  head->addWidget(icon, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(instructionsLabel(entry_.displayName, AppTheme::onBg(dark), 14, 600));
  description_ = instructionsLabel(entry_.description, AppTheme::faint(dark), 12.5, 400);
  description_->setVisible(!entry_.description.isEmpty());
  titles->addWidget(description_);
  head->addLayout(titles, 1);
  chip_ = new QLabel(headerRow_);
  chip_->setContentsMargins(8, 2, 8, 2);
  head->addWidget(chip_, 0, Qt::AlignTop);
  expand_ = new _ExpandArrow(headerRow_);
  expand_->setAccessibleName(entry_.displayName);
  connect(expand_, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
  head->addWidget(expand_, 0, Qt::AlignTop);
  column->addWidget(headerRow_);

  body_ = new QWidget(this);
  auto* b = new QVBoxLayout(body_);
  b->setContentsMargins(0, 0, 0, 0);
  b->setSpacing(8);
  text_ = new QPlainTextEdit(body_);
  text_->setPlainText(entry_.instructions);
  text_->setTabChangesFocus(true);
  text_->setAccessibleName(QStringLiteral("Instructions for ") + entry_.displayName);
  text_->setPlaceholderText(
      entry_.isGlobal()
          ? QStringLiteral("e.g. Reply in British English. I prefer short answers with the key point first.")
          : QStringLiteral("e.g. I work in Java 17 and Spring Boot \u2014 prefer examples in that stack."));
  text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(text_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = text_->toPlainText();
    if (text.size() > maxChars_) {  // input beyond the limit is not taken
      QTextCursor cursor = text_->textCursor();
      const int at = std::min(cursor.position(), maxChars_);
      text_->setPlainText(text.left(maxChars_));
      cursor = text_->textCursor();
      cursor.setPosition(at);
      text_->setTextCursor(cursor);
      return;
    }
    status_.clear();  // typing removes an old "Saved" or error line
    fitEditor();
    render();
  });
  b->addWidget(text_);
  counter_ = instructionsLabel(QString(), AppTheme::faint(dark), 11.5, 400);
  counter_->setAlignment(Qt::AlignRight);
  b->addWidget(counter_);

  auto* controls = new QHBoxLayout;
  controls->setSpacing(10);
  auto* sw = new SwitchButton(body_);
  sw->setChecked(enabled_);
  sw->setAccessibleName(QStringLiteral("Use these instructions"));
  connect(sw, &QAbstractButton::clicked, this, [this](bool on) {
    enabled_ = on;
    render();
  });
  switch_ = sw;
  controls->addWidget(sw);
  switchCaption_ = instructionsLabel(QString(), AppTheme::muted(dark), 12.5, 400);
  controls->addWidget(switchCaption_, 1);
  clear_ = new QPushButton(QStringLiteral("Clear"), body_);
  clear_->setProperty("hvRole", QStringLiteral("text"));
  clear_->setCursor(Qt::PointingHandCursor);
  connect(clear_, &QPushButton::clicked, this, [this] { _save(QString()); });
  controls->addWidget(clear_);
  save_ = new QPushButton(QStringLiteral("Save"), body_);
  save_->setProperty("hvRole", QStringLiteral("filled"));
  save_->setCursor(Qt::PointingHandCursor);
  connect(save_, &QPushButton::clicked, this, [this] { _save(); });
  controls->addWidget(save_);
  b->addLayout(controls);
  statusLabel_ = instructionsLabel(QString(), AppTheme::muted(dark), 12.5, 400);
  b->addWidget(statusLabel_);
  previewHost_ = new QWidget(body_);
  auto* ph = new QVBoxLayout(previewHost_);
  ph->setContentsMargins(0, 0, 0, 0);
  b->addWidget(previewHost_);
  column->addWidget(body_);
  fitEditor();
  renderPreview();
  render();
}

void _AgentInstructionCard::fitEditor() {
  // Three lines at first, growing with the text up to ten, then it scrolls.
  const int lines = std::clamp(int(text_->document()->size().height()), 3, 10);
  text_->setFixedHeight(lines * text_->fontMetrics().lineSpacing() + int(2 * text_->document()->documentMargin()) + 20);
}

bool _AgentInstructionCard::isDirty() const { return instructionsDirty(saved_, text_->toPlainText(), enabled_); }

QString _AgentInstructionCard::chipText() const {
  if (saved_.instructions.trimmed().isEmpty()) return {};
  return saved_.enabled ? QStringLiteral("Active") : QStringLiteral("Paused");
}

void _AgentInstructionCard::setExpanded(bool expanded) {
  expanded_ = expanded;
  render();
}

void _AgentInstructionCard::mousePressEvent(QMouseEvent* event) {
  if (headerRow_->geometry().contains(event->position().toPoint())) {
    setExpanded(!expanded_);
    return;
  }
  QFrame::mousePressEvent(event);
}

void _AgentInstructionCard::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(AppTheme::border(dark), 1));
  p.setBrush(AppTheme::cardBg(dark));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void _AgentInstructionCard::render() {
  const bool dark = AppTheme::isDark(this);
  const QString chip = chipText();
  chip_->setText(chip);
  chip_->setVisible(!chip.isEmpty());
  const QColor chipColor = saved_.enabled ? AppTheme::primary(dark) : AppTheme::muted(dark);
  _styleLabel(chip_, chipColor, 11.5, 600);
  description_->setWordWrap(expanded_);
  description_->setMaximumHeight(description_->fontMetrics().lineSpacing() * (expanded_ ? 3 : 1) + 2);
  expand_->setExpanded(expanded_);
  expand_->setToolTip(expanded_ ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
  expand_->setAccessibleDescription(expand_->toolTip());
  body_->setVisible(expanded_);
  counter_->setText(QStringLiteral("%1 / %2").arg(text_->toPlainText().size()).arg(maxChars_));
  switch_->setChecked(enabled_);
  switch_->setEnabled(!saving_);
  switchCaption_->setText(enabled_ ? QStringLiteral("Active") : QStringLiteral("Paused \u2014 kept but not used"));
  clear_->setVisible(!saved_.instructions.trimmed().isEmpty());
  clear_->setEnabled(!saving_);
  save_->setText(saving_ ? QStringLiteral("Saving\u2026") : QStringLiteral("Save"));
  save_->setEnabled(!saving_ && isDirty());
  statusLabel_->setText(status_);
  statusLabel_->setVisible(!status_.isEmpty());
}

void _AgentInstructionCard::renderPreview() {
  if (QLayoutItem* item = previewHost_->layout()->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  if (!saved_.instructions.trimmed().isEmpty() && !saved_.compiledInstructions.isEmpty())
    previewHost_->layout()->addWidget(
        new _CondensedPreview(saved_.compiledInstructions, saved_.condensed, AppTheme::isDark(this), previewHost_));
}

QCoro::Task<void> _AgentInstructionCard::_save(std::optional<QString> text) {
  if (saving_) co_return;
  QPointer<_AgentInstructionCard> self(this);
  const QString value = text ? *text : text_->toPlainText();
  const bool changed = value.trimmed() != saved_.instructions.trimmed();
  saving_ = true;
  status_ = changed && !value.trimmed().isEmpty() ? QStringLiteral("Condensing\u2026") : QString();
  render();
  // Always the name the card was built with: the global card saves to the global path
  // whatever name an answer carries.
  const QString agentName = entry_.agentName;
  const bool enabled = enabled_;
  try {
    const AgentInstructionEntry answer = co_await PersonalizationApi::saveAgentInstructions(agentName, value, enabled);
    if (!self) co_return;
    if (text) {
      const QSignalBlocker quiet(text_);
      text_->setPlainText(*text);
    }
    saved_ = answer;
    enabled_ = answer.enabled;
    status_ = value.trimmed().isEmpty() ? QStringLiteral("Cleared")
                                        : QStringLiteral("Saved \u2014 applies from your next message");
    renderPreview();
  } catch (const std::exception& e) {
    if (!self) co_return;
    status_ = instructionsErrorText(e);
  }
  saving_ = false;
  QWidget* focused = QApplication::focusWidget();
  const bool focusInside = focused && isAncestorOf(focused);
  render();
  // "Clear" hides itself once nothing is stored: the keyboard goes on in the editor.
  if (focusInside && (focused->isHidden() || !focused->isEnabled())) text_->setFocus(Qt::OtherFocusReason);
  emit settled();
}

// --- _AgentInstructionsSection --------------------------------------------------------

_AgentInstructionsSection::_AgentInstructionsSection(QWidget* parent) : QWidget(parent) {
  const bool dark = AppTheme::isDark(parent);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new _SettingsScroll(this);
  outer->addWidget(scroll);
  scroll->addChild(new _SectionHeader(
      GlyphIcon::Tune, QStringLiteral("Agent instructions"),
      QStringLiteral("Tell agents how to work for you. Applies to your account only, on top of each agent's built-in "
                     "behaviour. Halvenor condenses what you write so it stays short in every prompt.")));
  scroll->addSpacing(12);
  errorLabel_ = instructionsLabel(QString(), AppTheme::danger(dark), 12.5, 400);
  scroll->addChild(errorLabel_);
  retry_ = new QPushButton(glyphIcon(GlyphIcon::Refresh, 16, AppTheme::primary(dark)), QStringLiteral("Retry"));
  retry_->setProperty("hvRole", QStringLiteral("outlined"));
  retry_->setCursor(Qt::PointingHandCursor);
  connect(retry_, &QPushButton::clicked, this, [this] { _load(); });
  scroll->addChild(retry_);
  spinner_ = new ProgressRing(nullptr, 24);
  spinner_->setAccessibleName(QStringLiteral("Loading instructions"));
  scroll->addChild(spinner_);
  cardsHost_ = new QWidget;
  content_ = new QVBoxLayout(cardsHost_);
  content_->setContentsMargins(0, 0, 0, 0);
  content_->setSpacing(10);
  scroll->addChild(cardsHost_);
  scroll->finish();
  render();
  _load();
}

void _AgentInstructionsSection::render() {
  errorLabel_->setText(error_);
  errorLabel_->setVisible(!error_.isEmpty());
  retry_->setVisible(!error_.isEmpty());
  const bool loaded = global_ && agents_;
  spinner_->setVisible(error_.isEmpty() && !loaded);
  cardsHost_->setVisible(error_.isEmpty() && loaded);
}

QCoro::Task<void> _AgentInstructionsSection::_load() {
  QPointer<_AgentInstructionsSection> self(this);
  error_.clear();
  render();
  try {
    AgentInstructionsList list = co_await PersonalizationApi::listAgentInstructions();
    if (!self) co_return;
    const bool dark = AppTheme::isDark(this);
    maxChars_ = list.maxChars;
    global_ = list.global;
    agents_ = list.agents;
    // A card keeps its own state once built; a reload keeps the cards it already has.
    QList<_AgentInstructionCard*> kept;
    auto cardFor = [&](const AgentInstructionEntry& entry) {
      for (_AgentInstructionCard* c : std::as_const(cards_))
        if (c->objectName() == entry.agentName) return c;
      return new _AgentInstructionCard(entry, maxChars_, cardsHost_);
    };
    while (QLayoutItem* item = content_->takeAt(0)) {
      if (QWidget* w = item->widget(); w && !qobject_cast<_AgentInstructionCard*>(w)) w->deleteLater();
      delete item;
    }
    kept.append(cardFor(*global_));
    content_->addWidget(kept.last());
    content_->addSpacing(14);
    content_->addWidget(instructionsLabel(QStringLiteral("Per agent"), AppTheme::onBg(dark), 14, 700));
    content_->addWidget(instructionsLabel(QStringLiteral("Added after the \"All agents\" instructions; these "
                                                         "win where the two disagree."),
                                          AppTheme::faint(dark), 12.5, 400));
    for (const AgentInstructionEntry& entry : *agents_) {
      kept.append(cardFor(entry));
      content_->addWidget(kept.last());
    }
    for (_AgentInstructionCard* c : std::as_const(cards_))
      if (!kept.contains(c)) c->deleteLater();
    cards_ = kept;
  } catch (const std::exception& e) {
    if (!self) co_return;
    error_ = instructionsErrorText(e);
  }
  render();
  emit settled();
}

}  // namespace hv::settings_views
