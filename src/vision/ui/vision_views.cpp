#include "vision/ui/vision_views.h"

#include "api/project_api.h"
#include "core/error_text.h"
#include "core/log.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "vision/ui/milestones_card.h"
#include "vision/ui/vision_cards.h"
#include "vision/ui/vision_edit_sheets.h"
#include "vision/vision_cubit.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace hv {

// ---- SpineFreezeButton ----------------------------------------------------------------------

SpineFreezeButton::SpineFreezeButton(QString projectId, bool anyFrozen, VisionCubit* vision, QWidget* parent)
    : QPushButton(anyFrozen ? tr("Freeze Remaining Milestones") : tr("Approve && Freeze Spine"), parent),
      projectId_(std::move(projectId)),
      vision_(vision) {
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(36);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(text().replace(QStringLiteral("&&"), QStringLiteral("&")));
  connect(this, &QPushButton::clicked, this, [this] { (void)freeze(); });
}

QCoro::Task<void> SpineFreezeButton::freeze() {
  // A second press while the freeze is on its way would freeze twice.
  if (busy_) co_return;
  QPointer<SpineFreezeButton> self(this);
  busy_ = true;
  setEnabled(false);
  update();
  std::optional<QString> failure;
  try {
    co_await ProjectApi::freezeSpine(projectId_);
  } catch (...) {
    failure = errorText(std::current_exception());
    hvLog("SpineFreezeButton") << "freeze failed: " << *failure;
  }
  if (!self) co_return;
  busy_ = false;
  setEnabled(true);
  update();
  if (failure) {
    const QString text = tr("Failed to freeze spine: %1").arg(*failure);
    if (SnackBarHost* host = SnackBarHost::of(this)) host->showMessage(text);
    emit messageShown(text);
    co_return;
  }
  if (vision_) vision_->load();
}

void SpineFreezeButton::paintEvent(QPaintEvent*) {
  // A full-width filled button in the warning colour, with a lock (or "…" while busy).
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  QColor fill = AppTheme::warning(dark);
  if (!isEnabled())
    fill = withOpacity(fill, 0.55);
  else if (isDown())
    fill = fill.darker(110);
  else if (underMouse())
    fill = fill.lighter(108);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  QFont f = font();
  f.setWeight(QFont::DemiBold);
  p.setFont(f);
  p.setPen(Qt::white);
  const QString label = (busy_ ? QStringLiteral("⏳  ") : QStringLiteral("🔒  ")) + accessibleName();
  p.drawText(rect(), Qt::AlignCenter, label);
  if (showsFocusIndicator(this)) {
    const FocusRingLook ring = focusRingFor(this);
    p.setPen(QPen(ring.color, ring.width));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  }
}

// ---- VisionWorkspacePanel -------------------------------------------------------------------

VisionWorkspacePanel::VisionWorkspacePanel(QString projectId, bool isDark, QString section, VisionCubit* vision,
                                           QWidget* parent)
    : QWidget(parent),
      projectId_(std::move(projectId)),
      isDark_(isDark),
      section_(std::move(section)),
      vision_(vision) {
  setAccessibleName(tr("Vision"));
  stack_ = new QStackedLayout(this);
  statusPage_ = new QWidget(this);
  auto* column = new QVBoxLayout(statusPage_);
  column->addStretch(1);
  status_ = new QLabel(statusPage_);
  status_->setAlignment(Qt::AlignCenter);
  status_->setWordWrap(true);
  status_->setTextFormat(Qt::PlainText);
  status_->setProperty("hvTone", QStringLiteral("muted"));
  retry_ = new QPushButton(glyphIcon(GlyphIcon::Refresh, 14, AppTheme::primary(isDark)), tr("Retry"), statusPage_);
  connect(retry_, &QPushButton::clicked, this, &VisionWorkspacePanel::reload);
  column->addWidget(status_);
  column->addWidget(retry_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stack_->addWidget(statusPage_);
  stack_->addWidget(scroll_);
  if (vision_) connect(vision_, &CubitBase::changed, this, &VisionWorkspacePanel::render);
  render();
}

void VisionWorkspacePanel::reload() {
  if (vision_) vision_->load();
}

_MilestonesCard* VisionWorkspacePanel::milestonesCard() const { return qobject_cast<_MilestonesCard*>(card_); }

QString VisionWorkspacePanel::statusText() const {
  return stack_->currentWidget() == statusPage_ ? status_->text() : QString();
}

void VisionWorkspacePanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5) {
    reload();
    return;
  }
  QWidget::keyPressEvent(event);
}

void VisionWorkspacePanel::render() {
  const VisionState state = vision_ ? vision_->state() : VisionState(VisionInitial{});
  if (const auto* error = std::get_if<VisionError>(&state)) {
    showingLoaded_ = false;
    status_->setText(error->message);
    retry_->show();
    stack_->setCurrentWidget(statusPage_);
    return;
  }
  const auto* loaded = std::get_if<VisionLoaded>(&state);
  if (!loaded) {
    showingLoaded_ = false;
    status_->setText(tr("Loading…"));
    retry_->hide();
    stack_->setCurrentWidget(statusPage_);
    return;
  }
  buildContent(*loaded);
  showingLoaded_ = true;
  stack_->setCurrentWidget(scroll_);
}

