#include "plans/ui/plan_viewer_pane.h"

#include "api/api_exception.h"
#include "core/error_text.h"
#include "core/log.h"
#include "plans/plan_markdown.h"
#include "plans/ui/plan_card_layout.h"
#include "plans/ui/plan_execution_section.h"
#include "plans/ui/plan_viewer_icons.h"
#include "shared/markdown/markdown_view.h"
#include "shared/markdown/shared_markdown_view.h"
#include "shared/ui/chip.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kPlanViewerPaneTag = "PlanViewerPane";
/// How long the note after a rewrite stays.
constexpr int kRegeneratedSnackMs = 4000;

QColor planViewerPaneWithAlpha(QColor c, qreal a) {
  c.setAlphaF(a);
  return c;
}

/// A bar on the palette's background with a hairline on one edge.
class Bar : public QWidget {
 public:
  Bar(bool lineBelow, QWidget* parent) : QWidget(parent), lineBelow_(lineBelow) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const bool dark = AppTheme::isDark(this);
    p.fillRect(rect(), dark ? AppTheme::darkBg() : AppTheme::lightBg());
    p.fillRect(lineBelow_ ? QRect(0, height() - 1, width(), 1) : QRect(0, 0, width(), 1), AppTheme::border(dark));
  }

 private:
  bool lineBelow_;
};

/// One line of text cut with an ellipsis where the width ends.
class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  [[nodiscard]] QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(planText(AppTheme::isDark(this)));
    p.setFont(font());
    p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
  }
};

/// A status or priority badge: the label in its colour on a light fill of it.
class BadgeLabel : public QWidget {
 public:
  explicit BadgeLabel(QWidget* parent) : QWidget(parent) {
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    setProperty("hvAccessibleRole", static_cast<int>(QAccessible::StaticText));
  }
  void setBadge(std::optional<plans::Badge> badge, bool bordered) {
    badge_ = std::move(badge);
    bordered_ = bordered;
    setVisible(badge_.has_value());
    setAccessibleName(badge_ ? badge_->label : QString());
    updateGeometry();
    update();
  }
  [[nodiscard]] QSize sizeHint() const override {
    if (!badge_) return {0, 0};
    return {fontMetrics().horizontalAdvance(badge_->label) + 14, fontMetrics().height() + 6};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!badge_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = toneColor(badge_->tone, AppTheme::isDark(this));
    p.setPen(bordered_ ? QPen(planViewerPaneWithAlpha(c, 0.6), 1) : Qt::NoPen);
    p.setBrush(planViewerPaneWithAlpha(c, 0.15));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.setPen(c);
    p.drawText(rect(), Qt::AlignCenter, badge_->label);
  }

 private:
  std::optional<plans::Badge> badge_;
  bool bordered_ = false;
};

/// Holds one widget at the height its width asks for. A column of word-wrapped labels
/// reports a minimum height of one word per line; laid out directly in a scrolling page it
/// would keep that height and spread the surplus between its lines.
class HeightForWidthBox : public QWidget {
 public:
  explicit HeightForWidthBox(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  void setChild(QWidget* child) {
    if (child_) child_->removeEventFilter(this);
    child_ = child;
    child_->setParent(this);
    child_->installEventFilter(this);
    child_->show();
    place();
    updateGeometry();
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override {
    return child_ ? std::max(0, child_->heightForWidth(width)) : 0;
  }
  [[nodiscard]] QSize sizeHint() const override {
    const int w = width() > 0 ? width() : 600;
    return {w, heightForWidth(w)};
  }
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == child_ && event->type() == QEvent::LayoutRequest) {
      updateGeometry();
      place();
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  void place() {
    if (child_) child_->setGeometry(0, 0, width(), heightForWidth(width()));
  }
  QWidget* child_ = nullptr;
};

PlanViewerIcon chipIcon(plans::MetaIcon icon) {
  switch (icon) {
    case plans::MetaIcon::calendar:
      return PlanViewerIcon::calendar;
    case plans::MetaIcon::update:
      return PlanViewerIcon::update;
    case plans::MetaIcon::receipt:
      return PlanViewerIcon::receipt;
    case plans::MetaIcon::tree:
      return PlanViewerIcon::tree;
    case plans::MetaIcon::tag:
      break;
  }
  return PlanViewerIcon::tag;
}

/// Gives a filled button the success green of the theme in force.
void paintGreen(QPushButton* button) {
  const QColor green = AppTheme::success(AppTheme::isDark(button));
  button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border-color: %1; color: white; }"
                                       "QPushButton:hover { background-color: %2; border-color: %2; }")
                            .arg(green.name(), green.lighter(112).name()));
}

