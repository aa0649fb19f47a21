#include "autopilot/ui/product_tab.h"

#include "autopilot/autopilot_canvas_api.h"
#include "autopilot/product_report.h"
#include "autopilot/report_values.h"
#include "autopilot/ui/canvas_icons.h"
#include "autopilot/ui/canvas_widgets.h"
#include "autopilot/ui/report_tab_pieces.h"
#include "shared/ui/flow_layout.h"
#include "theme/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace hv {

namespace {

using product::_statusHint;
using product::_statusLabel;
using product::_statusTone;

QString statusOf(const Json& obj) {
  const QString s = report::text(obj, "status");
  return s.isEmpty() ? QStringLiteral("NOT_MEASURED") : s;
}

/// The header of a feature: tappable (Return, Enter and Space too) when it has criteria.
class _FeatureHeader : public CanvasTapArea {
 public:
  _FeatureHeader(bool isDark, std::function<void()> onTap, QWidget* parent)
      : CanvasTapArea(isDark, std::move(onTap), parent) {}
};

}  // namespace

ProductTab::ProductTab(QString projectId, bool isDark, QWidget* parent, ProductTabOptions options)
    : QWidget(parent), isDark_(isDark), pages_(new QStackedWidget(this)), scroll_(new QScrollArea(this)) {
  setAccessibleName(tr("Product"));
  if (!options.fetch) options.fetch = [](QString id) { return AutopilotCanvasApi::capabilities(std::move(id)); };
  poll_ = new CanvasReportPoll(std::move(projectId), kPollMs, std::move(options.fetch), options.clock, this);
  connect(poll_, &CanvasReportPoll::replied, this, &ProductTab::onReply);
  spinner_ = addReportPages(this, pages_, scroll_);
  render();
}

ProductTab::~ProductTab() = default;

bool ProductTab::isPolling() const { return poll_->isRunning(); }

void ProductTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  poll_->setRunning(true);
}

void ProductTab::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  poll_->setRunning(false);
}

void ProductTab::setProjectId(const QString& projectId) {
  if (projectId == poll_->projectId()) return;
  // Another project's report must not stand under this one's name while it loads.
  report_.reset();
  expanded_.clear();
  loading_ = true;
  failed_ = false;
  render();
  poll_->setProjectId(projectId);
}

void ProductTab::onReply(const std::optional<Json>& report) {
  if (report) report_ = report;
  failed_ = !report && !report_;
  loading_ = false;
  render();
}

void ProductTab::toggleFeature(const QString& milestoneId) {
  if (!expanded_.remove(milestoneId)) expanded_.insert(milestoneId);
  render(true);
}

QColor ProductTab::tone(int canvasTone) const {
  return AppTheme::canvasTone(static_cast<CanvasTone>(canvasTone), isDark_);
}

