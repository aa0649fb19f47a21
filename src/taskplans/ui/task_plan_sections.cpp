#include "taskplans/ui/task_plan_sections.h"

#include "shared/markdown/markdown_view.h"
#include "shared/markdown/shared_markdown_view.h"
#include "taskplans/ui/task_plan_pieces.h"
#include "theme/app_theme.h"
#include "theme/text_style.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace hv {

namespace {

QHBoxLayout* sectionRow(QWidget* parent, int spacing = 6) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  if (parent) parent->setLayout(row);
  return row;
}

// How a task's instructions look: the shared document style with smaller paragraphs and headings,
// monospace inline code at 11.5 and code blocks on the highest surface.
md::MarkdownStyleSheet specStyleSheet(bool isDark) {
  md::MarkdownStyleSheet s = SharedMarkdownView::styleSheet(isDark);
  const QColor text = AppTheme::onBg(isDark);
  s.paragraph = AppTheme::ui(text, 12);
  s.paragraphLineHeight = 1.45;
  s.headings[1] = AppTheme::ui(text, 14, {.fontWeight = 700});
  s.headings[2] = AppTheme::ui(text, 12, {.fontWeight = 700});
  s.inlineCode = AppTheme::mono(
      11.5, {.color = AppTheme::inlineCodeFg(isDark), .backgroundColor = AppTheme::inlineCodeBg(isDark)});
  s.codeBlock = AppTheme::mono(11.5, {.color = text});
  s.codeBlockFill = AppTheme::cardBg(isDark);
  s.codeBlockRadius = 6;
  s.blockSpacing = 8;
  return s;
}

}  // namespace

void paintTaskPlanBox(QWidget* widget, bool isDark, const QColor& fill) {
  QPainter p(widget);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(AppTheme::border(isDark), 1));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

// ---- Coverage ------------------------------------------------------------------------------

_CoveragePanel::_CoveragePanel(const TaskPlan& plan, const QList<Task>& tasks, QWidget* parent)
    : QFrame(parent),
      header_(
          new TaskPlanFoldHeader(TaskPlanIcon::factCheck, QString(), AppTheme::onBg(AppTheme::isDark(parent)), this)),
      body_(new QWidget(this)) {
  setObjectName(QStringLiteral("taskPlanCoverage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 4, 12, 6);
  column->setSpacing(4);
  column->addWidget(header_);
  column->addWidget(body_);
  new QVBoxLayout(body_);
  body_->layout()->setContentsMargins(22, 0, 0, 4);
  body_->layout()->setSpacing(4);
  setData(plan, tasks);
  // Open at first only when there is something to warn about.
  header_->setChecked(coverage_.warnings > 0);
  body_->setVisible(header_->isChecked());
  connect(header_, &QAbstractButton::toggled, this, [this](bool on) { body_->setVisible(on); });
}

bool _CoveragePanel::isExpanded() const { return header_->isChecked(); }

void _CoveragePanel::setData(const TaskPlan& plan, const QList<Task>& tasks) {
  const RequirementCoverage next = requirementCoverage(plan, tasks);
  const bool same = next == coverage_ && plan.requirements == plan_.requirements &&
                    plan.planWarnings == plan_.planWarnings && body_->layout() && body_->layout()->count() > 0;
  plan_ = plan;
  coverage_ = next;
  const bool dark = AppTheme::isDark(this);
  const QColor warn = AppTheme::warning(dark);
  if (coverage_.warnings > 0)
    header_->setIcon(TaskPlanIcon::warning, warn);
  else
    header_->setIcon(TaskPlanIcon::factCheck, QColor::fromRgba(task_plan_colors::green));
  header_->setTitle(coverage_.headerText());
  if (!same) rebuildBody();
  update();
}

void _CoveragePanel::rebuildBody() {
  auto* column = static_cast<QVBoxLayout*>(body_->layout());
  while (QLayoutItem* item = column->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const bool dark = AppTheme::isDark(this);
  const QColor warn = AppTheme::warning(dark);
  for (int i = 0; i < plan_.requirements.size(); ++i) {
    const Requirement& r = plan_.requirements[i];
    const bool covered = coverage_.covered.value(i);
    auto* line = new QWidget(body_);
    auto* row = sectionRow(line);
    row->addWidget(taskPlanIconLabel(covered ? TaskPlanIcon::checkCircle : TaskPlanIcon::error, 14,
                                     covered ? QColor::fromRgba(task_plan_colors::green) : warn, line),
                   0, Qt::AlignTop);
    row->addWidget(makeTypeChip(r.type, line), 0, Qt::AlignTop);
    row->addWidget(taskPlanLabel(r.text, line), 1);
    line->setAccessibleName((covered ? tr("Covered: %1") : tr("Not covered: %1")).arg(r.text));
    column->addWidget(line);
  }
  if (coverage_.warnings > 0) {
    column->addSpacing(4);
    for (const QString& w : plan_.planWarnings) {
      auto* line = new QWidget(body_);
      auto* row = sectionRow(line);
      row->addWidget(taskPlanIconLabel(TaskPlanIcon::priorityHigh, 14, warn, line), 0, Qt::AlignTop);
      row->addWidget(taskPlanLabel(w, line, warn), 1);
      column->addWidget(line);
    }
  }
}

void _CoveragePanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), taskPlanTint(coverage_.warnings > 0 ? task_plan_colors::amber : task_plan_colors::green, 0.06));
}