QPushButton* iconButton(const QString& label, PlanViewerIcon icon, const char* role, QWidget* parent) {
  auto* b = new QPushButton(label, parent);
  b->setProperty("hvRole", QString::fromLatin1(role));
  b->setProperty("hvSize", QStringLiteral("small"));
  b->setProperty("hvViewerIcon", static_cast<int>(icon));
  return b;
}

/// The icon of a button in its text colour (outlined: the theme's text or danger colour;
/// filled: white).
void restyleIcon(QPushButton* b) {
  const QVariant v = b->property("hvViewerIcon");
  if (!v.isValid()) return;
  const bool dark = AppTheme::isDark(b);
  QColor c = b->property("hvRole").toString() == QLatin1String("filled") ? QColor(Qt::white) : AppTheme::onBg(dark);
  if (b->property("hvTone").toString() == QLatin1String("danger")) c = AppTheme::danger(dark);
  b->setIcon(planViewerIcon(static_cast<PlanViewerIcon>(v.toInt()), 16, c));
}

/// Asks a yes-or-no question in a choice dialog, the yes button in `yesKind` (painted green
/// when `green`); dismissing it answers no.
QCoro::Task<bool> askYes(QWidget* over, QString title, QString text, QString yes, CardDialog::ActionKind yesKind,
                         bool green) {
  ChoiceDialogSpec spec;
  spec.title = title;
  for (const QString& para : text.split(QStringLiteral("\n\n")))
    spec.blocks.append(DialogBlock{DialogBlock::Kind::Body, para});
  spec.choices = {DialogChoice{QObject::tr("Cancel"), false, CardDialog::ActionKind::Text},
                  DialogChoice{yes, true, yesKind}};
  QPointer<ChoiceDialog> dialog = new ChoiceDialog(std::move(spec), over);
  if (green) {
    for (auto* b : dialog->findChildren<QPushButton*>())
      if (b->text() == yes) paintGreen(b);
  }
  dialog->open();
  const int code = co_await dialogFinished(dialog.data());
  Q_UNUSED(code);
  const bool answer = dialog && dialog->answer().value_or(false);
  if (dialog) dialog->deleteLater();
  co_return answer;
}

/// The text of a failure for a snack bar: an ApiException's text form, else what() of it.
QString failureString(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.toString();
  } catch (...) {
    return errorText(std::current_exception());
  }
}

QString failureMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.message();
  } catch (...) {
    return errorText(std::current_exception());
  }
}

void snack(QWidget* over, const QString& text, int ms = SnackBarHost::kDefaultDurationMs) {
  if (auto* host = SnackBarHost::of(over)) host->showMessage(text, ms);
}

/// The plan's markdown style: the document style with smaller body text, the plan's title
/// and section headings in the plan's own sizes, and compact code.
md::MarkdownStyleSheet planStyle(const QWidget* context, bool dark) {
  md::MarkdownStyleSheet s = SharedMarkdownView::styleSheet(dark);
  const ThemeData& theme = AppTheme::themeFor(context);
  const QColor text = planText(dark);
  s.paragraph = theme.textTheme[TextRole::BodySmall].merged(TextStyle{.color = text});
  // The block sets the line height; a height on the text's own spans would open a gap
  // above a line that mixes in code of another size.
  s.paragraph.height.reset();
  s.paragraphLineHeight = 1.5;
  s.bullet = s.paragraph;
  s.headings[1] = theme.textTheme[TextRole::TitleSmall].merged(TextStyle{.weight = 800, .color = text});
  s.headings[2] =
      theme.textTheme[TextRole::LabelMedium].merged(TextStyle{.weight = 700, .color = AppTheme::primary(dark)});
  s.inlineCode =
      AppTheme::mono(11.5, {.color = AppTheme::inlineCodeFg(dark), .backgroundColor = AppTheme::inlineCodeBg(dark)});
  s.codeBlockFill = theme.colorScheme.surfaceContainerHighest;
  s.codeBlockRadius = 8;
  return s;
}

}  // namespace

