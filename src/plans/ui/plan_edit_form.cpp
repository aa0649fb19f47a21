#include "plans/ui/plan_edit_form.h"

#include "api/api_exception.h"
#include "core/error_text.h"
#include "core/log.h"
#include "plans/plan_viewer_rules.h"
#include "plans/ui/plan_viewer_icons.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kPlanEditFormTag = "PlanEditForm";

/// A multi-line field `lines` lines tall; Tab moves on instead of typing a tab.
QPlainTextEdit* lines(QWidget* parent, int count, const QString& name) {
  auto* edit = new QPlainTextEdit(parent);
  edit->setTabChangesFocus(true);
  edit->setAccessibleName(name);
  const QFontMetrics fm(edit->font());
  // The lines, the document's margins and the theme's padding and border around them.
  edit->setFixedHeight(count * fm.lineSpacing() + 2 * int(edit->document()->documentMargin()) + 30);
  return edit;
}

QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("hvText", QStringLiteral("labelMedium"));
  label->setBuddy(buddy);
  return label;
}

/// How a save ended.
struct SaveOutcome {
  bool ok = false;
  std::optional<ApiException> api;
  QString other;
};

QCoro::Task<SaveOutcome> runSave(PlanUpdateAction update, QString projectId, QString planId,
                                 ProjectApi::PlanUpdate change) {
  SaveOutcome outcome;
  try {
    co_await update(projectId, planId, change);
    outcome.ok = true;
  } catch (const ApiException& e) {
    outcome.api = e;
  } catch (...) {
    outcome.other = errorText(std::current_exception());
  }
  co_return outcome;
}

}  // namespace

// ---- PlanLockedBanner ---------------------------------------------------------------------

PlanLockedBanner::PlanLockedBanner(const QString& message, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  icon_ = new QLabel(this);
  icon_->setFixedSize(18, 18);
  row->addWidget(icon_, 0, Qt::AlignTop);
  text_ = new QLabel(message, this);
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  row->addWidget(text_, 1);
  setAccessibleName(message);
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::StaticText));
  restyle();
}

QString PlanLockedBanner::message() const { return text_->text(); }

void PlanLockedBanner::restyle() {
  const auto& scheme = AppTheme::themeFor(this).colorScheme;
  const QColor on = scheme.onErrorContainer.isValid() ? scheme.onErrorContainer : scheme.onError;
  icon_->setPixmap(planViewerIconPixmap(PlanViewerIcon::lock, 18, on));
  QPalette pal = text_->palette();
  pal.setColor(QPalette::WindowText, on);
  text_->setPalette(pal);
}

void PlanLockedBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto& scheme = AppTheme::themeFor(this).colorScheme;
  p.setPen(Qt::NoPen);
  p.setBrush(scheme.errorContainer.isValid() ? scheme.errorContainer : scheme.error);
  p.drawRoundedRect(QRectF(rect()), 8, 8);
}

void PlanLockedBanner::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) restyle();
}

// ---- _PlanEditForm ------------------------------------------------------------------------