void ProductTab::render(bool force) {
  Shown next = Shown::report;
  if (loading_) {
    next = Shown::loading;
  } else if (failed_ || !report_) {
    next = Shown::failed;
  } else if (report::list(*report_, "features").empty()) {
    next = Shown::empty;
  }
  if (next == Shown::loading) {
    shown_ = next;
    rendered_.reset();
    pages_->setCurrentWidget(spinner_);
    return;
  }
  if (!force && next == shown_ && (next != Shown::report || rendered_ == report_)) return;
  shown_ = next;
  rendered_ = next == Shown::report ? report_ : std::nullopt;
  const int scrollY = scroll_->verticalScrollBar()->value();
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("productBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(18, 14, 18, 18);
  column->setSpacing(4);
  if (next == Shown::failed) {
    column->addWidget(
        reportNote({tr("Could not load the product view."), tr("It will retry on its own.")}, isDark_, body));
  } else if (next == Shown::empty) {
    column->addWidget(reportNote(
        {tr("No milestones yet."), tr("This view fills in as the spine is frozen and work lands.")}, isDark_, body));
  } else {
    buildReport(column, *report_);
    column->addStretch(1);
  }
  body_ = body;
  scroll_->setWidget(body);
  pages_->setCurrentWidget(scroll_);
  if (force) scroll_->verticalScrollBar()->setValue(scrollY);
}

void ProductTab::buildReport(QVBoxLayout* column, const Json& r) {
  QWidget* body = column->parentWidget();
  column->addWidget(headline(r, body));
  modules(column, r);
  vision(column, r);
  column->addWidget(reportSectionTitle(tr("FEATURES"), AppTheme::onBg(isDark_),
                                       tr("each takes the weakest of its criteria — tap one to see what decided it"),
                                       isDark_, body));
  int index = 0;
  QWidget* refocus = nullptr;
  for (const Json& f : report::list(r, "features")) {
    QWidget* row = feature(f, index, body);
    if (index == focusFeature_) refocus = row->findChild<QWidget*>(QStringLiteral("featureHeader"));
    column->addWidget(row);
    ++index;
  }
  column->addSpacing(10);
  column->addWidget(legend(body));
  focusFeature_ = -1;
  if (refocus) QTimer::singleShot(0, refocus, [refocus] { refocus->setFocus(Qt::OtherFocusReason); });
}

QWidget* ProductTab::headline(const Json& r, QWidget* parent) {
  const bool none = product::nothingProven(r);
  auto* box =
      new ReportBox(none ? withOpacity(AppTheme::canvasAmber(isDark_), 0.5) : AppTheme::border(isDark_), parent);
  box->setObjectName(QStringLiteral("headline"));
  auto* first = new QHBoxLayout;
  first->setSpacing(10);
  const QString count = report::numberText(report::number(r, "proven")) + QStringLiteral(" of ") +
                        report::numberText(report::number(r, "total"));
  first->addWidget(reportLabel(count, AppTheme::onBg(isDark_), box, 1.9, QFont::DemiBold, false), 0, Qt::AlignBaseline);
  first->addWidget(
      reportLabel(tr("capabilities shown to work"), AppTheme::muted(isDark_), box, 1.0, QFont::Normal, false), 1,
      Qt::AlignBaseline);
  box->column()->addLayout(first);
  QList<ReportBar::Segment> segments;
  for (const product::BarSegment& s : product::barSegments(
           report::object(r, "counts") ? *report::object(r, "counts") : Json::object(), report::number(r, "total")))
    segments.push_back({tone(static_cast<int>(_statusTone(s.status))), s.weight, s.tooltip});
  if (!segments.isEmpty()) {
    auto* bar = new ReportBar(std::move(segments), 8, box);
    bar->setObjectName(QStringLiteral("proofBar"));
    box->column()->addSpacing(4);
    box->column()->addWidget(bar);
    box->column()->addSpacing(4);
  }
  auto* paragraph =
      reportLabel(product::headlineParagraph(none), none ? AppTheme::canvasAmber(isDark_) : AppTheme::muted(isDark_),
                  box, 1.0, none ? QFont::DemiBold : QFont::Normal);
  paragraph->setObjectName(QStringLiteral("headlineParagraph"));
  box->column()->addWidget(paragraph);
  box->setAccessibleName(count + QStringLiteral(" ") + tr("capabilities shown to work"));
  return box;
}

void ProductTab::modules(QVBoxLayout* column, const Json& r) {
  const QString subtitle = product::modulesSubtitle(r);
  if (subtitle.isEmpty()) return;
  QWidget* body = column->parentWidget();
  column->addWidget(reportSectionTitle(tr("MODULES"), AppTheme::onBg(isDark_), subtitle, isDark_, body));
  auto* chips = new QWidget(body);
  auto* flow = new FlowLayout(chips, 6, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const Json& m : report::list(r, "modules")) {
    const bool measured = report::isTrue(m, "behaviourallyMeasured");
    const QColor dot = measured ? AppTheme::canvasGreen(isDark_) : AppTheme::canvasAmber(isDark_);
    QString name = report::text(m, "name");
    if (name.isEmpty()) name = QStringLiteral("?");
    auto* chip = new ReportBox(withOpacity(dot, 0.45), chips);
    chip->setObjectName(QStringLiteral("moduleChip"));
    chip->column()->setContentsMargins(8, 3, 8, 3);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(new ReportDot(dot, chip, 7), 0, Qt::AlignVCenter);
    line->addWidget(reportLabel(name, AppTheme::onBg(isDark_), chip, 0.92, QFont::Normal, false));
    if (!measured) line->addWidget(reportLabel(tr("unmeasured"), dot, chip, 0.85, QFont::Normal, false));
    chip->column()->addLayout(line);
    chip->setAccessibleName(measured ? name : name + QStringLiteral(", ") + tr("unmeasured"));
    flow->addWidget(chip);
  }
  column->addWidget(chips);
}

void ProductTab::vision(QVBoxLayout* column, const Json& r) {
  const product::VisionHead head = product::visionHead(r);
  if (!head.shown) return;
  const Json& v = *report::object(r, "vision");
  QWidget* body = column->parentWidget();
  column->addWidget(reportSectionTitle(tr("VISION"),
                                       head.uncovered ? AppTheme::canvasRed(isDark_) : AppTheme::onBg(isDark_),
                                       head.subtitle, isDark_, body));
  const auto scopeRow = [this, body, column](const Json& item, bool creep) {
    const product::ScopeRow row = product::scopeRow(item, creep);
    const QColor color = tone(static_cast<int>(row.tone));
    auto* w = new QWidget(body);
    w->setObjectName(creep ? QStringLiteral("creepRow") : QStringLiteral("scopeRow"));
    w->setAccessibleName(row.label + QStringLiteral(", ") + row.detail);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 3, 0, 3);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    grid->addWidget(new ReportDot(color, w, 7), 0, 0, Qt::AlignVCenter);
    grid->addWidget(reportLabel(row.label, AppTheme::onBg(isDark_), w), 0, 1);
    auto* detail = reportLabel(row.detail, row.detailMuted ? AppTheme::muted(isDark_) : color, w, 0.9);
    detail->setObjectName(QStringLiteral("scopeDetail"));
    grid->addWidget(detail, 1, 1);
    grid->setColumnStretch(1, 1);
    column->addWidget(w);
  };
  for (const Json& item : report::list(v, "items")) scopeRow(item, false);
  const Json& creep = report::list(v, "creep");
  if (!creep.empty()) {
    column->addWidget(reportSectionTitle(tr("OUT OF SCOPE, BUILT ANYWAY"), AppTheme::canvasAmber(isDark_),
                                         tr("work was planned against things the vision excludes"), isDark_, body));
    for (const Json& item : creep) scopeRow(item, true);
  }
  const Json& dangling = report::list(v, "dangling");
  if (!dangling.empty()) {
    auto* line = reportLabel(product::danglingLine(dangling), AppTheme::muted(isDark_), body, 0.9);
    line->setObjectName(QStringLiteral("dangling"));
    line->setContentsMargins(0, 6, 0, 0);
    column->addWidget(line);
  }
}