// ---- _MetaChip ----------------------------------------------------------------------------

_MetaChip::_MetaChip(plans::MetaChip chip, QWidget* parent) : QWidget(parent), chip_(std::move(chip)) {
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  setFont(f);
  setAccessibleName(chip_.text);
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::StaticText));
}

QSize _MetaChip::sizeHint() const {
  return {fontMetrics().horizontalAdvance(chip_.text) + 36, fontMetrics().height() + 10};
}

void _MetaChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  const QColor c = chip_.tone ? toneColor(*chip_.tone, dark) : AppTheme::muted(dark);
  p.setPen(QPen(planViewerPaneWithAlpha(c, 0.35), 1));
  p.setBrush(planViewerPaneWithAlpha(c, 0.08));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  p.drawPixmap(QRect(8, (height() - 13) / 2, 13, 13), planViewerIconPixmap(chipIcon(chip_.icon), 13, c));
  p.setPen(c);
  p.drawText(rect().adjusted(26, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, chip_.text);
}

// ---- _ViewerApproveRejectRow ----------------------------------------------------------------

_ViewerApproveRejectRow::_ViewerApproveRejectRow(ProjectPlan plan, QString projectId, PlanViewerActions actions,
                                                 QWidget* parent)
    : QWidget(parent), plan_(std::move(plan)), projectId_(std::move(projectId)), actions_(std::move(actions)) {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  outer->addWidget(pages_);
  auto* row = new QWidget(pages_);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(8);
  const QColor purple = proposalPurple();
  auto* sparkle = new QLabel(row);
  sparkle->setPixmap(glyphPixmap(GlyphIcon::Sparkle, 16, purple));
  h->addWidget(sparkle);
  auto* caption = new QLabel(tr("AI Proposal"), row);
  QFont f = caption->font();
  f.setWeight(QFont::DemiBold);
  caption->setFont(f);
  QPalette pal = caption->palette();
  pal.setColor(QPalette::WindowText, purple);
  caption->setPalette(pal);
  h->addWidget(caption);
  h->addStretch(1);
  reject_ = new QPushButton(tr("Reject"), row);
  reject_->setProperty("hvRole", QStringLiteral("outlined"));
  reject_->setProperty("hvTone", QStringLiteral("danger"));
  reject_->setProperty("hvSize", QStringLiteral("small"));
  reject_->setIcon(glyphIcon(GlyphIcon::Close, 14, AppTheme::danger(AppTheme::isDark(this))));
  h->addWidget(reject_);
  approve_ = new QPushButton(tr("Approve"), row);
  approve_->setProperty("hvRole", QStringLiteral("filled"));
  approve_->setProperty("hvSize", QStringLiteral("small"));
  approve_->setIcon(glyphIcon(GlyphIcon::Check, 14, Qt::white));
  paintGreen(approve_);
  h->addWidget(approve_);
  pages_->addWidget(row);
  auto* spinnerPage = new QWidget(pages_);
  auto* sh = new QHBoxLayout(spinnerPage);
  sh->setContentsMargins(0, 0, 0, 0);
  auto* ring = new ProgressRing(spinnerPage, 18);
  ring->setAccessibleName(tr("Working…"));
  sh->addWidget(ring, 0, Qt::AlignCenter);
  pages_->addWidget(spinnerPage);
  connect(approve_, &QPushButton::clicked, this, &_ViewerApproveRejectRow::_approve);
  connect(reject_, &QPushButton::clicked, this, &_ViewerApproveRejectRow::_reject);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] {
    paintGreen(approve_);
    reject_->setIcon(glyphIcon(GlyphIcon::Close, 14, AppTheme::danger(AppTheme::isDark(this))));
  });
}

void _ViewerApproveRejectRow::_approve() { decide(true); }
void _ViewerApproveRejectRow::_reject() { decide(false); }

