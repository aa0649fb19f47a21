#include "vision/ui/vision_cards.h"

#include "services/vision_chat_callback_server.h"
#include "shared/ui/composer_icons.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/glyph_icons.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kScopeItemsShown = 5;
constexpr int kQuestionsShown = 3;

QLabel* visionCardLabel(const QString& text, const QColor& color, QWidget* parent, double size = 12.5,
                        int weight = 400) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);  // service and agent text
  label->setWordWrap(true);
  label->setFont(AppTheme::ui(color, size, {.fontWeight = weight}).font(label->font()));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  return label;
}

// A label and its value; the value stops after three lines.
QWidget* visionFieldRow(const QString& label, const QString& value, bool isDark, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 2, 0, 2);
  line->setSpacing(8);
  auto* name = visionCardLabel(label, AppTheme::muted(isDark), row, 12, 600);
  name->setFixedWidth(84);
  name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* text = visionCardLabel(value, AppTheme::onBg(isDark), row);
  text->setMaximumHeight(text->fontMetrics().lineSpacing() * 3 + 2);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  line->addWidget(name, 0, Qt::AlignTop);
  line->addWidget(text, 1);
  row->setAccessibleName(label + QStringLiteral(": ") + value);
  return row;
}

void visionFailureOrEmpty(_SectionCard* card, const std::optional<QString>& failure, bool isDark,
                          const VisionCardActions& actions, const std::function<QWidget*()>& empty) {
  if (failure) {
    card->body()->addWidget(new _ReadFailure(*failure, isDark, actions.retry, card));
  } else {
    card->body()->addWidget(empty());
  }
}

// Edit is offered only over a part that was read: a sheet filled from a failed read
// would save an empty record over the stored one.
void visionAddEdit(_SectionCard* card, const std::optional<QString>& failure, const VisionCardActions& actions) {
  QPushButton* edit = _editButton(card);
  edit->setEnabled(!failure);
  if (failure) edit->setToolTip(QObject::tr("Can't edit until it loads"));
  QObject::connect(edit, &QPushButton::clicked, card, [edit = actions.edit] {
    if (edit) edit();
  });
  card->addTrailing(edit);
}

}  // namespace

ProjectContextRef visionContextRef(const QString& projectId, const ProjectVision& vision) {
  return {QStringLiteral("VISION"), projectId,
          vision.visionStatement ? *vision.visionStatement : QObject::tr("Vision")};
}

ProjectContextRef scopeContextRef(const QString& projectId, const ScopeItem& item) {
  return {QStringLiteral("SCOPE"), projectId, item.description ? *item.description : QObject::tr("Scope")};
}

ProjectContextRef milestoneContextRef(const ProjectMilestone& milestone) {
  return {QStringLiteral("MILESTONE"), milestone.milestoneId,
          milestone.title ? *milestone.title : QObject::tr("Milestone")};
}

QPixmap contextRefDragPixmap(QWidget* source, const ProjectContextRef& ref, double radius) {
  const bool dark = AppTheme::isDark(source);
  const QFont font = source->font();
  const QFontMetrics fm(font);
  const QString title = fm.elidedText(ref.title, Qt::ElideRight, 260);
  const QSize size(fm.horizontalAdvance(title) + 40, fm.height() + 16);
  const qreal dpr = source->devicePixelRatioF();
  QPixmap pix(size * dpr);
  pix.setDevicePixelRatio(dpr);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(1, 1, size.width() - 2, size.height() - 4);
  const double corner = std::min(radius, r.height() / 2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 50));
  p.drawRoundedRect(r.translated(0, 2), corner, corner);
  p.setBrush(AppTheme::cardBg(dark));
  p.setPen(QPen(AppTheme::primary(dark), 1));
  p.drawRoundedRect(r, corner, corner);
  p.drawPixmap(QRect(10, int(r.center().y()) - 7, 14, 14),
               composerPixmap(iconForContextRef(ref.icon()), 14, AppTheme::primary(dark), dpr));
  p.setPen(AppTheme::onBg(dark));
  p.setFont(font);
  p.drawText(r.adjusted(30, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
  return pix;
}

void startContextRefDrag(QWidget* source, const ProjectContextRef& ref, QPoint grabbedAt) {
  auto* data = new QMimeData;
  setContextRefPayload(*data, ref);
  data->setText(ref.title);
  const QPixmap pix = contextRefDragPixmap(source, ref);
  const QSize size = pix.deviceIndependentSize().toSize();
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  drag->setPixmap(pix);
  drag->setHotSpot(QPoint(std::clamp(grabbedAt.x(), 0, size.width() - 1), size.height() / 2));
  drag->exec(Qt::CopyAction);
}

void _openVisionAgent() { VisionChatCallbackServer::instance().notify(); }

// ---- _SectionCard ---------------------------------------------------------------------------

_SectionCard::_SectionCard(const QString& title, bool isDark, QWidget* parent) : QFrame(parent), isDark_(isDark) {
  setAccessibleName(title);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 10, 14, 14);
  column->setSpacing(8);
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  title_ = visionCardLabel(title, AppTheme::onBg(isDark), this, 13, 600);
  title_->setWordWrap(false);
  subtitle_ = visionCardLabel(QString(), AppTheme::muted(isDark), this, 12);
  subtitle_->setWordWrap(false);
  subtitle_->hide();
  header->addWidget(title_);
  header->addWidget(subtitle_);
  header->addStretch(1);
  trailing_ = new QHBoxLayout;
  trailing_->setSpacing(4);
  header->addLayout(trailing_);
  column->addLayout(header);
  body_ = new QVBoxLayout;
  body_->setSpacing(6);
  column->addLayout(body_);
}

