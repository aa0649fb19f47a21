#include "meetings/group_pending_view.h"

#include "chat/ui/composer_chip.h"
#include "meetings/board_meeting_cubit.h"
#include "meetings/meeting_icons.h"
#include "meetings/meeting_pieces.h"
#include "meetings/meeting_rules.h"
#include "shared/ui/composer_icons.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace hv {

/// The composer of the start view: a drop area for desktop files around one for
/// context references dragged inside the window. Its top border turns primary while
/// something it takes hovers over it.
class ComposerDropArea : public QWidget {
 public:
  explicit ComposerDropArea(GroupPendingView* view)
      : QWidget(view), view_(view), highlight_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("MeetingComposer"));
    setAcceptDrops(true);
    highlight_->setDuration(150);
    highlight_->setStartValue(0.0);
    highlight_->setEndValue(1.0);
    connect(highlight_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      level_ = v.toDouble();
      update();
    });
  }

  void setHighlighted(bool on) {
    if (on == on_) return;
    on_ = on;
    highlight_->stop();
    highlight_->setStartValue(level_);
    highlight_->setEndValue(on ? 1.0 : 0.0);
    highlight_->start();
  }
  [[nodiscard]] bool highlighted() const { return on_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override { hover(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { hover(event); }
  void dragLeaveEvent(QDragLeaveEvent* event) override {
    view_->dragging_ = false;
    view_->refHover_ = false;
    view_->renderDrag();
    event->accept();
  }
  void dropEvent(QDropEvent* event) override {
    const QMimeData* data = event->mimeData();
    view_->dragging_ = false;
    view_->refHover_ = false;
    if (const std::optional<ProjectContextRef> ref = contextRefPayload(data)) {
      event->acceptProposedAction();
      view_->_addContextRef(*ref);
    } else if (data->hasUrls()) {
      event->acceptProposedAction();
      if (const std::optional<QString> topic = topicWithDroppedFiles(view_->topic_->text(), data->urls())) {
        view_->topic_->setText(*topic);
        view_->topic_->setCursorPosition(int(topic->size()));
      }
    } else {
      event->ignore();
    }
    view_->renderDrag();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDark(this);
    const QColor outline = AppTheme::border(dark);
    const QColor primary = AppTheme::primary(dark);
    const double width = 0.5 + level_ * 1.0;
    QColor c;
    c.setRgbF(outline.redF() + (primary.redF() - outline.redF()) * level_,
              outline.greenF() + (primary.greenF() - outline.greenF()) * level_,
              outline.blueF() + (primary.blueF() - outline.blueF()) * level_);
    p.fillRect(QRectF(0, 0, this->width(), width), c);
  }

 private:
  template <typename Event>
  void hover(Event* event) {
    const QMimeData* data = event->mimeData();
    if (contextRefPayload(data)) {
      view_->refHover_ = true;
      event->acceptProposedAction();
    } else if (data->hasUrls() && hasLocalFiles(data->urls())) {
      // Only files of this machine count; other links are not taken.
      view_->dragging_ = true;
      event->acceptProposedAction();
    } else {
      event->ignore();
      return;
    }
    view_->renderDrag();
  }

  GroupPendingView* view_;
  QVariantAnimation* highlight_;
  double level_ = 0;
  bool on_ = false;
};

_ContextRefChip::_ContextRefChip(ProjectContextRef ref, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), ref_(std::move(ref)), remove_(new QToolButton(this)) {
  setObjectName(QStringLiteral("ContextRefChip"));
  setMaximumWidth(180);
  setFixedHeight(26);
  setAccessibleName(ref_.title);
  setProperty("hvAccessibleRole", int(QAccessible::ListItem));
  const bool dark = AppTheme::isDark(parent);
  const QColor primary = AppTheme::primary(dark);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 4, 0);
  row->setSpacing(4);
  auto* glyph = new QLabel(this);
  glyph->setPixmap(composerPixmap(iconForContextRef(ref_.icon()), 14, primary, devicePixelRatioF()));
  row->addWidget(glyph);
  auto* title = new ElidedLabel(QString(), this);
  title->setText(ref_.title);
  title->setColor(primary);
  QFont f = title->font();
  f.setWeight(QFont::DemiBold);
  title->setFont(f);
  row->addWidget(title, 1);
  QColor faded = primary;
  faded.setAlphaF(0.7f);
  remove_->setIcon(composerIcon(ComposerIcon::Close, 12, faded));
  remove_->setAutoRaise(true);
  remove_->setToolTip(tr("Remove %1").arg(ref_.title));
  remove_->setAccessibleName(tr("Remove %1").arg(ref_.title));
  remove_->setFixedSize(20, 20);
  connect(remove_, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] {
    if (onRemove) onRemove();
  });
  row->addWidget(remove_);
}

void _ContextRefChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor c = AppTheme::primary(AppTheme::isDark(this));
  QColor fill = c;
  fill.setAlphaF(0.10f);
  QColor edge = c;
  edge.setAlphaF(0.30f);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(edge, 1));
  p.setBrush(fill);
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