void _ViewerApproveRejectRow::setBusy(bool busy) {
  busy_ = busy;
  pages_->setCurrentIndex(busy ? 1 : 0);
}

void _ViewerApproveRejectRow::decide(bool approve) {
  if (busy_) return;
  auto flow = [](QPointer<_ViewerApproveRejectRow> self, bool approve, ProjectPlan plan, QString projectId,
                 PlanViewerActions actions) -> QCoro::Task<void> {
    bool yes = false;
    if (approve) {
      yes = co_await askYes(self.data(), tr("Approve Plan?"), plans::approveQuestion(plan), tr("Approve"),
                            CardDialog::ActionKind::Primary, true);
    } else {
      yes = co_await askYes(self.data(), tr("Reject Proposal?"), plans::rejectQuestion(plan), tr("Reject"),
                            CardDialog::ActionKind::Danger, false);
    }
    if (!yes || !self || self->busy_) co_return;
    const auto& act = approve ? actions.approvePlan : actions.rejectPlan;
    if (!act) co_return;
    self->setBusy(true);
    std::optional<QString> failure;
    try {
      co_await act(projectId, plan.projectPlanId);
    } catch (...) {
      failure = failureMessage(std::current_exception());
    }
    if (!self) co_return;
    self->setBusy(false);
    if (failure) {
      hvLog(kPlanViewerPaneTag) << (approve ? "approve" : "reject") << " failed: " << *failure;
      snack(self.data(), *failure);
    }
  };
  [[maybe_unused]] auto task = flow(QPointer<_ViewerApproveRejectRow>(this), approve, plan_, projectId_, actions_);
}

// ---- _UpdateStatusDialog ------------------------------------------------------------------

_UpdateStatusDialog::_UpdateStatusDialog(QString current, QWidget* parent)
    : CardDialog(parent), current_(std::move(current)), _selected(plans::statusDialogStart(current_)) {
  setObjectName(QStringLiteral("UpdateStatusDialog"));
  setTitle(tr("Update Status"));
  setText(tr("Select a new status for this plan:"));
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  auto* chipBox = new QWidget(content);
  // One row: the four chips fit the dialog's width.
  auto* flow = new QHBoxLayout(chipBox);
  flow->setContentsMargins(0, 0, 0, 0);
  flow->setSpacing(8);
  chips_ = new QButtonGroup(this);
  chips_->setExclusive(true);
  for (const QString& status : plans::manualStatuses()) {
    auto* chip = new Chip(plans::manualStatusLabel(status), chipBox);
    chip->setCheckable(true);
    chip->setProperty("hvStatus", status);
    chip->setAccessibleName(plans::manualStatusLabel(status));
    flow->addWidget(chip);
    chips_->addButton(chip);
    connect(chip, &QPushButton::clicked, this, [this, status] { select(status); });
  }
  flow->addStretch(1);
  col->addWidget(chipBox);
  note_ = new QWidget(content);
  // The note's place is kept while it is hidden: choosing "Active" does not resize the dialog.
  QSizePolicy notePolicy = note_->sizePolicy();
  notePolicy.setRetainSizeWhenHidden(true);
  note_->setSizePolicy(notePolicy);
  auto* noteRow = new QHBoxLayout(note_);
  noteRow->setContentsMargins(0, 0, 0, 0);
  noteRow->setSpacing(8);
  const QColor warn = AppTheme::warning(AppTheme::isDark(this));
  auto* icon = new QLabel(note_);
  icon->setPixmap(planViewerIconPixmap(PlanViewerIcon::info, 16, warn));
  noteRow->addWidget(icon, 0, Qt::AlignTop);
  auto* noteText =
      new QLabel(tr("Setting to Active marks this plan as executing. Use Approve to promote an AI proposal."), note_);
  noteText->setWordWrap(true);
  QPalette pal = noteText->palette();
  pal.setColor(QPalette::WindowText, warn);
  noteText->setPalette(pal);
  noteRow->addWidget(noteText, 1);
  col->addWidget(note_);
  content->setFixedWidth(460);
  setContent(content);
  auto* cancel = addAction(tr("Cancel"), ActionKind::Text);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  update_ = addAction(tr("Update"), ActionKind::Primary);
  connect(update_, &QPushButton::clicked, this, [this] {
    if (_selected == current_) return;
    result_ = _selected;
    accept();
  });
  refresh();
}

