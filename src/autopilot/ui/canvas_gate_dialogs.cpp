#include "autopilot/ui/canvas_gate_dialogs.h"

#include "autopilot/ui/canvas_widgets.h"
#include "core/log.h"
#include "shared/ui/line_icon.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kGateDialogsTag = "AutopilotCanvasPanel";

QString iconBody(GateIcon icon) {
  switch (icon) {
    case GateIcon::robot:
      return QStringLiteral(R"(<rect class="s" x="4" y="8" width="16" height="11" rx="3"/>)"
                            R"(<path class="s" d="M12 4v4M2 13v3M22 13v3"/><circle class="s" cx="12" cy="3.5" r="1"/>)"
                            R"(<circle class="f" cx="9" cy="13" r="1.3"/><circle class="f" cx="15" cy="13" r="1.3"/>)");
    case GateIcon::robotFilled:
      return QStringLiteral(
          R"(<rect class="f" x="4" y="8" width="16" height="11" rx="3"/>)"
          R"(<path class="s" d="M12 4v4M2 13v3M22 13v3"/><circle class="f" cx="12" cy="3.5" r="1.3"/>)");
    case GateIcon::shield:
      return QStringLiteral(R"(<path class="s" d="M12 3l8 3v6c0 4.5-3.4 8-8 9-4.6-1-8-4.5-8-9V6z"/>)");
    case GateIcon::checkCircle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M8 12.5l3 3 5-6"/>)");
    case GateIcon::circle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="7"/>)");
    case GateIcon::rule:
      return QStringLiteral(R"(<path class="s" d="M4 7h9M4 12h7M4 17h9M15 8l2 2 4-4M15 16l4 4M19 16l-4 4"/>)");
    case GateIcon::chevronUp:
      return QStringLiteral(R"(<path class="s" d="M6 15l6-6 6 6"/>)");
    case GateIcon::chevronDown:
      return QStringLiteral(R"(<path class="s" d="M6 9l6 6 6-6"/>)");
    case GateIcon::close:
      return QStringLiteral(R"(<path class="s" d="M6 6l12 12M18 6L6 18"/>)");
  }
  return {};
}

QLabel* plain(const QString& text, const QColor& color, QWidget* parent, bool wrap = true) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrap);
  // A sheet of its own: a palette set by hand does not survive the application's sheet.
  label->setStyleSheet(QStringLiteral("QLabel{color:%1;}").arg(color.name()));
  return label;
}

QFrame* divider(bool isDark, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette p = line->palette();
  p.setColor(QPalette::Window, AppTheme::border(isDark));
  line->setPalette(p);
  return line;
}

/// The error text of a failed read, as the user reads it.
QString messageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AutopilotActionException& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

/// A tinted box with an optional border.
class Tinted : public QWidget {
 public:
  Tinted(QColor fill, QColor border, QWidget* parent) : QWidget(parent), fill_(fill), border_(border) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border_, 1));
    p.setBrush(fill_);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }

 private:
  QColor fill_;
  QColor border_;
};

/// One decision: the icon, title and subtitle; a click (or Return/Space) shows its text.
class DecisionTile : public CanvasTapArea {
 public:
  DecisionTile(const DecisionRow& row, bool isDark, QWidget* parent)
      : CanvasTapArea(
            isDark, [this] { flip(); }, parent) {
    setAccessibleName(row.title + (row.subtitle.isEmpty() ? QString() : QStringLiteral(", ") + row.subtitle));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(row.declined ? gateIcon(GateIcon::shield, 18, AppTheme::canvasAmber(isDark))
                                 : gateIcon(GateIcon::checkCircle, 18, AppTheme::canvasGreen(isDark)));
    icon->setFixedSize(18, 18);
    icon->setAccessibleName(row.declined ? tr("declined") : tr("taken"));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = plain(row.title, AppTheme::onBg(isDark), this);
    QFont f = title->font();
    f.setWeight(QFont::Medium);
    title->setFont(f);
    texts->addWidget(title);
    if (!row.subtitle.isEmpty()) texts->addWidget(plain(row.subtitle, AppTheme::muted(isDark), this));
    line->addLayout(texts, 1);
    chevron_ = new QLabel(this);
    chevron_->setFixedSize(16, 16);
    line->addWidget(chevron_, 0, Qt::AlignTop);
    column->addLayout(line);
    content_ = plain(row.content, AppTheme::onBg(isDark), this);
    content_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    content_->setContentsMargins(28, 2, 0, 0);
    content_->hide();
    column->addWidget(content_);
    refresh();
  }

 private:
  void flip() {
    content_->setVisible(!content_->isVisible());
    refresh();
  }
  void refresh() {
    const bool open = content_->isVisible();
    chevron_->setPixmap(gateIcon(open ? GateIcon::chevronUp : GateIcon::chevronDown, 16, AppTheme::muted(isDark_)));
    setAccessibleDescription(open ? tr("Hides the decision's text") : tr("Shows the decision's text"));
  }

