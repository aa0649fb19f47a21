#include "settings/ui/local_disk_section.h"

#include "shared/ui/card_frame.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {
void paintMuted(QLabel* label) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, AppTheme::muted(AppTheme::isDark(label)));
  label->setPalette(p);
}

QLabel* mutedLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setProperty("muted", true);
  paintMuted(label);
  return label;
}

QLabel* iconLabel(QStyle::StandardPixmap which, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(parent->style()->standardIcon(which).pixmap(22, 22));
  label->setFixedSize(26, 26);
  return label;
}
}  // namespace

LocalDiskSection::LocalDiskSection(LocalDiskCubit* cubit, QWidget* parent)
    : QWidget(parent), cubit_(cubit ? cubit : new LocalDiskCubit({}, {}, this)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* content = new QWidget(scroll);
  scroll->setWidget(content);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Local disk"), content);
  QFont tf = title->font();
  tf.setPointSizeF(tf.pointSizeF() * 1.35);
  tf.setWeight(QFont::DemiBold);
  title->setFont(tf);
  header->addWidget(title);
  header->addStretch(1);
  refreshButton_ = new QToolButton(content);
  refreshButton_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  refreshButton_->setToolTip(QStringLiteral("Refresh"));
  refreshButton_->setAutoRaise(true);
  header->addWidget(refreshButton_);
  column->addLayout(header);

  description_ = mutedLabel(
      QStringLiteral("What Halvenor is using on this machine to build and test your projects. Only things Halvenor "
                     "created are listed — your own containers and volumes are never shown here and never removed."),
      content);
  column->addWidget(description_);

  progress_ = new QProgressBar(content);
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(4);
  column->addWidget(progress_);

  errorCard_ = new CardFrame(content);
  auto* errorRow = new QHBoxLayout(errorCard_);
  errorRow->setContentsMargins(14, 12, 14, 12);
  errorLabel_ = new QLabel(errorCard_);
  errorLabel_->setWordWrap(true);
  errorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  errorRow->addWidget(errorLabel_);
  column->addWidget(errorCard_);

  summaryCard_ = new CardFrame(content);
  auto* summaryRow = new QHBoxLayout(summaryCard_);
  summaryRow->setContentsMargins(14, 12, 14, 12);
  summaryIcon_ = new QLabel(summaryCard_);
  summaryIcon_->setFixedSize(26, 26);
  summaryRow->addWidget(summaryIcon_);
  summaryLabel_ = new QLabel(summaryCard_);
  summaryLabel_->setWordWrap(true);
  summaryRow->addWidget(summaryLabel_, 1);
  column->addWidget(summaryCard_);

  emptyLabel_ = mutedLabel(QStringLiteral("Nothing on this machine yet."), content);
  column->addWidget(emptyLabel_);

  itemsBox_ = new QWidget(content);
  itemsLayout_ = new QVBoxLayout(itemsBox_);
  itemsLayout_->setContentsMargins(0, 0, 0, 0);
  itemsLayout_->setSpacing(8);
  column->addWidget(itemsBox_);
  column->addStretch(1);

  connect(refreshButton_, &QToolButton::clicked, this, [this] { [[maybe_unused]] auto t = cubit_->refresh(); });
  connect(cubit_, &CubitBase::changed, this, &LocalDiskSection::render);
  connect(cubit_, &LocalDiskCubit::reclaimEnded, this, [this](const ReclaimOutcome& outcome) {
    if (auto* host = SnackBarHost::of(this)) host->showMessage(outcome.text);
  });
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] {
    paintMuted(description_);
    paintMuted(emptyLabel_);
    render();
  });
  render();
  [[maybe_unused]] auto load = cubit_->refresh();
}

void LocalDiskSection::applyCardStyle(QFrame* frame, bool error) {
  const bool dark = AppTheme::isDark(this);
  auto* card = static_cast<CardFrame*>(frame);
  const QColor danger = AppTheme::danger(dark);
  if (error)
    card->setColors(AppTheme::statusContainer(danger, dark), AppTheme::statusBorder(danger, dark));
  else
    card->setColors(AppTheme::cardBg(dark), AppTheme::border(dark));
  for (auto* label : card->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (label->property("muted").toBool()) {
      paintMuted(label);
      continue;
    }
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, AppTheme::onBg(dark));
    label->setPalette(lp);
  }
}