void _UpdateStatusDialog::select(const QString& status) {
  if (!plans::manualStatuses().contains(status)) return;
  _selected = status;
  refresh();
}

bool _UpdateStatusDialog::showsActiveNote() const { return !note_->isHidden(); }

void _UpdateStatusDialog::refresh() {
  for (auto* b : chips_->buttons()) b->setChecked(b->property("hvStatus").toString() == _selected);
  note_->setVisible(_selected == QLatin1String("active"));
  update_->setEnabled(_selected != current_);
}

// ---- _RedoDialog --------------------------------------------------------------------------

_RedoDialog::_RedoDialog(QWidget* parent) : CardDialog(parent) {
  setObjectName(QStringLiteral("RedoDialog"));
  setTitle(tr("Redo this plan"));
  setText(
      tr("The AI will rewrite this plan to be more thorough and better connected to the other plans in this "
         "milestone, then send it back for review."));
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto* label = new QLabel(tr("Optional: how should it change?"), content);
  label->setProperty("hvText", QStringLiteral("labelMedium"));
  col->addWidget(label);
  note_ = new QPlainTextEdit(content);
  note_->setTabChangesFocus(true);
  note_->setPlaceholderText(tr("e.g. more detail, split into two, it's too broad"));
  note_->setAccessibleName(tr("Optional: how should it change?"));
  // Two lines, the document's margins and the theme's padding and border around them.
  note_->setFixedHeight(2 * QFontMetrics(note_->font()).lineSpacing() + 2 * int(note_->document()->documentMargin()) +
                        30);
  label->setBuddy(note_);
  col->addWidget(note_);
  content->setFixedWidth(420);
  setContent(content);
  auto* cancel = addAction(tr("Cancel"), ActionKind::Text);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* redo = addAction(tr("Redo"), ActionKind::Primary);
  connect(redo, &QPushButton::clicked, this, [this] {
    result_ = note_->toPlainText();
    accept();
  });
  note_->setFocus();
}

// ---- _PlanViewerPane ----------------------------------------------------------------------

