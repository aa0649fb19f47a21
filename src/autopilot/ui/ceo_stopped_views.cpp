// The failed and blocked views of the CEO-loop panel.
#include "autopilot/ui/ceo_loop_actions.h"
#include "autopilot/ui/ceo_loop_pieces.h"
#include "autopilot/ui/ceo_loop_views.h"
#include "shared/ui/flow_layout.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kStoppedBoxWidth = 520;

QLabel* stoppedIcon(CeoIcon icon, QRgb color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(ceoIcon(icon, 48, QColor::fromRgba(color), parent->devicePixelRatioF()));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

/// The centred column of a stopped view, scrolling when it does not fit.
QVBoxLayout* stoppedColumn(QWidget* view, QWidget** contentOut) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(14);
  auto* outer = new QVBoxLayout(view);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(ceoScrolling(content, view));
  *contentOut = content;
  return column;
}

/// Adds `widget` to the column centred, at most `kStoppedBoxWidth` wide. Not through an
/// alignment flag: a box in an aligned layout item loses its wrapped text's height.
void stoppedAddCentred(QVBoxLayout* column, QWidget* widget) {
  widget->setMaximumWidth(kStoppedBoxWidth);
  widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout;
  row->addStretch(0);
  row->addWidget(widget, 1);
  row->addStretch(0);
  column->addLayout(row);
}

}  // namespace

// ---- Failed ------------------------------------------------------------------------------