_PlanEditForm::_PlanEditForm(ProjectPlan plan, QString projectId, Hooks hooks, QWidget* parent)
    : QWidget(parent),
      plan_(std::move(plan)),
      projectId_(std::move(projectId)),
      hooks_(std::move(hooks)),
      selectedStatus_(plan_.status) {
  setAccessibleName(tr("Edit Plan"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(16, 14, 16, 14);
  column_->setSpacing(8);

  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  auto* pencil = new QLabel(this);
  pencil->setPixmap(planViewerIconPixmap(PlanViewerIcon::pencil, 18, AppTheme::primary(AppTheme::isDark(this))));
  heading->addWidget(pencil);
  auto* title = new QLabel(tr("Edit Plan"), this);
  title->setProperty("hvText", QStringLiteral("titleMedium"));
  heading->addWidget(title);
  heading->addStretch(1);
  column_->addLayout(heading);

  titleCtrl_ = new QLineEdit(plan_.title, this);
  titleCtrl_->setAccessibleName(tr("Title *"));
  column_->addWidget(caption(tr("Title *"), titleCtrl_, this));
  column_->addWidget(titleCtrl_);
  // The keyboard's "next" in the title moves on to the description.
  connect(titleCtrl_, &QLineEdit::returnPressed, this, [this] { descCtrl_->setFocus(Qt::TabFocusReason); });

  descCtrl_ = lines(this, 2, tr("Description"));
  descCtrl_->setPlainText(plan_.description.value_or(QString()));
  column_->addWidget(caption(tr("Description"), descCtrl_, this));
  column_->addWidget(descCtrl_);

  objCtrl_ = lines(this, 3, tr("Objectives (one per line)"));
  objCtrl_->setPlainText(plan_.objectives.join(QLatin1Char('\n')));
  column_->addWidget(caption(tr("Objectives (one per line)"), objCtrl_, this));
  column_->addWidget(objCtrl_);

  status_ = new QComboBox(this);
  status_->setAccessibleName(tr("Status"));
  for (const QString& s : plans::manualStatuses()) status_->addItem(plans::manualStatusLabel(s), s);
  // A status the user cannot set opens on no entry; saving keeps it unless one is chosen.
  status_->setCurrentIndex(int(plans::manualStatuses().indexOf(plan_.status)));
  connect(status_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) selectedStatus_ = status_->itemData(index).toString();
  });
  column_->addWidget(caption(tr("Status"), status_, this));
  column_->addWidget(status_, 0, Qt::AlignLeft);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setProperty("hvRole", QStringLiteral("text"));
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (hooks_.onCancel) hooks_.onCancel();
  });
  buttons->addWidget(cancel_);
  save_ = new QPushButton(tr("Save"), this);
  save_->setProperty("hvRole", QStringLiteral("filled"));
  save_->setAccessibleName(tr("Save"));
  save_->setMinimumWidth(QFontMetrics(save_->font()).horizontalAdvance(tr("Save")) + 40);
  connect(save_, &QPushButton::clicked, this, &_PlanEditForm::_submit);
  buttons->addWidget(save_);
  auto* inSave = new QHBoxLayout(save_);
  inSave->setContentsMargins(0, 0, 0, 0);
  spinner_ = new ProgressRing(save_, 16);
  spinner_->setColor(QColor(Qt::white));
  spinner_->hide();
  inSave->addWidget(spinner_, 0, Qt::AlignCenter);
  column_->addLayout(buttons);
  refresh();
}

void _PlanEditForm::refresh() {
  const bool editable = !locked_.has_value();
  titleCtrl_->setEnabled(editable);
  descCtrl_->setEnabled(editable);
  objCtrl_->setEnabled(editable);
  status_->setEnabled(editable);
  const bool canSave = editable && !saving_;
  // A control that turns disabled under the keyboard would hand the focus to whatever
  // follows it, outside the form: it stays in the form, on Cancel.
  const bool fieldFocused =
      titleCtrl_->hasFocus() || descCtrl_->hasFocus() || objCtrl_->hasFocus() || status_->hasFocus();
  if ((save_->hasFocus() && !canSave) || (fieldFocused && !editable)) cancel_->setFocus(Qt::OtherFocusReason);
  save_->setEnabled(canSave);
  save_->setText(saving_ ? QString() : tr("Save"));
  spinner_->setVisible(saving_);
  if (locked_ && !banner_) {
    banner_ = new PlanLockedBanner(*locked_, this);
    column_->insertWidget(1, banner_);
    banner_->show();
  }
}

void _PlanEditForm::_submit() {
  if (saving_ || locked_) return;
  const auto edit = plans::planEdit(plan_, plans::PlanFormFields{titleCtrl_->text(), descCtrl_->toPlainText(),
                                                                 objCtrl_->toPlainText(), selectedStatus_});
  if (!edit || !hooks_.update) return;  // a blank title is ignored without a word
  saving_ = true;
  refresh();
  ProjectApi::PlanUpdate change;
  change.status = edit->status;
  change.title = edit->title;
  change.description = edit->description;
  change.objectives = edit->objectives;
  QCoro::connect(runSave(hooks_.update, projectId_, plan_.projectPlanId, std::move(change)), this,
                 [this](const SaveOutcome& outcome) {
                   saving_ = false;
                   if (outcome.ok) {
                     refresh();
                     // Last: the viewer leaves edit mode and this form goes with it.
                     if (hooks_.onSaved) hooks_.onSaved();
                     return;
                   }
                   if (outcome.api && outcome.api->isPlanLocked()) {
                     hvLog(kPlanEditFormTag) << "locked: a run holds plan " << plan_.projectPlanId;
                     locked_ = outcome.api->message();
                   } else if (outcome.api) {
                     hvLog(kPlanEditFormTag) << "update failed: " << outcome.api->toString();
                     showApiErrorSnack(this, *outcome.api);
                   } else {
                     hvLog(kPlanEditFormTag) << "update failed: " << outcome.other;
                   }
                   refresh();
                 });
}

void _PlanEditForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(AppTheme::primary(AppTheme::isDark(this)), 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5), 12, 12);
}

void _PlanEditForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (hooks_.onCancel) hooks_.onCancel();
    return;
  }
  QWidget::keyPressEvent(event);
}

void _PlanEditForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!focused_) {
    focused_ = true;
    titleCtrl_->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace hv
