#include "vision/ui/milestones_card.h"

#include "api/project_api.h"
#include "core/error_text.h"
#include "core/log.h"
#include "shared/ui/chip.h"
#include "shared/ui/composer_icons.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

int milestoneDoneItems(const ProjectMilestone& m) {
  return int(std::count_if(m.checklistItems.begin(), m.checklistItems.end(), [](const auto& i) { return i.done; }));
}

void milestoneTextColor(QWidget* w, const QColor& color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, color);
  pal.setColor(QPalette::Text, color);
  w->setPalette(pal);
}

}  // namespace

QString milestoneStatusIcon(const std::optional<QString>& status) {
  const QString s = status.value_or(QString());
  if (s == QLatin1String("completed")) return QStringLiteral("✅");
  if (s == QLatin1String("in-progress")) return QStringLiteral("🔄");
  if (s == QLatin1String("overdue")) return QStringLiteral("⚠️");
  return QStringLiteral("⏳");
}

bool allMilestonesFrozen(const QList<ProjectMilestone>& milestones) {
  return !milestones.isEmpty() &&
         std::all_of(milestones.begin(), milestones.end(), [](const auto& m) { return m.frozenAt.has_value(); });
}

QString milestonesSubtitle(const QList<ProjectMilestone>& milestones) {
  if (milestones.isEmpty()) return {};
  const auto done = std::count_if(milestones.begin(), milestones.end(),
                                  [](const auto& m) { return m.status == QStringLiteral("completed"); });
  return (allMilestonesFrozen(milestones) ? QStringLiteral("🔒 ") : QString()) +
         QObject::tr("%1/%2 complete").arg(done).arg(milestones.size());
}

// ---- _PriorityBadge -------------------------------------------------------------------------

_PriorityBadge::_PriorityBadge(QString priority, QWidget* parent) : QWidget(parent), priority_(std::move(priority)) {
  setFixedSize(20, 18);
  setToolTip(tr("Priority: %1").arg(priority_));
  setAccessibleName(tr("Priority: %1").arg(priority_));
}

QColor priorityColor(const QString& priority, bool isDark) {
  const QString p = priority.toUpper();
  if (p == QLatin1String("HIGH")) return AppTheme::danger(isDark);
  if (p == QLatin1String("MEDIUM")) return AppTheme::warning(isDark);
  return AppTheme::muted(isDark);
}

QColor _PriorityBadge::color() const { return priorityColor(priority_, AppTheme::isDark(this)); }

void _PriorityBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = color();
  p.setPen(QPen(withOpacity(c, 0.6), 1));
  p.setBrush(withOpacity(c, 0.12));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  QFont f = font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 0.85);
  p.setFont(f);
  p.setPen(c);
  p.drawText(rect(), Qt::AlignCenter, letter());
}

// ---- _ChecklistRow --------------------------------------------------------------------------

_ChecklistRow::_ChecklistRow(const ChecklistItem& item, bool isDark, QWidget* parent) : QWidget(parent) {
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  box_ = new QCheckBox(item.text.value_or(QStringLiteral("—")), this);
  box_->setChecked(item.done);
  QFont f = box_->font();
  f.setStrikeOut(item.done);
  box_->setFont(f);
  milestoneTextColor(box_, item.done ? AppTheme::muted(isDark) : AppTheme::onBg(isDark));
  line->addWidget(box_, 1);
  const QString id = item.id.value_or(QString());
  connect(box_, &QCheckBox::toggled, this, [this, id](bool on) { emit toggled(id, on); });
}

// ---- _MilestoneHeader -----------------------------------------------------------------------