_PlanViewerPane::_PlanViewerPane(ProjectPlan plan, QString projectId, QList<ProgressLog> logs,
                                 PlanViewerActions actions, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent),
      plan_(std::move(plan)),
      projectId_(std::move(projectId)),
      logs_(std::move(logs)),
      actions_(std::move(actions)),
      onBack_(std::move(onBack)) {
  setAccessibleName(tr("Plan"));
  // The pane takes the keyboard when it opens (for Escape) but Tab never stops on it.
  setFocusPolicy(Qt::ClickFocus);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  // Header.
  auto* header = new Bar(true, this);
  auto* hr = new QHBoxLayout(header);
  hr->setContentsMargins(6, 6, 12, 7);
  hr->setSpacing(8);
  backButton_ = new QPushButton(header);
  backButton_->setObjectName(QStringLiteral("backToPlans"));
  backButton_->setProperty("hvRole", QStringLiteral("text"));
  backButton_->setToolTip(tr("Back to plans"));
  backButton_->setAccessibleName(tr("Back to plans"));
  backButton_->setProperty("hvViewerIcon", static_cast<int>(PlanViewerIcon::arrowBack));
  connect(backButton_, &QPushButton::clicked, this, &_PlanViewerPane::back);
  hr->addWidget(backButton_);
  title_ = new ElidedLabel(header);
  QFont tf = title_->font();
  tf.setWeight(QFont::Bold);
  tf.setPointSizeF(tf.pointSizeF() * 1.1);
  title_->setFont(tf);
  hr->addWidget(title_, 1);
  auto* priority = new BadgeLabel(header);
  priority_ = priority;
  hr->addWidget(priority_);
  auto* badge = new BadgeLabel(header);
  badge_ = badge;
  hr->addWidget(badge_);
  col->addWidget(header);

  // Body: the rendered plan, or the edit form.
  body_ = new QStackedWidget(this);
  scroll_ = new QScrollArea(body_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFocusPolicy(Qt::NoFocus);
  page_ = new QWidget;
  auto* pc = new QVBoxLayout(page_);
  pc->setContentsMargins(20, 16, 20, 20);
  pc->setSpacing(14);
  textBox_ = new HeightForWidthBox(page_);
  pc->addWidget(textBox_);
  section_ = new _WsExecutionSection(page_);
  connect(section_, &_WsExecutionSection::executeRequested, this, [this] {
    if (actions_.execute) actions_.execute(plan_.projectPlanId);
  });
  connect(section_, &_WsExecutionSection::monitorRequested, this, [this] {
    if (plan_.linkedTaskPlanId && actions_.onNavigateToTasks) actions_.onNavigateToTasks(*plan_.linkedTaskPlanId);
  });
  pc->addWidget(section_);
  chipBox_ = new QWidget(page_);
  chipFlow_ = new FlowLayout(chipBox_, 6, 6);
  pc->addWidget(chipBox_);
  pc->addStretch(1);
  renderMarkdown();
  scroll_->setWidget(page_);
  body_->addWidget(scroll_);
  col->addWidget(body_, 1);

  // Footer.
  footer_ = new Bar(false, this);
  auto* fr = new QHBoxLayout(footer_);
  fr->setContentsMargins(12, 9, 12, 8);
  fr->setSpacing(8);
  approveRow_ = new _ViewerApproveRejectRow(plan_, projectId_, actions_, footer_);
  fr->addWidget(approveRow_, 1);
  edit_ = iconButton(tr("Edit"), PlanViewerIcon::pencil, "outlined", footer_);
  connect(edit_, &QPushButton::clicked, this, [this] { setEditing(true); });
  fr->addWidget(edit_);
  status_ = iconButton(tr("Status"), PlanViewerIcon::swap, "outlined", footer_);
  connect(status_, &QPushButton::clicked, this, &_PlanViewerPane::_showUpdateStatusDialog);
  fr->addWidget(status_);
  redo_ = iconButton(tr("Redo"), PlanViewerIcon::renew, "outlined", footer_);
  auto* inRedo = new QHBoxLayout(redo_);
  inRedo->setContentsMargins(10, 0, 0, 0);
  redoSpinner_ = new ProgressRing(redo_, 14);
  redoSpinner_->hide();
  inRedo->addWidget(redoSpinner_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  inRedo->addStretch(1);
  connect(redo_, &QPushButton::clicked, this, &_PlanViewerPane::_regenerate);
  fr->addWidget(redo_);
  footerGap_ = fr->count();
  fr->addStretch(1);
  delete_ = new QPushButton(footer_);
  delete_->setProperty("hvRole", QStringLiteral("text"));
  delete_->setProperty("hvTone", QStringLiteral("danger"));
  delete_->setProperty("hvViewerIcon", static_cast<int>(PlanViewerIcon::bin));
  delete_->setToolTip(tr("Delete plan"));
  delete_->setAccessibleName(tr("Delete plan"));
  connect(delete_, &QPushButton::clicked, this, &_PlanViewerPane::_confirmDelete);
  fr->addWidget(delete_);
  col->addWidget(footer_);

  const auto restyle = [this] {
    for (auto* b : {backButton_, edit_, status_, redo_, delete_}) restyleIcon(b);
    renderMarkdown();
  };
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, restyle);
  restyle();
  render();
}

int _PlanViewerPane::_logCount() const {
  int n = 0;
  for (const auto& log : logs_)
    if (log.planId && *log.planId == plan_.projectPlanId) ++n;
  return n;
}

void _PlanViewerPane::setPlan(ProjectPlan plan, QList<ProgressLog> logs) {
  const bool samePlan = plan == plan_;
  const int logsBefore = _logCount();
  plan_ = std::move(plan);
  logs_ = std::move(logs);
  if (!samePlan || _logCount() != logsBefore) render();
}

void _PlanViewerPane::setSending(bool sending) { section_->setSending(sending); }

QList<plans::MetaChip> _PlanViewerPane::shownChips() const {
  QList<plans::MetaChip> out;
  for (auto* chip : chipBox_->findChildren<_MetaChip*>(Qt::FindDirectChildrenOnly)) out << chip->chip();
  return out;
}

void _PlanViewerPane::renderMarkdown() {
  const bool dark = AppTheme::isDark(this);
  if (!markdown_ || markdownDark_ != dark) {
    // The style sheet is the view's own: a change of palette builds the view again.
    md::MarkdownOptions options;
    options.style = planStyle(this, dark);
    // As in the document views: a link's target is copied, nothing opens.
    options.onLinkTap = [](const QString& href) { QGuiApplication::clipboard()->setText(href); };
    auto* view = new md::MarkdownView(std::move(options));
    view->setAccessibleName(tr("Plan text"));
    if (markdown_) {
      markdown_->hide();
      markdown_->deleteLater();
    }
    static_cast<HeightForWidthBox*>(textBox_)->setChild(view);
    markdown_ = view;
    markdownDark_ = dark;
  }
  const QString text = composePlanMarkdown(plan_);
  if (markdown_->markdown() != text) markdown_->setMarkdown(text);
}

void _PlanViewerPane::render() {
  title_->setText(plan_.title);
  title_->setAccessibleName(plan_.title);
  static_cast<BadgeLabel*>(priority_)->setBadge(plans::priorityBadge(plan_.priority), true);
  static_cast<BadgeLabel*>(badge_)->setBadge(plans::statusBadge(plan_.status), false);
  renderMarkdown();
  section_->setPlan(plan_);

  const QList<plans::MetaChip> chips = plans::metaChips(plan_, _logCount());
  if (chips != shownChips()) {
    for (auto* old : chipBox_->findChildren<_MetaChip*>(Qt::FindDirectChildrenOnly)) delete old;
    for (const auto& chip : chips) {
      auto* w = new _MetaChip(chip, chipBox_);
      chipFlow_->addWidget(w);
      w->show();
    }
  }
  chipBox_->setVisible(!chips.isEmpty());

  approveRow_->setPlan(plan_);
  if (editing_ && !form_) {
    _PlanEditForm::Hooks hooks;
    hooks.update = actions_.updatePlan;
    QPointer<_PlanViewerPane> self(this);
    hooks.onCancel = [self] {
      if (self) self->setEditing(false);
    };
    hooks.onSaved = hooks.onCancel;
    // The form stands at the top of a page of its own, scrolled when the pane is short.
    auto* formScroll = new QScrollArea(body_);
    formScroll->setFrameShape(QFrame::NoFrame);
    formScroll->setWidgetResizable(true);
    formScroll->setFocusPolicy(Qt::NoFocus);
    auto* formPage = new QWidget;
    auto* fc = new QVBoxLayout(formPage);
    fc->setContentsMargins(12, 12, 12, 12);
    form_ = new _PlanEditForm(plan_, projectId_, std::move(hooks), formPage);
    fc->addWidget(form_);
    fc->addStretch(1);
    formScroll->setWidget(formPage);
    formPage_ = formScroll;
    body_->addWidget(formScroll);
  }
  if (!editing_ && formPage_) {
    // Called from the form's own handlers: it goes once they have returned.
    formPage_->hide();
    body_->removeWidget(formPage_);
    formPage_->deleteLater();
    formPage_ = nullptr;
    form_ = nullptr;
  }
  body_->setCurrentWidget(editing_ && formPage_ ? formPage_.data() : static_cast<QWidget*>(scroll_));
  renderFooter();
}

void _PlanViewerPane::renderFooter() {
  const plans::ViewerFooter kind = plans::viewerFooter(plan_.status);
  footer_->setVisible(!editing_);
  approveRow_->setVisible(kind.proposal);
  // A proposal's review row fills the width up to Redo; otherwise Edit, Status and Redo
  // stand at the start and delete at the far end.
  static_cast<QBoxLayout*>(footer_->layout())->setStretch(footerGap_, kind.proposal ? 0 : 1);
  edit_->setVisible(!kind.proposal);
  status_->setVisible(!kind.proposal);
  delete_->setVisible(!kind.proposal);
  redo_->setVisible(kind.redo);
  redo_->setEnabled(!regenerating_);
  redo_->setText(regenerating_ ? tr("Redoing…") : tr("Redo"));
  redoSpinner_->setVisible(regenerating_);
  if (regenerating_) {
    redo_->setIcon(QIcon());
  } else {
    restyleIcon(redo_);
  }
}

void _PlanViewerPane::setEditing(bool editing) {
  if (editing_ == editing) return;
  editing_ = editing;
  render();
  if (!editing_) setFocus(Qt::OtherFocusReason);
}

void _PlanViewerPane::back() {
  if (onBack_) onBack_();
}

void _PlanViewerPane::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (editing_) {
      setEditing(false);
    } else {
      back();
    }
    return;
  }
  QWidget::keyPressEvent(event);
}