void _SectionCard::setSubtitle(const QString& subtitle) {
  subtitle_->setText(subtitle);
  subtitle_->setVisible(!subtitle.isEmpty());
}

void _SectionCard::addTrailing(QWidget* control) { trailing_->addWidget(control); }
QString _SectionCard::title() const { return title_->text(); }
QString _SectionCard::subtitle() const { return subtitle_->text(); }

void _SectionCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(withOpacity(AppTheme::border(isDark_), 0.3), 1));
  p.setBrush(AppTheme::panelBg(isDark_));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

QToolButton* _askButton(const QString& tooltip, bool isDark, QWidget* parent) {
  auto* ask = new QToolButton(parent);
  ask->setIcon(glyphIcon(GlyphIcon::Sparkle, 16, AppTheme::primary(isDark)));
  ask->setIconSize(QSize(16, 16));
  ask->setAutoRaise(true);
  ask->setToolTip(tooltip);
  ask->setAccessibleName(tooltip);
  ask->setCursor(Qt::PointingHandCursor);
  QObject::connect(ask, &QToolButton::clicked, ask, [] { _openVisionAgent(); });
  return ask;
}

QPushButton* _editButton(QWidget* parent) {
  auto* edit = new QPushButton(QStringLiteral("✎ ") + QObject::tr("Edit"), parent);
  edit->setProperty("hvRole", QStringLiteral("text"));
  edit->setAccessibleName(QObject::tr("Edit"));
  edit->setCursor(Qt::PointingHandCursor);
  return edit;
}

// ---- _AgentEmptyState / _ReadFailure ----------------------------------------------------------

_AgentEmptyState::_AgentEmptyState(const QString& icon, const QString& title, const QString& message,
                                   const QString& action, bool isDark, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 4);
  column->setSpacing(4);
  auto* glyph = visionCardLabel(icon, AppTheme::muted(isDark), this, 22);
  glyph->setAlignment(Qt::AlignHCenter);
  title_ = visionCardLabel(title, AppTheme::muted(isDark), this, 13, 600);
  title_->setAlignment(Qt::AlignHCenter);
  auto* text = visionCardLabel(message, AppTheme::muted(isDark), this, 12);
  text->setAlignment(Qt::AlignHCenter);
  action_ = new QPushButton(glyphIcon(GlyphIcon::Sparkle, 14, AppTheme::primary(isDark)), action, this);
  action_->setProperty("hvRole", QStringLiteral("text"));
  action_->setCursor(Qt::PointingHandCursor);
  connect(action_, &QPushButton::clicked, this, [] { _openVisionAgent(); });
  column->addWidget(glyph);
  column->addWidget(title_);
  column->addWidget(text);
  column->addWidget(action_, 0, Qt::AlignHCenter);
  setAccessibleName(title);
}

QString _AgentEmptyState::title() const { return title_->text(); }

_ReadFailure::_ReadFailure(const QString& message, bool isDark, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 4);
  column->setSpacing(6);
  auto* line = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(glyphPixmap(GlyphIcon::ErrorOutline, 18, AppTheme::warning(isDark)));
  message_ = visionCardLabel(tr("Couldn't load this: %1").arg(message), AppTheme::onBg(isDark), this);
  line->addWidget(icon, 0, Qt::AlignTop);
  line->addWidget(message_, 1);
  column->addLayout(line);
  retry_ = new QPushButton(glyphIcon(GlyphIcon::Refresh, 14, AppTheme::primary(isDark)), tr("Retry"), this);
  retry_->setProperty("hvRole", QStringLiteral("outlined"));
  retry_->setCursor(Qt::PointingHandCursor);
  connect(retry_, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
    if (onRetry) onRetry();
  });
  column->addWidget(retry_, 0, Qt::AlignLeft);
}