_MilestoneHeader::_MilestoneHeader(const ProjectMilestone& milestone, bool isDark, QWidget* parent)
    : QAbstractButton(parent), m_(milestone), isDark_(isDark) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(34);
  setAccessibleName(m_.title.value_or(QStringLiteral("—")));
  QStringList parts{m_.status.value_or(tr("no status"))};
  if (m_.frozenAt) parts << tr("Frozen (spine approved)");
  if (!countText().isEmpty())
    parts << tr("%1 of %2 checklist items done").arg(milestoneDoneItems(m_)).arg(m_.checklistItems.size());
  if (m_.priority && !m_.priority->isEmpty()) parts << tr("priority %1").arg(*m_.priority);
  setAccessibleDescription(parts.join(QStringLiteral(", ")));
  QStringList tips;
  if (m_.weight) tips << tr("Weight: %1").arg(*m_.weight);
  if (m_.frozenAt) tips << tr("Frozen (spine approved)");
  setToolTip(tips.join('\n'));
}

QString _MilestoneHeader::countText() const {
  if (m_.checklistItems.isEmpty()) return {};
  return QStringLiteral("[%1/%2]").arg(milestoneDoneItems(m_)).arg(m_.checklistItems.size());
}

void _MilestoneHeader::setExpanded(bool expanded) {
  expanded_ = expanded;
  update();
}