void _PlanViewerPane::_regenerate() {
  if (regenerating_ || !actions_.regeneratePlan) return;
  auto flow = [](QPointer<_PlanViewerPane> self, QString projectId, QString planId,
                 PlanViewerActions actions) -> QCoro::Task<void> {
    QPointer<_RedoDialog> dialog = new _RedoDialog(self.data());
    dialog->open();
    co_await dialogFinished(dialog.data());
    const std::optional<QString> note = dialog ? dialog->result() : std::nullopt;
    if (dialog) dialog->deleteLater();
    if (!note || !self || self->regenerating_) co_return;
    self->regenerating_ = true;
    self->renderFooter();
    std::optional<QString> failure;
    try {
      co_await actions.regeneratePlan(projectId, planId, *note);
    } catch (...) {
      failure = failureString(std::current_exception());
    }
    if (!self) co_return;
    self->regenerating_ = false;
    self->renderFooter();
    if (failure) {
      hvLog(kPlanViewerPaneTag) << "regenerate failed: " << *failure;
      snack(self.data(), tr("Could not regenerate: ") + *failure);
    } else {
      snack(self.data(), tr("Plan regenerated — review it below."), kRegeneratedSnackMs);
    }
  };
  [[maybe_unused]] auto task = flow(QPointer<_PlanViewerPane>(this), projectId_, plan_.projectPlanId, actions_);
}

