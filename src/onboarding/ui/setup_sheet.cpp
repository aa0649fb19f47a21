#include "onboarding/ui/setup_sheet.h"

#include "shared/ui/glyph_icons.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kContentWidth = 460;
constexpr int kMaxContentHeight = 420;
constexpr int kSetupSheetIconSize = 24;

QLabel* textLabel(const QString& text, const char* role, QWidget* parent, const char* tone = nullptr) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setProperty("hvText", QString::fromLatin1(role));
  if (tone) label->setProperty("hvTone", QString::fromLatin1(tone));
  return label;
}

}  // namespace

SetupSheet::SetupSheet(QList<SetupItem> items, QWidget* parent) : CardDialog(parent), items_(std::move(items)) {
  setObjectName(QStringLiteral("SetupSheet"));
  setTitle(QStringLiteral("Optional setup"));

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("SetupSheetScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The rows sit on the card itself.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFixedWidth(kContentWidth);
  auto* content = new QWidget(scroll);
  content->setFixedWidth(kContentWidth);
  auto* column = new QVBoxLayout(content);
  // Room on the right for the focus ring of the rows' buttons, which the viewport clips.
  column->setContentsMargins(0, 0, 4, 0);
  column->setSpacing(14);
  column->addWidget(textLabel(QStringLiteral("Halvenor works without these. Add them when you want what they do."),
                              "bodySmall", content, "muted"));
  rows_ = new QWidget(content);
  rowsLayout_ = new QVBoxLayout(rows_);
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(12);
  column->addWidget(rows_);
  column->addStretch(1);
  scroll->setWidget(content);
  setContent(scroll);

  QPushButton* close = addAction(QStringLiteral("Close"), ActionKind::Text);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  new SnackBarHost(this);

  const auto restyle = [this] {
    setIcon(glyphPixmap(GlyphIcon::Tune, 26, AppTheme::primary(AppTheme::isDark(this)), devicePixelRatioF()));
    renderRows();
  };
  restyle();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, restyle);
}

void SetupSheet::renderRows() {
  // Later, not now: a row's own button may be the one whose click led here.
  while (QLayoutItem* old = rowsLayout_->takeAt(0)) {
    if (QWidget* w = old->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete old;
  }
  for (qsizetype i = 0; i < items_.size(); ++i) {
    if (i > 0) {
      auto* divider = new QFrame(rows_);
      divider->setFrameShape(QFrame::HLine);
      rowsLayout_->addWidget(divider);
      divider->show();
    }
    QWidget* row = _row(items_[i]);
    rowsLayout_->addWidget(row);
    row->show();  // now, not on the layout's queued show
  }
  // As tall as the rows need, up to a limit past which they scroll.
  if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("SetupSheetScroll"))) {
    QWidget* content = scroll->widget();
    const int height =
        content->hasHeightForWidth() ? content->heightForWidth(kContentWidth) : content->sizeHint().height();
    scroll->setFixedHeight(std::min(kMaxContentHeight, height));
    // A Tab stop only when there is something to scroll: otherwise the keyboard stops on
    // a frame around the rows that does nothing.
    scroll->setFocusPolicy(height > kMaxContentHeight ? Qt::StrongFocus : Qt::NoFocus);
  }
  if (isVisible()) adjustSize();
}

QWidget* SetupSheet::_row(const SetupItem& item) {
  const bool dark = AppTheme::isDark(this);
  const bool pending = item.status == SetupStatus::pending;
  auto* row = new QWidget(rows_);
  row->setObjectName(QStringLiteral("SetupRow_") + item.id);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(14);

  auto* icon = new QLabel(row);
  icon->setObjectName(QStringLiteral("SetupRowIcon"));
  icon->setPixmap(glyphPixmap(item.icon, kSetupSheetIconSize, pending ? AppTheme::primary(dark) : AppTheme::muted(dark),
                              devicePixelRatioF()));
  icon->setFixedSize(kSetupSheetIconSize, kSetupSheetIconSize);
  line->addWidget(icon, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  // The title, then the status beside it (wrapping in its own column when long).
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  QLabel* title = textLabel(item.title, "titleMedium", row);
  title->setObjectName(QStringLiteral("SetupRowTitle"));
  title->setWordWrap(false);
  header->addWidget(title, 0, Qt::AlignTop);
  QLabel* status = textLabel(item.statusText, "bodySmall", row, "muted");
  status->setObjectName(QStringLiteral("SetupRowStatus"));
  status->setContentsMargins(0, 2, 0, 0);
  header->addWidget(status, 1, Qt::AlignTop);
  texts->addLayout(header);
  texts->addWidget(textLabel(item.description, "bodyMedium", row));
  texts->addWidget(textLabel(item.skipNote, "bodySmall", row, "muted"));
  line->addLayout(texts, 1);

  if (runningId_ == item.id) {
    auto* spinner = new ProgressRing(row, 20);
    spinner->setObjectName(QStringLiteral("SetupRowSpinner"));
    line->addWidget(spinner, 0, Qt::AlignTop);
  } else if (pending) {
    auto* setUp = new QPushButton(QStringLiteral("Set up"), row);
    setUp->setObjectName(QStringLiteral("SetupRowButton"));
    setUp->setProperty("hvRole", QStringLiteral("tonal"));
    setUp->setCursor(Qt::PointingHandCursor);
    setUp->setAutoDefault(false);
    const QString id = item.id;
    connect(setUp, &QPushButton::clicked, this, [this, id] { runItem(id); });
    line->addWidget(setUp, 0, Qt::AlignTop);
  }
  return row;
}

void SetupSheet::runItem(const QString& id) {
  for (const SetupItem& item : items_) {
    if (item.id == id) {
      [[maybe_unused]] auto run = _run(item);
      return;
    }
  }
}

QCoro::Task<void> SetupSheet::_run(SetupItem item) {
  QPointer<SetupSheet> self(this);
  runningId_ = item.id;
  renderRows();
  const SetupAction action = item.action;
  bool ok = false;
  if (action) ok = co_await action(this);
  if (!self) co_return;
  runningId_.reset();
  renderRows();
  emit itemRunEnded(item.id, ok);
  if (ok) {
    accept();
    co_return;
  }
  // What went wrong was shown by the flow's own dialogs.
  if (auto* host = SnackBarHost::of(this)) host->showMessage(item.title + QStringLiteral(" was not set up."));
}

}  // namespace hv