void VisionWorkspacePanel::buildContent(const VisionLoaded& loaded) {
  // A loaded state that follows a loaded one is a checklist tick: the open rows, the
  // add form and the focused checkbox stay as they were. Any reload passes through
  // loading and starts afresh.
  const bool keep = showingLoaded_;
  QSet<QString> open;
  bool formShown = false;
  QString formTitle, formDescription, formPriority;
  std::optional<std::pair<QString, int>> focusedBox;
  if (keep) {
    if (_MilestonesCard* old = milestonesCard()) {
      for (_MilestoneRow* row : old->rows()) {
        if (row->isExpanded()) open.insert(row->milestoneId());
        const auto boxes = row->checklist();
        for (int i = 0; i < boxes.size(); ++i)
          if (boxes[i]->box()->hasFocus()) focusedBox = std::pair{row->milestoneId(), i};
      }
      if (_MilestoneAddForm* form = old->form()) {
        formShown = form->isVisibleTo(old);
        formTitle = form->titleField()->text();
        formDescription = form->descriptionField()->text();
        formPriority = form->priority();
      }
    }
  }
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(12);
  QPointer<VisionWorkspacePanel> self(this);
  const VisionCardActions actions{.edit = {}, .retry = [self] {
                                    if (self) self->reload();
                                  }};
  card_ = nullptr;
  if (section_ == QLatin1String("vision")) {
    VisionCardActions a = actions;
    a.edit = [self] {
      if (self) self->_showVisionEditSheet();
    };
    card_ = _buildVisionCard(projectId_, loaded.vision, loaded.failures.vision, isDark_, a, content);
  } else if (section_ == QLatin1String("scope")) {
    VisionCardActions a = actions;
    a.edit = [self] {
      if (self) self->_showScopeEditSheet();
    };
    card_ = _buildScopeCard(projectId_, loaded.scope, loaded.failures.scope, isDark_, a, content);
  } else if (section_ == QLatin1String("tech")) {
    VisionCardActions a = actions;
    a.edit = [self] {
      if (self) self->_showTechStackEditSheet();
    };
    card_ = _buildTechStackCard(loaded.techStack, loaded.failures.techStack, isDark_, a, content);
  } else if (section_ == QLatin1String("milestones")) {
    QPointer<VisionCubit> vision = vision_;
    auto* card = new _MilestonesCard(projectId_, loaded.milestones, loaded.failures.milestones, isDark_,
                                     {.toggle =
                                          [vision](QString milestoneId, QString itemId, bool done) {
                                            if (vision) (void)vision->toggleChecklist(milestoneId, itemId, done);
                                          },
                                      .complete =
                                          [vision](QString milestoneId) {
                                            if (vision) (void)vision->completeMilestone(milestoneId);
                                          },
                                      .retry = actions.retry,
                                      .reload = actions.retry},
                                     content);
    for (_MilestoneRow* row : card->rows()) row->setExpanded(open.contains(row->milestoneId()));
    if (keep && card->form()) {
      card->form()->titleField()->setText(formTitle);
      card->form()->descriptionField()->setText(formDescription);
      if (!formPriority.isEmpty()) card->form()->setPriority(formPriority);
      if (formShown) card->setShowAddForm(true);
    }
    card_ = card;
  }
  if (card_) column->addWidget(card_);
  column->addStretch(1);
  const bool hadFocus = scroll_->widget() && scroll_->widget()->isAncestorOf(QApplication::focusWidget());
  // The old body goes later: a tick rebuilds it from inside its own checkbox's signal.
  if (QWidget* old = scroll_->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  scroll_->setWidget(content);
  if (focusedBox) {
    if (_MilestonesCard* card = milestonesCard()) {
      for (_MilestoneRow* row : card->rows()) {
        const auto boxes = row->checklist();
        if (row->milestoneId() == focusedBox->first && focusedBox->second < boxes.size())
          boxes[focusedBox->second]->box()->setFocus(Qt::OtherFocusReason);
      }
    }
  } else if (hadFocus && card_) {
    card_->setFocus();
  }
}

void VisionWorkspacePanel::_showVisionEditSheet() {
  const auto* loaded = vision_ ? std::get_if<VisionLoaded>(&vision_->state()) : nullptr;
  // Never over a failed read: the sheet would save an empty record over the stored one.
  if (!loaded || loaded->failures.vision) return;
  openVisionEditSheet(this, projectId_, loaded->vision, vision_);
}

void VisionWorkspacePanel::_showScopeEditSheet() {
  const auto* loaded = vision_ ? std::get_if<VisionLoaded>(&vision_->state()) : nullptr;
  if (!loaded || loaded->failures.scope) return;
  openScopeEditSheet(this, projectId_, loaded->scope, vision_);
}

void VisionWorkspacePanel::_showTechStackEditSheet() {
  const auto* loaded = vision_ ? std::get_if<VisionLoaded>(&vision_->state()) : nullptr;
  if (!loaded || loaded->failures.techStack) return;
  openTechStackEditSheet(this, projectId_, loaded->techStack, vision_);
}

}  // namespace hv