void _MilestoneHeader::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void _MilestoneHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(AppTheme::onBg(isDark_), 0.04));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
  }
  const QFontMetrics fm = fontMetrics();
  int x = 6;
  const int mid = height() / 2;
  p.setPen(AppTheme::onBg(isDark_));
  const QString icon = milestoneStatusIcon(m_.status);
  p.drawText(QRect(x, 0, 22, height()), Qt::AlignVCenter | Qt::AlignLeft, icon);
  x += 24;
  // Trailing marks from the right edge inwards.
  int right = width() - 6;
  p.drawPixmap(QRect(right - 16, mid - 8, 16, 16),
               composerPixmap(expanded_ ? ComposerIcon::ExpandLess : ComposerIcon::ExpandMore, 16,
                              AppTheme::iconMuted(isDark_), devicePixelRatioF()));
  right -= 22;
  if (m_.priority && !m_.priority->isEmpty()) {
    const QColor c = priorityColor(*m_.priority, isDark_);
    const QRectF badge(right - 20, mid - 9, 20, 18);
    p.setPen(QPen(withOpacity(c, 0.6), 1));
    p.setBrush(withOpacity(c, 0.12));
    p.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(c);
    p.drawText(badge, Qt::AlignCenter, m_.priority->left(1));
    p.setFont(font());
    right -= 26;
  }
  const QString count = countText();
  if (!count.isEmpty()) {
    const int w = fm.horizontalAdvance(count);
    p.setPen(AppTheme::muted(isDark_));
    p.drawText(QRect(right - w, 0, w, height()), Qt::AlignVCenter, count);
    right -= w + 6;
  }
  if (m_.frozenAt) {
    p.drawText(QRect(right - 18, 0, 18, height()), Qt::AlignCenter, QStringLiteral("🔒"));
    right -= 22;
  }
  if (m_.weight) {
    const QString w = QString::number(*m_.weight);
    const int bw = fm.horizontalAdvance(w) + 12;
    const QRectF badge(right - bw, mid - 9, bw, 18);
    p.setPen(QPen(withOpacity(QColor(0, 150, 136), 0.8), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    p.setPen(AppTheme::success(isDark_));
    p.drawText(badge, Qt::AlignCenter, w);
    right -= bw + 6;
  }
  QFont titleFont = font();
  titleFont.setWeight(QFont::Medium);
  p.setFont(titleFont);
  p.setPen(AppTheme::onBg(isDark_));
  p.drawText(QRect(x, 0, std::max(0, right - x), height()), Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetrics(titleFont).elidedText(m_.title.value_or(QStringLiteral("—")), Qt::ElideRight,
                                                std::max(0, right - x)));
  if (showsFocusIndicator(this)) {
    const FocusRingLook ring = focusRingFor(this);
    p.setPen(QPen(ring.color, ring.width));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
  }
}

// ---- _MilestoneRow --------------------------------------------------------------------------

_MilestoneRow::_MilestoneRow(const ProjectMilestone& milestone, bool isDark, QWidget* parent)
    : QWidget(parent), id_(milestone.milestoneId), ref_(milestoneContextRef(milestone)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  header_ = new _MilestoneHeader(milestone, isDark, this);
  header_->installEventFilter(this);
  connect(header_, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
  column->addWidget(header_);
  details_ = new QWidget(this);
  auto* body = new QVBoxLayout(details_);
  body->setContentsMargins(30, 0, 6, 6);
  body->setSpacing(2);
  for (const ChecklistItem& item : milestone.checklistItems) {
    auto* row = new _ChecklistRow(item, isDark, details_);
    connect(row, &_ChecklistRow::toggled, this, &_MilestoneRow::toggleRequested);
    body->addWidget(row);
  }
  if (!milestone.acceptanceCriteria.isEmpty()) {
    auto* caption = new QLabel(tr("Acceptance criteria:"), details_);
    caption->setProperty("hvTone", QStringLiteral("muted"));
    body->addWidget(caption);
    for (const QString& c : milestone.acceptanceCriteria) {
      auto* line = new QLabel(QStringLiteral("• ") + c, details_);
      line->setTextFormat(Qt::PlainText);
      line->setWordWrap(true);
      body->addWidget(line);
    }
  }
  if (milestone.status != QStringLiteral("completed")) {
    complete_ = new QPushButton(glyphIcon(GlyphIcon::CheckCircle, 14, AppTheme::primary(isDark)), tr("Mark complete"),
                                details_);
    complete_->setProperty("hvRole", QStringLiteral("text"));
    complete_->setCursor(Qt::PointingHandCursor);
    connect(complete_, &QPushButton::clicked, this, &_MilestoneRow::completeRequested);
    body->addWidget(complete_, 0, Qt::AlignRight);
  }
  details_->hide();
  column->addWidget(details_);
  setAccessibleName(ref_.title);
}

void _MilestoneRow::setExpanded(bool expanded) {
  expanded_ = expanded;
  header_->setExpanded(expanded);
  details_->setVisible(expanded);
}

QList<_ChecklistRow*> _MilestoneRow::checklist() const { return details_->findChildren<_ChecklistRow*>(); }

void _MilestoneRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressedAt_ = event->position().toPoint();
  QWidget::mousePressEvent(event);
}

void _MilestoneRow::mouseMoveEvent(QMouseEvent* event) {
  if (pressedAt_.x() >= 0 && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
    const QPoint at = pressedAt_;
    pressedAt_ = {-1, -1};
    startContextRefDrag(this, ref_, at);
    return;
  }
  QWidget::mouseMoveEvent(event);
}

bool _MilestoneRow::eventFilter(QObject* watched, QEvent* event) {
  // The header is a button; a drag that starts on it still drags the whole row.
  if (watched == header_) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() == Qt::LeftButton) pressedAt_ = header_->mapTo(this, me->position().toPoint());
    } else if (event->type() == QEvent::MouseMove) {
      auto* me = static_cast<QMouseEvent*>(event);
      const QPoint at = header_->mapTo(this, me->position().toPoint());
      if (pressedAt_.x() >= 0 && (me->buttons() & Qt::LeftButton) &&
          (at - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
        const QPoint from = pressedAt_;
        pressedAt_ = {-1, -1};
        header_->setDown(false);
        startContextRefDrag(this, ref_, from);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- _MilestoneAddForm ----------------------------------------------------------------------

_MilestoneAddForm::_MilestoneAddForm(bool isDark, QWidget* parent) : QFrame(parent), isDark_(isDark) {
  setAccessibleName(tr("Add milestone"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 12, 10);
  column->setSpacing(6);
  title_ = new QLineEdit(this);
  title_->setPlaceholderText(tr("Milestone title *"));
  title_->setAccessibleName(tr("Milestone title"));
  title_->setFrame(false);
  description_ = new QLineEdit(this);
  description_->setPlaceholderText(tr("Description (optional)"));
  description_->setAccessibleName(tr("Description"));
  description_->setFrame(false);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  column->addWidget(title_);
  column->addWidget(divider);
  column->addWidget(description_);
  auto* chips = new QHBoxLayout;
  chips->setSpacing(6);
  auto* label = new QLabel(tr("Priority:"), this);
  label->setProperty("hvTone", QStringLiteral("muted"));
  chips->addWidget(label);
  for (const QString& p : {QStringLiteral("HIGH"), QStringLiteral("MEDIUM"), QStringLiteral("LOW")}) {
    auto* chip = new Chip(p, this);
    chip->setShowsCheckMark(false);
    chip->setChecked(p == priority_);
    connect(chip, &QPushButton::clicked, this, [this, p] { setPriority(p); });
    chips_ << chip;
    chips->addWidget(chip);
  }
  chips->addStretch(1);
  column->addLayout(chips);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setProperty("hvRole", QStringLiteral("text"));
  add_ = new QPushButton(tr("Add"), this);
  add_->setProperty("hvRole", QStringLiteral("filled"));
  connect(cancel_, &QPushButton::clicked, this, &_MilestoneAddForm::cancelled);
  connect(add_, &QPushButton::clicked, this, &_MilestoneAddForm::addRequested);
  connect(title_, &QLineEdit::returnPressed, this, &_MilestoneAddForm::addRequested);
  connect(description_, &QLineEdit::returnPressed, this, &_MilestoneAddForm::addRequested);
  buttons->addWidget(cancel_);
  buttons->addWidget(add_);
  column->addLayout(buttons);
}

void _MilestoneAddForm::setPriority(const QString& priority) {
  priority_ = priority;
  for (Chip* chip : chips_) chip->setChecked(chip->text() == priority);
}

std::optional<Json> _MilestoneAddForm::body() const {
  const QString title = title_->text().trimmed();
  if (title.isEmpty()) return std::nullopt;
  Json body{{"title", json::toStd(title)}};
  // The untrimmed text decides, so a description of spaces goes out empty.
  if (!description_->text().isEmpty()) body["description"] = json::toStd(description_->text().trimmed());
  body["priority"] = json::toStd(priority_);
  return body;
}

void _MilestoneAddForm::clear() {
  title_->clear();
  description_->clear();
}

void _MilestoneAddForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(withOpacity(AppTheme::primary(isDark_), 0.25), 1));
  p.setBrush(withOpacity(AppTheme::primary(isDark_), 0.06));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void _MilestoneAddForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    emit cancelled();
    return;
  }
  QFrame::keyPressEvent(event);
}

// ---- _MilestonesCard ------------------------------------------------------------------------

_MilestonesCard::_MilestonesCard(QString projectId, const QList<ProjectMilestone>& milestones,
                                 const std::optional<QString>& failure, bool isDark, Actions actions, QWidget* parent)
    : _SectionCard(tr("🏁 Milestones"), isDark, parent), projectId_(std::move(projectId)), actions_(std::move(actions)) {
  if (failure) {
    // A list that could not be read is not "no milestones": no add form over it either.
    body()->addWidget(new _ReadFailure(*failure, isDark, actions_.retry, this));
    return;
  }
  setSubtitle(milestonesSubtitle(milestones));
  if (!milestones.isEmpty()) {
    addTrailing(_askButton(tr("Ask Project Planner to add milestones"), isDark, this));
    const auto done = std::count_if(milestones.begin(), milestones.end(),
                                    [](const auto& m) { return m.status == QStringLiteral("completed"); });
    auto* bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("milestoneProgress"));
    bar->setRange(0, int(milestones.size()));
    bar->setValue(int(done));
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setAccessibleName(milestonesSubtitle(milestones));
    const QColor fill = done == milestones.size() ? AppTheme::success(isDark) : AppTheme::primary(isDark);
    bar->setStyleSheet(QStringLiteral("QProgressBar{border:none;border-radius:2px;background:%1}"
                                      "QProgressBar::chunk{border-radius:2px;background:%2}")
                           .arg(withOpacity(AppTheme::border(isDark), 0.5).name(QColor::HexArgb), fill.name()));
    bar->setProperty("hvFill", fill);
    body()->addWidget(bar);
  } else {
    body()->addWidget(new _AgentEmptyState(QStringLiteral("🏁"), tr("No milestones yet"),
                                           tr("Break down your project into trackable milestones."),
                                           tr("Add via Agent"), isDark, this));
  }
  for (const ProjectMilestone& m : milestones) {
    auto* row = new _MilestoneRow(m, isDark, this);
    const QString id = m.milestoneId;
    connect(row, &_MilestoneRow::toggleRequested, this, [this, id](const QString& itemId, bool done) {
      if (actions_.toggle) actions_.toggle(id, itemId, done);
    });
    connect(row, &_MilestoneRow::completeRequested, this, [this, id] {
      if (actions_.complete) actions_.complete(id);
    });
    rows_ << row;
    body()->addWidget(row);
  }
  if (allMilestonesFrozen(milestones)) {
    auto* frozen = new QLabel(QStringLiteral("🔒 ") + tr("Spine approved & frozen"), this);
    frozen->setObjectName(QStringLiteral("spineFrozen"));
    QPalette pal = frozen->palette();
    pal.setColor(QPalette::WindowText, withOpacity(AppTheme::primary(isDark), 0.7));
    frozen->setPalette(pal);
    body()->addWidget(frozen);
  }
  openForm_ =
      new QPushButton(composerIcon(ComposerIcon::Add, 14, AppTheme::primary(isDark)), tr("Add Milestone"), this);
  openForm_->setProperty("hvRole", QStringLiteral("text"));
  openForm_->setCursor(Qt::PointingHandCursor);
  connect(openForm_, &QPushButton::clicked, this, [this] { setShowAddForm(true); });
  body()->addWidget(openForm_, 0, Qt::AlignLeft);
  form_ = new _MilestoneAddForm(isDark, this);
  form_->hide();
  connect(form_, &_MilestoneAddForm::cancelled, this, [this] { setShowAddForm(false); });
  connect(form_, &_MilestoneAddForm::addRequested, this, [this] { (void)saveMilestone(); });
  body()->addWidget(form_);
}