_FailedView::_FailedView(CeoViewArgs args, QWidget* parent) : _CeoStatusView(std::move(args), parent) {
  const bool dark = args_.isDark;
  setAccessibleName(tr("Autopilot paused"));
  QWidget* content = nullptr;
  QVBoxLayout* column = stoppedColumn(this, &content);
  column->addStretch(1);
  column->addWidget(stoppedIcon(CeoIcon::error, ceo_colors::red, content));
  auto* title = ceoLabel(tr("Autopilot paused — it hit a problem"), content, 13, QFont::Bold, AppTheme::onBg(dark));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  if (const auto reason = failedReasonShown(args_.autopilot)) {
    auto* box = new _CeoTintedBox(ceoTint(ceo_colors::red, 0.08), ceoTint(ceo_colors::red, 0.25), 10, content);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(14, 10, 14, 10);
    reason_ = ceoLabel(*reason, box, 10, QFont::Normal, AppTheme::onBg(dark));
    reason_->setAlignment(Qt::AlignCenter);
    reason_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxColumn->addWidget(reason_);
    stoppedAddCentred(column, box);
  } else {
    reason_ = ceoLabel(tr("Check the Activity tab for details. You can retry the loop below."), content, 10,
                       QFont::Normal, AppTheme::muted(dark));
    reason_->setAlignment(Qt::AlignCenter);
    column->addWidget(reason_);
  }
  retry_ = new _CeoBusyButton(tr("Retry Autopilot"), CeoIcon::restart, Qt::white, content);
  retry_->setProperty("hvRole", QStringLiteral("filled"));
  column->addWidget(retry_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  connect(retry_, &QPushButton::clicked, this, [this] {
    if (args_.actions) args_.actions->run(CeoAction::retry);
  });
  syncBusy();
}

QString _FailedView::shownReason() const { return reason_->text(); }

void _FailedView::syncBusy() {
  retry_->setBusy(args_.actions && args_.actions->isBusy(CeoAction::retry), tr("Retrying…"));
}

// ---- Blocked -----------------------------------------------------------------------------

_BlockedView::_BlockedView(CeoViewArgs args, QWidget* parent)
    : _CeoStatusView(std::move(args), parent), model_(blockedViewFor(args_.autopilot)) {
  const bool dark = args_.isDark;
  setAccessibleName(tr("Autopilot paused"));
  QWidget* content = nullptr;
  QVBoxLayout* column = stoppedColumn(this, &content);
  column->addStretch(1);
  column->addWidget(stoppedIcon(model_.envSetup ? CeoIcon::handyman : CeoIcon::pause, ceo_colors::orange, content));
  auto* title = ceoLabel(model_.title, content, 13, QFont::Bold, AppTheme::onBg(dark));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);

  auto* box = new _CeoTintedBox(ceoTint(ceo_colors::orange, 0.08), ceoTint(ceo_colors::orange, 0.25), 10, content);
  auto* boxColumn = new QVBoxLayout(box);
  boxColumn->setContentsMargins(14, 10, 14, 10);
  auto* reason = ceoLabel(model_.reason, box, 10, QFont::Normal, AppTheme::onBg(dark));
  reason->setAlignment(Qt::AlignCenter);
  reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
  boxColumn->addWidget(reason);
  stoppedAddCentred(column, box);

  if (model_.showsInstallCard) {
    auto* card = new _CeoTintedBox(AppTheme::cardBg(dark), AppTheme::border(dark), 10, content);
    card_ = card;
    card->setObjectName(QStringLiteral("InstallCard"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(14, 12, 14, 12);
    cardColumn->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->addWidget(ceoLabel(tr("Install on this host"), card, 10.5, QFont::Bold, AppTheme::onBg(dark)), 1);
    if (!model_.eta.isEmpty())
      heading->addWidget(ceoLabel(model_.eta, card, 9.5, QFont::Normal, AppTheme::muted(dark)));
    cardColumn->addLayout(heading);
    QStringList spoken;
    for (const QString& item : model_.installables) {
      auto* line = new QHBoxLayout;
      line->setSpacing(8);
      auto* icon = new QLabel(card);
      icon->setPixmap(ceoIcon(CeoIcon::download, 16, AppTheme::muted(dark), devicePixelRatioF()));
      line->addWidget(icon, 0, Qt::AlignTop);
      auto* text = ceoLabel(item, card, 10, QFont::Normal, AppTheme::onBg(dark));
      text->setObjectName(QStringLiteral("Installable"));
      line->addWidget(text, 1);
      cardColumn->addLayout(line);
      spoken << item;
    }
    cardColumn->addWidget(ceoLabel(tr("Approving runs the install on your machine via Desktop Access, then autopilot "
                                      "resumes automatically. Requires Desktop Access enabled."),
                                   card, 9, QFont::Normal, AppTheme::muted(dark)));
    card->setAccessibleName(tr("Install on this host: %1").arg(spoken.join(QStringLiteral(", "))));
    stoppedAddCentred(column, card);
  }

  auto* buttons = new QWidget(content);
  auto* flow = new FlowLayout(buttons, 10, 8);
  if (model_.offersApprove) {
    approve_ = new _CeoBusyButton(tr("Approve setup & resume"), CeoIcon::play, Qt::white, buttons);
    approve_->setProperty("hvRole", QStringLiteral("filled"));
    flow->addWidget(approve_);
    connect(approve_, &QPushButton::clicked, this, [this] {
      // Only what the card lists may be installed: without it there is nothing to approve.
      if (args_.actions && model_.approveEnabled) args_.actions->run(CeoAction::approveSetup);
    });
  }
  retry_ = new _CeoBusyButton(model_.retryLabel, CeoIcon::restart, AppTheme::primary(dark), buttons);
  retry_->setProperty("hvRole", QStringLiteral("outlined"));
  flow->addWidget(retry_);
  column->addWidget(buttons, 0, Qt::AlignHCenter);
  column->addStretch(1);
  connect(retry_, &QPushButton::clicked, this, [this] {
    if (args_.actions) args_.actions->run(CeoAction::retry);
  });
  syncBusy();
}

void _BlockedView::syncBusy() {
  const bool busy = args_.actions && args_.actions->isBusy(CeoAction::retry);
  if (approve_) {
    const bool approving = busy && args_.actions->isRunning(CeoAction::approveSetup);
    approve_->setBusy(approving, tr("Starting setup…"));
    approve_->setEnabled(!busy && model_.approveEnabled);
    if (!model_.approveEnabled)
      approve_->setToolTip(tr("The service has not said what it would install; install it yourself and retry."));
  }
  retry_->setBusy(busy, {}, true);
}

}  // namespace hv