QWidget* ProductTab::feature(const Json& f, int index, QWidget* parent) {
  const QString id = report::text(f, "milestoneId");
  QString title = report::text(f, "title");
  if (title.isEmpty() && !(f.is_object() && f.contains("title") && f["title"].is_string())) title = tr("Untitled");
  const QString status = statusOf(f);
  const QColor color = tone(static_cast<int>(_statusTone(status)));
  const Json& criteria = report::list(f, "capabilities");
  const bool open = expanded_.contains(id);
  auto* box = new ReportBox(AppTheme::border(isDark_), parent);
  box->setObjectName(QStringLiteral("feature"));
  box->column()->setContentsMargins(4, 4, 4, 6);
  box->column()->setSpacing(2);
  QWidget* header = nullptr;
  if (!criteria.empty()) {
    header = new _FeatureHeader(
        isDark_,
        [this, id, index] {
          // The rebuild replaces this header; it runs once the tap's event is done with it.
          QMetaObject::invokeMethod(
              this,
              [this, id, index] {
                focusFeature_ = index;
                toggleFeature(id);
              },
              Qt::QueuedConnection);
        },
        box);
    header->setAccessibleDescription(open ? tr("expanded") : tr("collapsed"));
  } else {
    header = new QWidget(box);
  }
  header->setObjectName(QStringLiteral("featureHeader"));
  header->setAccessibleName(title + QStringLiteral(", ") + _statusLabel(status));
  auto* line = new QHBoxLayout(header);
  line->setContentsMargins(10, 8, 10, 6);
  line->setSpacing(8);
  line->addWidget(new ReportDot(color, header, 8), 0, Qt::AlignVCenter);
  auto* name = new ElidedText(title, AppTheme::onBg(isDark_), header);
  line->addWidget(name, 1);
  auto* label = reportLabel(_statusLabel(status), color, header, 1.0, QFont::DemiBold, false);
  label->setObjectName(QStringLiteral("featureStatus"));
  line->addWidget(label);
  if (!criteria.empty()) {
    auto* chevron = new QLabel(header);
    chevron->setObjectName(open ? QStringLiteral("chevronUp") : QStringLiteral("chevronDown"));
    chevron->setPixmap(
        canvasIcon(open ? CanvasIcon::expandLess : CanvasIcon::expandMore, 16, AppTheme::muted(isDark_)));
    line->addWidget(chevron);
  }
  box->column()->addWidget(header);
  if (const QString accepted = product::acceptanceLine(f); !accepted.isEmpty()) {
    auto* a = reportLabel(accepted, AppTheme::canvasAmber(isDark_), box, 0.9);
    a->setObjectName(QStringLiteral("acceptance"));
    a->setContentsMargins(26, 0, 10, 2);
    box->column()->addWidget(a);
  }
  if (open)
    for (const Json& c : criteria) box->column()->addWidget(capability(c, box));
  return box;
}