void _MilestonesCard::setShowAddForm(bool show) {
  if (!form_) return;
  form_->setVisible(show);
  openForm_->setVisible(!show);
  if (show) {
    form_->titleField()->setFocus(Qt::OtherFocusReason);
  } else {
    openForm_->setFocus(Qt::OtherFocusReason);
  }
}

QCoro::Task<void> _MilestonesCard::saveMilestone() {
  // One create at a time: a second press while the first is on its way would add the
  // milestone twice.
  if (saving_ || !form_) co_return;
  const std::optional<Json> body = form_->body();
  if (!body) co_return;
  QPointer<_MilestonesCard> self(this);
  saving_ = true;
  form_->addButton()->setEnabled(false);
  std::optional<QString> failure;
  try {
    (void)co_await ProjectApi::createMilestone(projectId_, *body);
  } catch (...) {
    failure = errorText(std::current_exception());
    hvLog("VisionPanel") << "create milestone failed: " << *failure;
  }
  if (!self) co_return;
  saving_ = false;
  form_->addButton()->setEnabled(true);
  if (failure) {
    const QString text = tr("Failed to create milestone: %1").arg(*failure);
    if (SnackBarHost* host = SnackBarHost::of(this)) host->showMessage(text);
    emit messageShown(text);
    co_return;
  }
  form_->clear();
  setShowAddForm(false);
  if (actions_.reload) actions_.reload();
}

}  // namespace hv