void _PlanViewerPane::_confirmDelete() {
  auto flow = [](QPointer<_PlanViewerPane> self, ProjectPlan plan) -> QCoro::Task<void> {
    const bool yes = co_await askYes(self.data(), tr("Delete Plan?"), plans::viewerDeleteQuestion(plan), tr("Delete"),
                                     CardDialog::ActionKind::Danger, false);
    if (!yes || !self) co_return;
    // The list shows at once; the deletion finishes behind it.
    if (self->actions_.startDelete) self->actions_.startDelete(plan.projectPlanId);
    self->back();
  };
  [[maybe_unused]] auto task = flow(QPointer<_PlanViewerPane>(this), plan_);
}

void _PlanViewerPane::_showUpdateStatusDialog() {
  auto flow = [](QPointer<_PlanViewerPane> self, QString projectId, ProjectPlan plan,
                 PlanViewerActions actions) -> QCoro::Task<void> {
    QPointer<_UpdateStatusDialog> dialog = new _UpdateStatusDialog(plan.status, self.data());
    dialog->open();
    co_await dialogFinished(dialog.data());
    const std::optional<QString> status = dialog ? dialog->result() : std::nullopt;
    if (dialog) dialog->deleteLater();
    if (!status || *status == plan.status || !self || !actions.updatePlan) co_return;
    ProjectApi::PlanUpdate change;
    change.status = *status;
    try {
      co_await actions.updatePlan(projectId, plan.projectPlanId, change);
    } catch (const ApiException& e) {
      hvLog(kPlanViewerPaneTag) << "status update failed: " << e.toString();
      if (self) showApiErrorSnack(self.data(), e);
    } catch (...) {
      hvLog(kPlanViewerPaneTag) << "status update failed: " << errorText(std::current_exception());
    }
  };
  [[maybe_unused]] auto task = flow(QPointer<_PlanViewerPane>(this), projectId_, plan_, actions_);
}

}  // namespace hv