  QLabel* chevron_;
  QLabel* content_;
};

}  // namespace

QPixmap gateIcon(GateIcon icon, int size, const QColor& color) { return lineIconPixmap(iconBody(icon), size, color); }

// ---- Note dialogs ----------------------------------------------------------------------

GateNoteDialog::GateNoteDialog(Form form, bool isDark, QWidget* parent)
    : CardDialog(parent), form_(std::move(form)), field_(new QPlainTextEdit), error_(nullptr), submit_(nullptr) {
  setTitle(form_.title);
  setAccessibleName(form_.title);
  auto* content = new QWidget;
  content->setMinimumWidth(460);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  field_->setParent(content);
  field_->setPlaceholderText(form_.hint);
  field_->setAccessibleName(form_.title);
  field_->setTabChangesFocus(true);
  const int lineHeight = field_->fontMetrics().lineSpacing();
  field_->setFixedHeight(lineHeight * form_.lines + 16);
  column->addWidget(field_);
  if (!form_.note.isEmpty()) column->addWidget(plain(form_.note, AppTheme::muted(isDark), content));
  error_ = plain(QString(), AppTheme::canvasRed(isDark), content);
  error_->setAccessibleName(tr("Error"));
  error_->hide();
  column->addWidget(error_);
  setContent(content);
  auto* cancel = addAction(tr("Cancel"), ActionKind::Text);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  submit_ = addAction(form_.submitLabel, ActionKind::Primary);
  connect(submit_, &QPushButton::clicked, this, &GateNoteDialog::submit);
  // Typing clears a shown error line.
  connect(field_, &QPlainTextEdit::textChanged, this, [this] {
    if (!error_->isHidden()) {
      error_->clear();
      error_->hide();
    }
  });
  QTimer::singleShot(0, field_, [f = field_] { f->setFocus(Qt::OtherFocusReason); });
}

void GateNoteDialog::submit() {
  const QString text = field_->toPlainText().trimmed();
  if (const auto error = form_.errorFor ? form_.errorFor(text) : std::nullopt) {
    error_->setText(*error);
    error_->show();
    field_->setFocus(Qt::OtherFocusReason);
    return;
  }
  // One submit per dialog: a second click lands on a button that no longer answers.
  submit_->setEnabled(false);
  accept();
  emit submitted(text);
}

QString GateNoteDialog::errorLine() const { return error_->isHidden() ? QString() : error_->text(); }

GateNoteDialog::Form rejectDialogForm() {
  return {.title = QStringLiteral("Reject this iteration"),
          .hint = QStringLiteral("What should change? The plans are amended from this."),
          .note = {},
          .submitLabel = QStringLiteral("Reject"),
          .lines = 4,
          .errorFor = rejectNotesError};
}

GateNoteDialog::Form askDialogForm() {
  return {.title = QStringLiteral("What should autopilot build next?"),
          .hint = QStringLiteral("e.g. Add push notifications for new chat messages, on both the backend and the "
                                 "mobile app."),
          .note = QStringLiteral("Nothing already built is discarded. New milestones are appended after the existing "
                                 "ones, and you review them before any code is written."),
          .submitLabel = QStringLiteral("Plan it"),
          .lines = 5,
          .errorFor = askError};
}

// ---- Issues ----------------------------------------------------------------------------

IssuesDialog::IssuesDialog(const AutopilotActionException& error, bool isDark, QWidget* parent)
    : CardDialog(parent), title_(error.message()), lines_(issueLines(error.issues())) {
  setTitle(title_);
  setAccessibleName(title_);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  const bool none = error.issues().isEmpty();
  for (const QString& line : lines_) {
    auto* label = plain(line, none ? AppTheme::muted(isDark) : AppTheme::onBg(isDark), content);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(label);
  }
  setContent(content);
  auto* close = addAction(tr("Close"), ActionKind::Primary);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  QTimer::singleShot(0, close, [close] { close->setFocus(Qt::OtherFocusReason); });
}

// ---- Decisions -------------------------------------------------------------------------

DecisionsDialog::DecisionsDialog(QString projectId, Source source, bool isDark, QWidget* parent)
    : CardDialog(parent), isDark_(isDark), failed_(nullptr) {
  setAccessibleName(tr("Unattended decisions"));
  setMaximumSize(780, 620);
  auto* holder = new QWidget;
  holder->setMinimumWidth(560);
  pages_ = new QStackedLayout(holder);
  loading_ = new QWidget(holder);
  auto* loading = loading_;
  loading->setFixedHeight(220);
  loading->setAccessibleName(tr("Loading the decisions"));
  auto* loadingBox = new QVBoxLayout(loading);
  loadingBox->addWidget(new ProgressRing(loading, 24), 0, Qt::AlignCenter);
  pages_->addWidget(loading);
  failed_ = plain(QString(), AppTheme::canvasRed(isDark), holder);
  failed_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  pages_->addWidget(failed_);
  setContent(holder);

  auto read = [](Source source, QString id) -> QCoro::Task<std::pair<std::optional<Json>, QString>> {
    try {
      Json reply = co_await source(id);
      co_return std::pair<std::optional<Json>, QString>(std::move(reply), QString());
    } catch (...) {
      co_return std::pair<std::optional<Json>, QString>(std::nullopt, messageOf(std::current_exception()));
    }
  };
  QCoro::connect(read(std::move(source), std::move(projectId)), this,
                 [this](std::pair<std::optional<Json>, QString> result) {
                   if (result.first) {
                     showLoaded(*result.first);
                   } else {
                     hvLog(kGateDialogsTag) << "AutopilotCanvasPanel: decisions failed: " << result.second;
                     showFailed(result.second);
                   }
                   emit loaded();
                 });
}

