#include "autopilot/ui/milestone_detail_pane.h"

#include "autopilot/ui/canvas_icons.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/line_icon.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kDetailMark = 16;

QLabel* detailPlain(const QString& text, const QColor& color, QWidget* parent, bool wrap = true) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrap);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
  return label;
}

QLabel* detailSectionLabel(const QString& text, bool isDark, QWidget* parent) {
  auto* label = detailPlain(text, AppTheme::muted(isDark), parent, false);
  QFont f = label->font();
  f.setWeight(QFont::DemiBold);
  f.setPointSizeF(f.pointSizeF() * 0.9);
  f.setLetterSpacing(QFont::PercentageSpacing, 106);
  label->setFont(f);
  label->setContentsMargins(0, 8, 0, 2);
  return label;
}

QPixmap detailIcon(const QString& body, int size, const QColor& color) { return lineIconPixmap(body, size, color); }

// A document page and a pair of outward arrows (open in full), on the line icons' grid.
const QString kDocumentIcon =
    QStringLiteral(R"(<path class="s" d="M7 3h7l4 4v14H7z"/><path class="s" d="M14 3v4h4M9.5 12h6M9.5 15.5h6"/>)");
const QString kOpenFullIcon = QStringLiteral(R"(<path class="s" d="M14 4h6v6M20 4l-7 7M10 20H4v-6M4 20l7-7"/>)");

/// The leading mark of a checklist row: a filled box with a tick, or an empty box.
class DetailChecklistMark : public QWidget {
 public:
  DetailChecklistMark(bool done, bool isDark, QWidget* parent) : QWidget(parent), done_(done), isDark_(isDark) {
    setFixedSize(kDetailMark, kDetailMark);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    if (done_) {
      const QColor green = AppTheme::canvasGreen(isDark_);
      p.setPen(Qt::NoPen);
      p.setBrush(green);
      p.drawRoundedRect(r, 3, 3);
      p.setPen(QPen(isDark_ ? QColor(18, 20, 24) : QColor(Qt::white), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      const QPointF c = r.center();
      p.drawPolyline(
          QPolygonF{QPointF(c.x() - 3.5, c.y()), QPointF(c.x() - 1, c.y() + 2.6), QPointF(c.x() + 3.8, c.y() - 2.8)});
    } else {
      p.setPen(QPen(AppTheme::muted(isDark_), 1.4));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(r, 3, 3);
    }
  }

 private:
  bool done_;
  bool isDark_;
};

QWidget* detailChecklistRow(const SpineChecklistItem& item, bool inFlight, bool isDark,
                            const MilestoneDetailActions& actions, QWidget* parent) {
  // Only an item with an id that is not being saved can be ticked.
  const bool tappable = !inFlight && !item.id.isEmpty();
  std::function<void()> onTap;
  if (tappable && actions.toggle)
    onTap = [toggle = actions.toggle, id = item.id, done = item.done] { toggle(id, !done); };
  auto* row = new CanvasTapArea(isDark, onTap, parent);
  row->setObjectName(QStringLiteral("checklist:") + item.id);
  row->setProperty("hvAccessibleRole", static_cast<int>(QAccessible::CheckBox));
  row->setProperty("hvAccessibleChecked", item.done);
  row->setAccessibleName(item.text.isEmpty() ? QObject::tr("Checklist item") : item.text);
  row->setAccessibleDescription(inFlight ? QObject::tr("Saving") : QString());
  if (item.id.isEmpty()) {
    row->setFocusPolicy(Qt::NoFocus);
    row->setCursor(Qt::ArrowCursor);
  } else if (inFlight) {
    row->setCursor(Qt::BusyCursor);
  }
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(6, 4, 6, 4);
  line->setSpacing(10);
  if (inFlight) {
    auto* ring = new ProgressRing(row, kDetailMark - 2);
    ring->setColor(AppTheme::muted(isDark));
    ring->setObjectName(QStringLiteral("saving"));
    line->addWidget(ring, 0, Qt::AlignTop);
  } else {
    line->addWidget(new DetailChecklistMark(item.done, isDark, row), 0, Qt::AlignTop);
  }
  auto* text = detailPlain(item.text, item.done ? AppTheme::muted(isDark) : AppTheme::onBg(isDark), row);
  if (item.done) {
    QFont f = text->font();
    f.setStrikeOut(true);
    text->setFont(f);
  }
  line->addWidget(text, 1);
  return row;
}

QWidget* detailPlanRow(const SpinePlanRow& plan, bool isDark, const MilestoneDetailActions& actions, QWidget* parent) {
  auto* row = new CanvasTapArea(
      isDark,
      [open = actions.openPlan, map = plan.plan] {
        if (open) open(map);
      },
      parent);
  row->setAccessibleName(plan.title.isEmpty() ? QObject::tr("Plan") : plan.title);
  row->setAccessibleDescription(plan.status.isEmpty() ? QObject::tr("Opens the plan")
                                                      : plan.status + QObject::tr(" · opens the plan"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(6, 5, 6, 5);
  line->setSpacing(8);
  auto* doc = new QLabel(row);
  doc->setPixmap(detailIcon(kDocumentIcon, 15, AppTheme::muted(isDark)));
  line->addWidget(doc);
  line->addWidget(new ElidedText(plan.title, AppTheme::onBg(isDark), row), 1);
  if (!plan.status.isEmpty()) {
    auto* status = detailPlain(plan.status, AppTheme::canvasTone(spineStatusTone(plan.status), isDark), row, false);
    QFont f = status->font();
    f.setPointSizeF(f.pointSizeF() * 0.88);
    status->setFont(f);
    line->addWidget(status);
  }
  auto* open = new QLabel(row);
  open->setPixmap(detailIcon(kOpenFullIcon, 14, AppTheme::muted(isDark)));
  line->addWidget(open);
  return row;
}

QToolButton* detailStepButton(CanvasIcon icon, const QString& name, bool enabled, bool isDark,
                              std::function<void()> onClick, QWidget* parent) {
  auto* button = new QToolButton(parent);
  QIcon pictures;
  pictures.addPixmap(canvasIcon(icon, 18, AppTheme::onBg(isDark)), QIcon::Normal);
  pictures.addPixmap(canvasIcon(icon, 18, AppTheme::border(isDark)), QIcon::Disabled);
  button->setIcon(pictures);
  button->setIconSize(QSize(18, 18));
  button->setAutoRaise(true);
  button->setToolTip(name);
  button->setAccessibleName(name);
  button->setEnabled(enabled);
  button->setCursor(Qt::PointingHandCursor);
  QObject::connect(button, &QToolButton::clicked, button, [onClick = std::move(onClick)] {
    if (onClick) onClick();
  });
  return button;
}

}  // namespace

SpineChip::SpineChip(const CanvasChip& chip, bool isDark, double fill, double outline, QWidget* parent)
    : QLabel(chip.text, parent),
      chip_(chip),
      color_(AppTheme::canvasTone(chip.tone, isDark)),
      fill_(fill),
      outline_(outline) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 0.86);
  setFont(f);
  setAccessibleName(chip.text);
}

QSize SpineChip::sizeHint() const {
  const QFontMetrics fm(font());
  return {fm.horizontalAdvance(chip_.text) + 16, fm.height() + 4};
}

void SpineChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(outline_ > 0 ? QPen(withOpacity(color_, outline_), 1) : QPen(Qt::NoPen));
  p.setBrush(withOpacity(color_, fill_));
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  p.setPen(color_);
  p.drawText(rect(), Qt::AlignCenter, chip_.text);
}