QString _ReadFailure::message() const { return message_->text(); }

// ---- _DraggableLine -----------------------------------------------------------------------------

_DraggableLine::_DraggableLine(ProjectContextRef ref, const QString& text, bool isDark, QWidget* parent)
    : QWidget(parent), ref_(std::move(ref)), isDark_(isDark) {
  setCursor(Qt::OpenHandCursor);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(4, 3, 8, 3);
  line->setSpacing(6);
  auto* handle = new QLabel(this);
  handle->setPixmap(composerPixmap(ComposerIcon::DragIndicator, 14, AppTheme::faint(isDark)));
  lead_ = visionCardLabel(QString(), AppTheme::muted(isDark), this);
  lead_->setWordWrap(false);
  lead_->hide();
  text_ = visionCardLabel(text, AppTheme::onBg(isDark), this);
  line->addWidget(handle, 0, Qt::AlignTop);
  line->addWidget(lead_, 0, Qt::AlignTop);
  line->addWidget(text_, 1);
  setAccessibleName(text);
  setAccessibleDescription(tr("Drag into the chat to attach"));
}

void _DraggableLine::setLead(const QString& lead, const QColor& color) {
  lead_->setText(lead);
  QPalette pal = lead_->palette();
  pal.setColor(QPalette::WindowText, color);
  lead_->setPalette(pal);
  lead_->setVisible(!lead.isEmpty());
}

void _DraggableLine::setChip(bool chip) {
  chip_ = chip;
  if (chip) {
    auto* icon = new QLabel(this);
    icon->setPixmap(composerPixmap(iconForContextRef(ref_.icon()), 16, AppTheme::primary(isDark_)));
    static_cast<QHBoxLayout*>(layout())->insertWidget(1, icon, 0, Qt::AlignTop);
    layout()->setContentsMargins(6, 6, 10, 6);
  }
  update();
}

QString _DraggableLine::text() const { return text_->text(); }

void _DraggableLine::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressedAt_ = event->position().toPoint();
  QWidget::mousePressEvent(event);
}