QWidget* ProductTab::capability(const Json& c, QWidget* parent) {
  const QString status = statusOf(c);
  const QColor color = tone(static_cast<int>(_statusTone(status)));
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("criterion"));
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(30, 4, 10, 4);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);
  grid->addWidget(new ReportDot(color, w, 6), 0, 0, Qt::AlignVCenter);
  grid->addWidget(reportLabel(report::text(c, "text"), AppTheme::onBg(isDark_), w), 0, 1);
  auto* facts = new QWidget(w);
  auto* flow = new FlowLayout(facts, 10, 2);
  flow->setContentsMargins(0, 0, 0, 0);
  QStringList spoken{report::text(c, "text"), _statusLabel(status)};
  flow->addWidget(reportLabel(_statusLabel(status), color, facts, 0.9, QFont::DemiBold, false));
  if (const QString kind = report::text(c, "kind"); !kind.isEmpty()) {
    auto* k = reportLabel(kind, AppTheme::muted(isDark_), facts, 0.9, QFont::Normal, false);
    QFont mono = k->font();
    mono.setFamily(AppTheme::monoFamily());
    k->setFont(mono);
    flow->addWidget(k);
    spoken << kind;
  }
  if (const QString module = report::text(c, "module"); !module.isEmpty()) {
    flow->addWidget(reportLabel(module, AppTheme::muted(isDark_), facts, 0.9, QFont::Normal, false));
    spoken << module;
  }
  const Json measuredAt = c.is_object() && c.contains("measuredAt") ? c["measuredAt"] : Json();
  if (const QString when = product::_when(measuredAt); !when.isEmpty()) {
    auto* checked = reportLabel(tr("checked %1").arg(when), AppTheme::muted(isDark_), facts, 0.9, QFont::Normal, false);
    checked->setObjectName(QStringLiteral("checked"));
    flow->addWidget(checked);
    spoken << checked->text();
  }
  grid->addWidget(facts, 1, 1);
  if (const QString evidence = report::text(c, "evidence"); !evidence.isEmpty()) {
    grid->addWidget(reportLabel(evidence, AppTheme::muted(isDark_), w, 0.9), 2, 1);
    spoken << evidence;
  }
  grid->setColumnStretch(1, 1);
  w->setAccessibleName(spoken.join(QStringLiteral(", ")));
  return w;
}

QWidget* ProductTab::legend(QWidget* parent) {
  auto* box = new ReportBox(AppTheme::border(isDark_), parent);
  box->setObjectName(QStringLiteral("legend"));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(4);
  grid->setColumnMinimumWidth(1, 150);
  grid->setColumnStretch(2, 1);
  int row = 0;
  for (const QString& status : product::legendOrder()) {
    const QColor color = tone(static_cast<int>(_statusTone(status)));
    grid->addWidget(new ReportDot(color, box, 8), row, 0, Qt::AlignVCenter);
    grid->addWidget(reportLabel(_statusLabel(status), color, box, 0.92, QFont::DemiBold, false), row, 1);
    grid->addWidget(reportLabel(_statusHint(status), AppTheme::muted(isDark_), box, 0.92), row, 2);
    ++row;
  }
  box->column()->addLayout(grid);
  return box;
}

}  // namespace hv