void DecisionsDialog::showFailed(const QString& message) {
  phase_ = Phase::failed;
  dropLoading();
  failed_->setText(QStringLiteral("Could not load decisions: ") + message);
  pages_->setCurrentWidget(failed_);
  // The dialog has no other control: Escape or the window closes it.
  auto* close = addAction(tr("Close"), ActionKind::Text);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  close->setFocus(Qt::OtherFocusReason);
}

void DecisionsDialog::showLoaded(const Json& reply) {
  phase_ = Phase::loaded;
  dropLoading();
  view_ = decisionsView(reply);
  loadedPage_ = new QWidget;
  auto* column = new QVBoxLayout(loadedPage_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  auto* robot = new QLabel(loadedPage_);
  robot->setPixmap(gateIcon(GateIcon::robotFilled, 20, AppTheme::canvasBlue(isDark_)));
  robot->setFixedSize(20, 20);
  heading->addWidget(robot);
  auto* title = plain(tr("Unattended decisions"), AppTheme::onBg(isDark_), loadedPage_, false);
  QFont medium = title->font();
  medium.setWeight(QFont::Medium);
  title->setFont(medium);
  heading->addWidget(title);
  heading->addWidget(plain(QString::number(view_.decisions.size()), AppTheme::muted(isDark_), loadedPage_, false));
  heading->addStretch(1);
  auto* close = new QToolButton(loadedPage_);
  close->setAutoRaise(true);
  close->setIcon(QIcon(gateIcon(GateIcon::close, 16, AppTheme::muted(isDark_))));
  close->setToolTip(tr("Close"));
  close->setAccessibleName(tr("Close"));
  close->setFocusPolicy(Qt::StrongFocus);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  heading->addWidget(close);
  column->addLayout(heading);

  if (!view_.concerns.isEmpty()) {
    const QColor amber = AppTheme::canvasAmber(isDark_);
    auto* box = new Tinted(withOpacity(amber, 0.08), withOpacity(amber, 0.35), loadedPage_);
    box->setAccessibleName(tr("Concerns"));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(10, 8, 10, 8);
    lines->setSpacing(4);
    auto* head = plain(concernsHeading(view_.concerns.size()), amber, box);
    head->setFont(medium);
    lines->addWidget(head);
    for (const QString& concern : view_.concerns)
      lines->addWidget(plain(QStringLiteral("• ") + concern, AppTheme::onBg(isDark_), box));
    lines->addWidget(plain(tr("None of these stopped the build — that is deliberate. They are the backlog for a "
                              "follow-up ask."),
                           AppTheme::muted(isDark_), box));
    column->addWidget(box);
  }
  column->addWidget(divider(isDark_, loadedPage_));

  if (view_.decisions.isEmpty()) {
    column->addWidget(plain(tr("No decisions yet. With unattended mode on, every gate autopilot answers for you shows "
                               "up here — what it chose, why, and what it turned down."),
                            AppTheme::muted(isDark_), loadedPage_));
  } else {
    // At most a page of decisions (the read asks for 100): plain rows in a scroll area.
    auto* scroll = new QScrollArea(loadedPage_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < view_.decisions.size(); ++i) {
      if (i > 0) rows->addWidget(divider(isDark_, list));
      rows->addWidget(new DecisionTile(view_.decisions[i], isDark_, list));
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    scroll->setMinimumHeight(std::min<int>(400, 100 * static_cast<int>(view_.decisions.size())));
    column->addWidget(scroll, 1);
  }
  pages_->addWidget(loadedPage_);
  pages_->setCurrentWidget(loadedPage_);
  close->setFocus(Qt::OtherFocusReason);
  adjustSize();
}

void DecisionsDialog::dropLoading() {
  // The stack is as tall as its tallest page: the 220 of the progress ring goes with it.
  if (!loading_) return;
  pages_->removeWidget(loading_);
  loading_->deleteLater();
  loading_ = nullptr;
}

QString DecisionsDialog::shownText() const {
  QWidget* page = pages_->currentWidget();
  if (auto* label = qobject_cast<QLabel*>(page)) return label->text();
  QStringList parts;
  for (const QLabel* label : page->findChildren<QLabel*>())
    if (!label->text().isEmpty()) parts << label->text();
  return parts.join(QLatin1Char('\n'));
}

}  // namespace hv