void LocalDiskSection::render() {
  const LocalDiskState& s = cubit_->state();
  refreshButton_->setEnabled(!s.loading);
  progress_->setVisible(s.loading);

  errorCard_->setVisible(s.error.has_value());
  if (s.error) {
    errorLabel_->setText(*s.error);
    applyCardStyle(errorCard_, true);
  }

  summaryCard_->setVisible(!s.loading && !s.error);
  if (s.overCeiling) {
    summaryIcon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(22, 22));
    summaryLabel_->setText(QStringLiteral("Halvenor is using ") + humanBytes(s.totalBytes) +
                           QStringLiteral(" — above the ") + humanBytes(s.ceilingBytes) +
                           QStringLiteral(" ceiling. Remove what you no longer need."));
  } else {
    summaryIcon_->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(22, 22));
    summaryLabel_->setText(QStringLiteral("Halvenor is using ") + humanBytes(s.totalBytes) + QStringLiteral(" of ") +
                           humanBytes(s.ceilingBytes) + QStringLiteral("."));
  }
  applyCardStyle(summaryCard_, s.overCeiling);

  emptyLabel_->setVisible(!s.loading && s.items.isEmpty() && !s.error);

  // Later, not now: a card's own button may be the one whose click led here.
  while (QLayoutItem* item = itemsLayout_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  for (const LocalFootprintItem& item : s.items) {
    QWidget* card = buildItemCard(item, s.removing && *s.removing == item.name);
    itemsLayout_->addWidget(card);
    card->show();  // now, not on the layout's queued show
  }
}

QWidget* LocalDiskSection::buildItemCard(const LocalFootprintItem& item, bool removing) {
  auto* card = new CardFrame(itemsBox_);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(14, 10, 10, 10);
  row->setSpacing(12);
  row->addWidget(iconLabel(item.kind == QLatin1String("volume") ? QStyle::SP_DirIcon : QStyle::SP_DriveHDIcon, card));

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(item.name, card);
  QFont f = title->font();
  f.setWeight(QFont::DemiBold);
  title->setFont(f);
  texts->addWidget(title);
  QStringList parts;
  if (!item.size.isEmpty()) parts << item.size;
  if (!item.detail.isEmpty()) parts << item.detail;
  if (!item.reclaimCost.isEmpty()) parts << QStringLiteral("Removing it: ") + item.reclaimCost;
  if (!parts.isEmpty()) texts->addWidget(mutedLabel(parts.join(QStringLiteral(" · ")), card));
  row->addLayout(texts, 1);

  if (removing) {
    auto* spinner = new QProgressBar(card);
    spinner->setObjectName(QStringLiteral("removingSpinner"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(36, 6);
    row->addWidget(spinner);
  } else {
    auto* remove = new QPushButton(QStringLiteral("Remove"), card);
    remove->setFlat(true);
    remove->setCursor(Qt::PointingHandCursor);
    connect(remove, &QPushButton::clicked, this, [this, item] { requestRemoval(item); });
    row->addWidget(remove);
  }
  applyCardStyle(card, false);
  return card;
}

bool LocalDiskSection::confirmRemoval(const LocalFootprintItem& item) {
  // On the heap and watched: should this section go away while the question is open,
  // the box goes with it, and must not be deleted a second time from our stack.
  QPointer<QMessageBox> box = new QMessageBox(this);
  box->setWindowTitle(QStringLiteral("Remove"));
  box->setIconPixmap(style()->standardIcon(QStyle::SP_TrashIcon).pixmap(32, 32));
  box->setText(QStringLiteral("Remove ") + item.name + QStringLiteral("?"));
  box->setInformativeText(
      item.reclaimCost.isEmpty()
          ? QStringLiteral("This removes only what Halvenor created. Nothing of yours is touched.")
          : QStringLiteral("This removes only what Halvenor created — nothing of yours is touched.\n\nCost of removing "
                           "it: ") +
                item.reclaimCost + QStringLiteral("."));
  box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  auto* remove = box->addButton(QStringLiteral("Remove"), QMessageBox::AcceptRole);
  box->exec();
  if (!box) return false;
  const bool confirmed = box->clickedButton() == remove;
  delete box.data();
  return confirmed;
}

void LocalDiskSection::requestRemoval(const LocalFootprintItem& item) {
  QPointer<LocalDiskSection> self(this);
  const bool confirmed = confirmRemoval(item);
  if (!self || !confirmed) return;
  [[maybe_unused]] auto task = cubit_->reclaim(item);
}

}  // namespace hv