// ---- Instructions ----------------------------------------------------------------------------

_SpecSection::_SpecSection(const QString& spec, bool warning, bool isDark, bool expanded,
                           std::function<void(bool)> onToggled, QWidget* parent)
    : QWidget(parent),
      spec_(spec),
      isDark_(isDark),
      header_(new TaskPlanFoldHeader(TaskPlanIcon::document, tr("Task spec (what the coder implements)"),
                                     AppTheme::primary(isDark), this)),
      onToggled_(std::move(onToggled)) {
  setObjectName(QStringLiteral("taskSpec"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(header_);
  if (warning) header_->setWarning(AppTheme::warning(isDark));
  header_->setChecked(expanded);
  setExpanded(expanded);
  connect(header_, &QAbstractButton::toggled, this, [this](bool on) {
    setExpanded(on);
    if (onToggled_) onToggled_(on);
  });
}

void _SpecSection::setExpanded(bool expanded) {
  if (!expanded) {
    if (body_) body_->hide();
    return;
  }
  if (!body_) {
    // Built on first opening: folded instructions cost no layout.
    class SpecBox : public QWidget {
     public:
      SpecBox(bool isDark, QWidget* parent) : QWidget(parent), dark(isDark) {}
      bool dark;

     protected:
      void paintEvent(QPaintEvent*) override { paintTaskPlanBox(this, dark, AppTheme::surface(dark)); }
    };
    body_ = new SpecBox(isDark_, this);
    body_->setObjectName(QStringLiteral("taskSpecBody"));
    auto* box = new QVBoxLayout(body_);
    box->setContentsMargins(10, 8, 10, 8);
    md::MarkdownOptions options;
    options.style = specStyleSheet(isDark_);
    // Links in the instructions are copied, never opened.
    options.onLinkTap = [](const QString& href) { QGuiApplication::clipboard()->setText(href); };
    auto* view = new md::MarkdownView(std::move(options), body_);
    view->setMarkdown(spec_);
    box->addWidget(view);
    layout()->addWidget(body_);
  }
  body_->show();
}

// ---- Changes -------------------------------------------------------------------------------

_ChangesSection::_ChangesSection(const Task& task, bool isDark, bool expanded, std::function<void(bool)> onToggled,
                                 QWidget* parent)
    : QWidget(parent),
      changes_(task.changes),
      isDark_(isDark),
      header_(new TaskPlanFoldHeader(TaskPlanIcon::difference, tr("What changes (%1)").arg(task.changes.size()),
                                     AppTheme::primary(isDark), this)),
      onToggled_(std::move(onToggled)) {
  setObjectName(QStringLiteral("taskChanges"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(header_);
  if (anyUnresolved(changes_)) header_->setWarning(AppTheme::warning(isDark));
  header_->setChecked(expanded);
  setExpanded(expanded);
  connect(header_, &QAbstractButton::toggled, this, [this](bool on) {
    setExpanded(on);
    if (onToggled_) onToggled_(on);
  });
}

void _ChangesSection::setExpanded(bool expanded) {
  if (!expanded) {
    if (body_) body_->hide();
    return;
  }
  if (!body_) {
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("taskChangesBody"));
    auto* tiles = new QVBoxLayout(body_);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(6);
    for (const TaskChange& change : changes_) tiles->addWidget(new _ChangeTile(change, isDark_, body_));
    layout()->addWidget(body_);
  }
  body_->show();
}

// ---- Change tile ---------------------------------------------------------------------------

_ChangeTile::_ChangeTile(const TaskChange& change, bool isDark, QWidget* parent) : QFrame(parent), isDark_(isDark) {
  setObjectName(QStringLiteral("changeTile"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(3);
  const QColor warn = AppTheme::warning(isDark);
  const QColor muted = AppTheme::muted(isDark);

  auto* top = new QWidget(this);
  auto* row = sectionRow(top);
  const QRgb kindColor = changeKindColor(change.kind);
  row->addWidget(new TaskPlanChip(change.kind, QColor::fromRgba(kindColor), taskPlanTint(kindColor, 0.15), true, top));
  const bool hasSymbol = change.symbol && !change.symbol->isEmpty();
  auto* symbol = taskPlanLabel(hasSymbol ? *change.symbol : QStringLiteral("(file-level)"), top);
  QFont mono(AppTheme::monoFamily());
  mono.setPointSizeF(symbol->font().pointSizeF());
  mono.setWeight(QFont::DemiBold);
  symbol->setFont(mono);
  symbol->setObjectName(QStringLiteral("changeSymbol"));
  row->addWidget(symbol, 1);
  if (change.resolved == true) {
    auto* mark = taskPlanIconLabel(TaskPlanIcon::verified, 16, QColor::fromRgba(task_plan_colors::green), top);
    mark->setObjectName(QStringLiteral("changeResolved"));
    mark->setAccessibleName(tr("Resolved"));
    row->addWidget(mark);
  } else if (change.resolved == false) {
    auto* mark = taskPlanIconLabel(TaskPlanIcon::help, 16, warn, top);
    mark->setObjectName(QStringLiteral("changeUnresolved"));
    mark->setAccessibleName(tr("Not resolved"));
    row->addWidget(mark);
  }
  column->addWidget(top);

  const auto present = [](const std::optional<QString>& t) { return t && !t->isEmpty(); };
  if (present(change.file)) {
    auto* file = taskPlanLabel(*change.file, this, muted);
    file->setObjectName(QStringLiteral("changeFile"));
    column->addWidget(file);
  }
  if (present(change.intent)) column->addWidget(taskPlanLabel(*change.intent, this));
  if (present(change.why)) {
    auto* why = taskPlanLabel(QStringLiteral("why: ") + *change.why, this, muted);
    QFont f = why->font();
    f.setItalic(true);
    why->setFont(f);
    why->setObjectName(QStringLiteral("changeWhy"));
    column->addWidget(why);
  }
  if (change.resolved == false && change.resolveNote) {
    auto* note = taskPlanLabel(QStringLiteral("⚠ ") + *change.resolveNote, this, warn);
    note->setObjectName(QStringLiteral("changeResolveNote"));
    column->addWidget(note);
  }
  if (present(change.beforeSlice)) {
    class CodeWell : public QWidget {
     public:
      CodeWell(bool isDark, QWidget* parent) : QWidget(parent), dark(isDark) {}
      bool dark;

     protected:
      void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::cardBg(dark));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
      }
    };
    auto* well = new CodeWell(isDark, this);
    auto* wellLayout = new QVBoxLayout(well);
    wellLayout->setContentsMargins(8, 6, 8, 6);
    auto* code = new TaskPlanElidedText(*change.beforeSlice, 12, well);
    code->setMonospace(pixelsToPoints(11), 1.3);
    code->setObjectName(QStringLiteral("changeBefore"));
    wellLayout->addWidget(code);
    column->addWidget(well);
  }
}

void _ChangeTile::paintEvent(QPaintEvent*) { paintTaskPlanBox(this, isDark_, AppTheme::surface(isDark_)); }

}  // namespace hv