void _DraggableLine::mouseMoveEvent(QMouseEvent* event) {
  if (pressedAt_.x() >= 0 && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
    const QPoint at = pressedAt_;
    pressedAt_ = {-1, -1};
    startContextRefDrag(this, ref_, at);
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void _DraggableLine::paintEvent(QPaintEvent*) {
  if (!chip_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(withOpacity(AppTheme::primary(isDark_), 0.35), 1));
  p.setBrush(withOpacity(AppTheme::primary(isDark_), 0.08));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// ---- cards ----------------------------------------------------------------------------------

_SectionCard* _buildVisionCard(const QString& projectId, const std::optional<ProjectVision>& vision,
                               const std::optional<QString>& failure, bool isDark, const VisionCardActions& actions,
                               QWidget* parent) {
  auto* card = new _SectionCard(QObject::tr("🎯 Vision"), isDark, parent);
  if (vision) card->addTrailing(_askButton(QObject::tr("Ask Project Planner to update"), isDark, card));
  visionAddEdit(card, failure, actions);
  if (!vision) {
    visionFailureOrEmpty(card, failure, isDark, actions, [&] {
      return new _AgentEmptyState(QStringLiteral("◎"), QObject::tr("No vision defined yet"),
                                  QObject::tr("The Vision Agent can help you craft a compelling north-star statement."),
                                  QObject::tr("Ask Vision Agent"), isDark, card);
    });
    return card;
  }
  auto* chip =
      new _DraggableLine(visionContextRef(projectId, *vision),
                         vision->visionStatement ? *vision->visionStatement : QStringLiteral("—"), isDark, card);
  chip->setObjectName(QStringLiteral("visionChip"));
  chip->setChip(true);
  card->body()->addWidget(chip);
  if (vision->problemStatement && !vision->problemStatement->isEmpty())
    card->body()->addWidget(visionFieldRow(QObject::tr("Problem"), *vision->problemStatement, isDark, card));
  if (!vision->targetUsers.isEmpty())
    card->body()->addWidget(visionFieldRow(QObject::tr("Users"), vision->targetUsers.join(", "), isDark, card));
  if (!vision->successMetrics.isEmpty())
    card->body()->addWidget(
        visionFieldRow(QObject::tr("Success"), vision->successMetrics.join(QStringLiteral(" · ")), isDark, card));
  if (!vision->constraints.isEmpty())
    card->body()->addWidget(visionFieldRow(QObject::tr("Constraints"), vision->constraints.join(", "), isDark, card));
  return card;
}

_SectionCard* _buildScopeCard(const QString& projectId, const std::optional<ProjectScope>& scope,
                              const std::optional<QString>& failure, bool isDark, const VisionCardActions& actions,
                              QWidget* parent) {
  auto* card = new _SectionCard(QObject::tr("🗺️ Scope"), isDark, parent);
  if (scope) card->addTrailing(_askButton(QObject::tr("Ask Project Planner to update scope"), isDark, card));
  visionAddEdit(card, failure, actions);
  if (!scope) {
    visionFailureOrEmpty(card, failure, isDark, actions, [&] {
      return new _AgentEmptyState(QStringLiteral("🗺"), QObject::tr("Scope not defined yet"),
                                  QObject::tr("Clarify what's in and out of scope so the team stays focused."),
                                  QObject::tr("Define Scope"), isDark, card);
    });
    return card;
  }
  const auto section = [&](const QString& title, const QList<ScopeItem>& items, const QColor& color) {
    if (items.isEmpty()) return;
    auto* heading = visionCardLabel(title.arg(items.size()), color, card, 11, 700);
    QFont f = heading->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    heading->setFont(f);
    card->body()->addWidget(heading);
    for (int i = 0; i < std::min<int>(int(items.size()), kScopeItemsShown); ++i) {
      auto* line =
          new _DraggableLine(scopeContextRef(projectId, items[i]), items[i].description.value_or("—"), isDark, card);
      line->setLead(QStringLiteral("•"), color);
      card->body()->addWidget(line);
    }
  };
  section(QObject::tr("IN SCOPE (%1)"), scope->inScope, AppTheme::success(isDark));
  section(QObject::tr("OUT OF SCOPE (%1)"), scope->outOfScope, AppTheme::danger(isDark));
  if (!scope->openQuestions.isEmpty()) {
    card->body()->addWidget(visionCardLabel(QObject::tr("Open questions (%1)").arg(scope->openQuestions.size()),
                                            AppTheme::muted(isDark), card, 12, 600));
    for (int i = 0; i < std::min<int>(int(scope->openQuestions.size()), kQuestionsShown); ++i)
      card->body()->addWidget(
          visionCardLabel(QStringLiteral("• ") + scope->openQuestions[i], AppTheme::onBg(isDark), card));
  }
  return card;
}

_SectionCard* _buildTechStackCard(const std::optional<ProjectTechStack>& stack, const std::optional<QString>& failure,
                                  bool isDark, const VisionCardActions& actions, QWidget* parent) {
  auto* card = new _SectionCard(QObject::tr("⚙️ Tech Stack"), isDark, parent);
  if (stack && stack->frozen) {
    auto* lock = visionCardLabel(QStringLiteral("🔒"), AppTheme::muted(isDark), card);
    lock->setToolTip(QObject::tr("Tech stack confirmed"));
    lock->setAccessibleName(QObject::tr("Tech stack confirmed"));
    card->addTrailing(lock);
  }
  card->addTrailing(_askButton(QObject::tr("Ask Project Planner to update tech stack"), isDark, card));
  visionAddEdit(card, failure, actions);
  if (!stack || stack->stack.empty()) {
    visionFailureOrEmpty(card, failure, isDark, actions, [&] {
      return new _AgentEmptyState(QStringLiteral("▦"), QObject::tr("No tech stack defined yet"),
                                  QObject::tr("Confirm your language, framework, database, and cloud choices."),
                                  QObject::tr("Define Tech Stack"), isDark, card);
    });
    return card;
  }
  auto* tags = new QWidget(card);
  tags->setObjectName(QStringLiteral("techTags"));
  auto* flow = new FlowLayout(tags, 6, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const auto& [category, choice] : stack->stack) {
    auto* tag = new QLabel(tags);
    tag->setTextFormat(Qt::RichText);
    tag->setText(QStringLiteral("<span style=\"color:%1;font-weight:600\">%2</span>&nbsp; %3")
                     .arg(AppTheme::muted(isDark).name(), category.toHtmlEscaped(), choice.toHtmlEscaped()));
    tag->setAccessibleName(category + QStringLiteral(": ") + choice);
    tag->setContentsMargins(8, 3, 8, 3);
    tag->setAutoFillBackground(false);
    tag->setStyleSheet(QStringLiteral("QLabel{border:1px solid %1;border-radius:6px;background:%2;color:%3}")
                           .arg(withOpacity(AppTheme::border(isDark), 0.6).name(QColor::HexArgb),
                                AppTheme::cardBg(isDark).name(), AppTheme::onBg(isDark).name()));
    flow->addWidget(tag);
  }
  card->body()->addWidget(tags);
  return card;
}

}  // namespace hv