MilestoneDetailPane::MilestoneDetailPane(SpineDetailView view, bool isDark, MilestoneDetailActions actions,
                                         QWidget* parent)
    : QWidget(parent), view_(std::move(view)), isDark_(isDark) {
  setAccessibleName(tr("Milestone %1").arg(view_.title));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 14);
  column->setSpacing(6);
  const QColor text = AppTheme::onBg(isDark);
  const QColor muted = AppTheme::muted(isDark);

  // 1. Title, place and stepping.
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  auto* title = detailPlain(view_.title, text, this);
  QFont tf = title->font();
  tf.setWeight(QFont::DemiBold);
  tf.setPointSizeF(tf.pointSizeF() * 1.08);
  title->setFont(tf);
  title->setObjectName(QStringLiteral("title"));
  head->addWidget(title, 1);
  auto* place = detailPlain(QStringLiteral("%1 of %2").arg(view_.index + 1).arg(view_.count), muted, this, false);
  place->setObjectName(QStringLiteral("place"));
  head->addWidget(place, 0, Qt::AlignVCenter);
  previous_ = detailStepButton(CanvasIcon::chevronLeft, tr("Previous milestone"), view_.index > 0, isDark,
                               actions.previous, this);
  previous_->setObjectName(QStringLiteral("previous"));
  next_ = detailStepButton(CanvasIcon::chevronRight, tr("Next milestone"), view_.index < view_.count - 1, isDark,
                           actions.next, this);
  next_->setObjectName(QStringLiteral("next"));
  head->addWidget(previous_, 0, Qt::AlignVCenter);
  head->addWidget(next_, 0, Qt::AlignVCenter);
  column->addLayout(head);

  // 2. Facts.
  auto* chipsBox = new QWidget(this);
  chipsBox->setObjectName(QStringLiteral("facts"));
  auto* chips = new FlowLayout(chipsBox, 6, 6);
  chips->setContentsMargins(0, 2, 0, 2);
  for (const CanvasChip& chip : view_.chips) chips->addWidget(new SpineChip(chip, isDark, 0.10, 0.35, chipsBox));
  column->addWidget(chipsBox);

  // 3. Dependencies.
  if (!view_.dependencies.isEmpty()) {
    auto* depends = new QLabel(this);
    depends->setObjectName(QStringLiteral("dependsOn"));
    depends->setWordWrap(true);
    // Names come from the service: escaped, shown as text.
    QStringList names;
    for (const QString& name : view_.dependencies) names << name.toHtmlEscaped();
    depends->setTextFormat(Qt::RichText);
    depends->setText(QStringLiteral("<span style=\"color:%1\">Depends on: </span><span style=\"color:%2\">%3</span>")
                         .arg(muted.name(), text.name(), names.join(QStringLiteral(" · "))));
    depends->setAccessibleName(QStringLiteral("Depends on: ") + view_.dependencies.join(QStringLiteral(" · ")));
    column->addWidget(depends);
  }

  // 4. What it delivers.
  column->addWidget(detailSectionLabel(tr("What it delivers"), isDark, this));
  if (view_.description.isEmpty()) {
    column->addWidget(detailPlain(tr("No description recorded."), muted, this));
  } else {
    column->addWidget(new CanvasRichText({.text = view_.description,
                                          .isDark = isDark,
                                          .maxChars = std::nullopt,
                                          .onOpenDiagram = actions.openDiagram,
                                          .diagramTitle = QStringLiteral("Milestone diagram")},
                                         this));
  }

  // 5. Acceptance criteria.
  column->addWidget(detailSectionLabel(tr("Acceptance criteria"), isDark, this));
  if (view_.criteria.isEmpty()) {
    column->addWidget(detailPlain(tr("None recorded. The milestone will be judged on its description alone — worth "
                                     "raising with the board before you freeze."),
                                  muted, this));
  }
  for (int i = 0; i < view_.criteria.size(); ++i) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* n = detailPlain(QStringLiteral("%1.").arg(i + 1), muted, this, false);
    row->addWidget(n, 0, Qt::AlignTop);
    row->addWidget(detailPlain(view_.criteria[i], text, this), 1);
    auto* check = new SpineChip(view_.checks.value(i), isDark, 0.12, 0, this);
    check->setObjectName(QStringLiteral("check:%1").arg(i));
    row->addWidget(check, 0, Qt::AlignTop);
    column->addLayout(row);
  }

  // 6. Checklist.
  column->addWidget(detailSectionLabel(tr("Checklist"), isDark, this));
  if (view_.checklist.isEmpty()) column->addWidget(detailPlain(tr("No checklist items."), muted, this));
  for (const SpineChecklistItem& item : view_.checklist)
    column->addWidget(detailChecklistRow(item, view_.pendingIds.contains(item.id), isDark, actions, this));

  // 7. Plans.
  column->addWidget(detailSectionLabel(tr("Plans"), isDark, this));
  if (view_.plans.isEmpty()) {
    column->addWidget(detailPlain(
        view_.spineFrozen ? tr("No plans yet — the board writes them when the build loop reaches this milestone.")
                          : tr("No plans yet. Planning starts after the spine is frozen."),
        muted, this));
  }
  for (int i = 0; i < view_.plans.size(); ++i) {
    QWidget* row = detailPlanRow(view_.plans[i], isDark, actions, this);
    row->setObjectName(QStringLiteral("plan:%1").arg(i));
    column->addWidget(row);
  }
}

QWidget* MilestoneDetailPane::checklistRow(const QString& id) const {
  return findChild<QWidget*>(QStringLiteral("checklist:") + id, Qt::FindDirectChildrenOnly);
}

QWidget* MilestoneDetailPane::planRow(int index) const {
  return findChild<QWidget*>(QStringLiteral("plan:%1").arg(index), Qt::FindDirectChildrenOnly);
}

void MilestoneDetailPane::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(AppTheme::border(isDark_), 1));
  p.setBrush(AppTheme::panelBg(isDark_));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

}  // namespace hv