GroupPendingView::GroupPendingView(AgentGroup group, BoardMeetingCubit& meeting, std::function<void()> onBack,
                                   QWidget* parent)
    : QWidget(parent),
      group_(std::move(group)),
      meeting_(meeting),
      onBack_(std::move(onBack)),
      back_(new QToolButton(this)),
      headerMembers_(new QLabel(this)),
      composer_(new ComposerDropArea(this)),
      chipScroll_(new QScrollArea(composer_)),
      chipRow_(new QWidget(chipScroll_)),
      hint_(new QLabel(composer_)),
      topic_(new QLineEdit(composer_)),
      start_(new QPushButton(composer_)),
      spinner_(new ProgressRing(composer_, 36)) {
  setObjectName(QStringLiteral("GroupPendingView"));
  const bool dark = AppTheme::isDark(parent);
  const QColor primary = AppTheme::primary(dark);
  const QString members = memberLine(group_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Header: back, the group's icon, its name over the member line.
  auto* header = new QWidget(this);
  header->setFixedHeight(44);
  header->setObjectName(QStringLiteral("MeetingStartHeader"));
  auto* head = new QHBoxLayout(header);
  head->setContentsMargins(4, 0, 10, 0);
  head->setSpacing(6);
  back_->setParent(header);
  back_->setIcon(meetingIcon(MeetingIcon::ChevronLeft, 16, AppTheme::iconMuted(dark)));
  back_->setAutoRaise(true);
  back_->setToolTip(tr("Back to chat"));
  back_->setAccessibleName(tr("Back to chat"));
  connect(back_, &QToolButton::clicked, this, [this] {
    if (onBack_) onBack_();
  });
  head->addWidget(back_);
  auto* groupsIcon = new QLabel(header);
  groupsIcon->setPixmap(meetingPixmap(MeetingIcon::Groups, 18, primary, devicePixelRatioF()));
  head->addWidget(groupsIcon);
  auto* names = new QVBoxLayout;
  names->setSpacing(0);
  auto* name = new ElidedLabel(QString(), header);
  name->setText(group_.name);
  name->setColor(primary);
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  names->addWidget(name);
  auto* memberLabel = new ElidedLabel(QString(), header);
  memberLabel->setText(members);
  memberLabel->setColor(AppTheme::muted(dark));
  QFont small = memberLabel->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  memberLabel->setFont(small);
  names->addWidget(memberLabel);
  head->addLayout(names, 1);
  headerMembers_->hide();
  headerMembers_->setText(members);
  column->addWidget(header);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFixedHeight(1);
  rule->setStyleSheet(QStringLiteral("QFrame { background: %1; border: none; }").arg(AppTheme::border(dark).name()));
  column->addWidget(rule);

  // Centre: the group's tile, name, members and the question.
  auto* centre = new QVBoxLayout;
  centre->setSpacing(6);
  centre->addStretch(1);
  auto* tile = new QLabel(this);
  tile->setFixedSize(56, 56);
  tile->setAlignment(Qt::AlignCenter);
  QColor tileFill = primary;
  tileFill.setAlphaF(0.10f);
  tile->setStyleSheet(
      QStringLiteral("QLabel { background: %1; border-radius: 14px; }").arg(tileFill.name(QColor::HexArgb)));
  tile->setPixmap(meetingPixmap(MeetingIcon::Groups, 28, primary, devicePixelRatioF()));
  centre->addWidget(tile, 0, Qt::AlignHCenter);
  auto* bigName = new QLabel(group_.name, this);
  bigName->setProperty("hvText", QStringLiteral("titleMedium"));
  bigName->setTextFormat(Qt::PlainText);
  bigName->setAlignment(Qt::AlignCenter);
  bigName->setWordWrap(true);
  QFont titleFont = bigName->font();
  titleFont.setBold(true);
  bigName->setFont(titleFont);
  centre->addWidget(bigName);
  auto* centreMembers = new QLabel(members, this);
  centreMembers->setProperty("hvText", QStringLiteral("bodySmall"));
  centreMembers->setProperty("hvTone", QStringLiteral("muted"));
  centreMembers->setTextFormat(Qt::PlainText);
  centreMembers->setAlignment(Qt::AlignCenter);
  centreMembers->setWordWrap(true);
  centre->addWidget(centreMembers);
  auto* question = new QLabel(tr("What should the group discuss?"), this);
  question->setProperty("hvText", QStringLiteral("bodySmall"));
  question->setProperty("hvTone", QStringLiteral("muted"));
  question->setAlignment(Qt::AlignCenter);
  centre->addWidget(question);
  centre->addStretch(1);
  auto* centreBox = new QHBoxLayout;
  centreBox->setContentsMargins(16, 0, 16, 0);
  centreBox->addLayout(centre);
  column->addLayout(centreBox, 1);

  // Composer: chips, the drop hint, the field and the start control.
  auto* compose = new QVBoxLayout(composer_);
  compose->setContentsMargins(12, 8, 12, 12);
  compose->setSpacing(6);
  chipScroll_->setFixedHeight(28);
  chipScroll_->setFocusPolicy(Qt::NoFocus);
  chipScroll_->setFrameShape(QFrame::NoFrame);
  chipScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll_->setWidgetResizable(true);
  chipScroll_->viewport()->setAutoFillBackground(false);
  chipRow_->setAutoFillBackground(false);
  auto* chipsLayout = new QHBoxLayout(chipRow_);
  chipsLayout->setContentsMargins(0, 0, 0, 0);
  chipsLayout->setSpacing(4);
  chipsLayout->addStretch(1);
  chipScroll_->setWidget(chipRow_);
  chipScroll_->hide();
  compose->addWidget(chipScroll_);
  hint_->setAlignment(Qt::AlignCenter);
  hint_->setProperty("hvText", QStringLiteral("bodySmall"));
  QPalette hintPal = hint_->palette();
  hintPal.setColor(QPalette::WindowText, primary);
  hint_->setPalette(hintPal);
  hint_->hide();
  compose->addWidget(hint_);
  auto* entry = new QHBoxLayout;
  entry->setSpacing(8);
  topic_->setPlaceholderText(tr("Enter a topic… or leave blank to just start"));
  topic_->setAccessibleName(tr("Meeting topic"));
  connect(topic_, &QLineEdit::returnPressed, this, &GroupPendingView::_submit);
  entry->addWidget(topic_, 1);
  start_->setIcon(meetingIcon(MeetingIcon::Play, 18, AppTheme::palette(dark).onPrimary));
  start_->setProperty("hvRole", QStringLiteral("filled"));
  start_->setToolTip(tr("Start meeting"));
  start_->setAccessibleName(tr("Start meeting"));
  start_->setFixedSize(36, 36);
  connect(start_, &QPushButton::clicked, this, &GroupPendingView::_submit);
  entry->addWidget(start_);
  spinner_->setFixedSize(36, 36);
  spinner_->hide();
  entry->addWidget(spinner_);
  compose->addLayout(entry);
  column->addWidget(composer_);

  chainTabs();
  QMetaObject::invokeMethod(
      this, [this] { topic_->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

GroupPendingView::~GroupPendingView() = default;

QWidget* GroupPendingView::composer() const { return composer_; }

QString GroupPendingView::memberLineText() const { return headerMembers_->text(); }

QList<_ContextRefChip*> GroupPendingView::chips() const { return chipRow_->findChildren<_ContextRefChip*>(); }

QString GroupPendingView::dropHint() const { return hint_->isVisibleTo(this) ? hint_->text() : QString(); }

void GroupPendingView::_addContextRef(const ProjectContextRef& ref) {
  if (contextRefs_.contains(ref)) return;
  QList<ProjectContextRef> next = contextRefs_;
  next << ref;
  contextRefs_ = std::move(next);
  renderChips();
}

void GroupPendingView::_removeContextRef(const ProjectContextRef& ref) {
  QList<ProjectContextRef> next;
  for (const ProjectContextRef& r : contextRefs_)
    if (!(r == ref)) next << r;
  contextRefs_ = std::move(next);
  renderChips();
}

void GroupPendingView::renderChips() {
  auto* row = static_cast<QHBoxLayout*>(chipRow_->layout());
  for (_ContextRefChip* chip : chips()) delete chip;
  int at = 0;
  for (const ProjectContextRef& ref : contextRefs_)
    row->insertWidget(at++, new _ContextRefChip(
                                ref, [this, ref] { _removeContextRef(ref); }, chipRow_));
  chipScroll_->setVisible(!contextRefs_.isEmpty());
  chainTabs();
}

void GroupPendingView::chainTabs() {
  // Reading order: back, the chips' remove buttons, the topic, the start button.
  QWidget* prev = back_;
  for (_ContextRefChip* chip : chips()) {
    QWidget::setTabOrder(prev, chip->removeButton());
    prev = chip->removeButton();
  }
  QWidget::setTabOrder(prev, topic_);
  QWidget::setTabOrder(topic_, start_);
}

void GroupPendingView::renderDrag() {
  if (refHover_)
    hint_->setText(tr("📌 Drop to add as discussion context"));
  else if (dragging_)
    hint_->setText(tr("📎 Drop files to add to topic"));
  hint_->setVisible(refHover_ || dragging_);
  composer_->setHighlighted(refHover_ || dragging_);
}

void GroupPendingView::_submit() {
  if (submitting_) return;
  submitting_ = true;
  const QString trimmed = topic_->text().trimmed();
  std::optional<QString> topic;
  if (!trimmed.isEmpty()) topic = trimmed;
  std::optional<QList<ProjectContextRef>> refs;
  if (!contextRefs_.isEmpty()) refs = contextRefs_;
  // The container moves to "Starting" at once, and the panel replaces this view; the field
  // is disabled only then, so the keyboard focus it holds passes on to the meeting's view.
  (void)meeting_.startFromPending(std::move(topic), std::move(refs));
  topic_->setEnabled(false);
  start_->hide();
  spinner_->show();
}

}  // namespace hv
