#include "vision/ui/north_star_autopilot.h"

#include "autopilot/ui/autopilot_panel.h"
#include "projects/ui/workspace_view_icons.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "vision/ui/vision_views.h"
#include "vision/vision_cubit.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kLabelWidth = 66;

QColor northStarAutopilotAlpha(QColor c, double a) {
  c.setAlphaF(a);
  return c;
}

/// The faint primary tint of the header and the detail bar, with a thin line under it.
void paintTintedBar(QPainter& p, const QRect& r, bool isDark) {
  p.fillRect(r, northStarAutopilotAlpha(AppTheme::primary(isDark), isDark ? 0.08 : 0.05));
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), AppTheme::border(isDark));
}

/// Enter and Return press a painted button, as Space does.
bool activateOnEnter(QAbstractButton* button, QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  button->click();
  return true;
}

}  // namespace

// ---- summaries ----------------------------------------------------------------------------

QString visionSummary(const std::optional<ProjectVision>& vision) {
  return vision && vision->visionStatement ? vision->visionStatement->trimmed() : QString();
}

QString scopeSummary(const std::optional<ProjectScope>& scope) {
  if (!scope) return {};
  QStringList parts;
  if (!scope->inScope.isEmpty()) parts << QStringLiteral("%1 in-scope").arg(scope->inScope.size());
  if (!scope->outOfScope.isEmpty()) parts << QStringLiteral("%1 out").arg(scope->outOfScope.size());
  if (!scope->openQuestions.isEmpty()) parts << QStringLiteral("%1 open Q").arg(scope->openQuestions.size());
  return parts.join(QStringLiteral(" · "));
}

QString techSummary(const std::optional<ProjectTechStack>& stack) {
  if (!stack) return {};
  QStringList parts;
  for (const auto& [name, value] : stack->stack) parts << name + QStringLiteral(": ") + value;
  return parts.join(QStringLiteral(" · "));
}

MilestoneProgress milestoneProgress(const QList<ProjectMilestone>& milestones) {
  MilestoneProgress p;
  p.total = int(milestones.size());
  for (const ProjectMilestone& m : milestones)
    if (m.status == QStringLiteral("completed")) ++p.done;
  return p;
}

std::optional<bool> freezeRowFor(const QList<ProjectMilestone>& milestones) {
  if (milestones.isEmpty()) return std::nullopt;
  const auto frozen = std::count_if(milestones.begin(), milestones.end(),
                                    [](const ProjectMilestone& m) { return m.frozenAt.has_value(); });
  if (frozen == milestones.size()) return std::nullopt;
  return frozen > 0;
}

QString northStarHeaderLine(const QString& statement, bool expanded) {
  if (!statement.trimmed().isEmpty()) return statement;
  return expanded ? QString() : QStringLiteral("Vision, scope, tech & milestones");
}

QString northStarSectionTitle(const QString& key) {
  if (key == QLatin1String("vision")) return QStringLiteral("Vision");
  if (key == QLatin1String("scope")) return QStringLiteral("Scope");
  if (key == QLatin1String("tech")) return QStringLiteral("Tech Stack");
  if (key == QLatin1String("milestones")) return QStringLiteral("Milestones");
  return QStringLiteral("North Star");
}

// ---- _NorthStarHeader ---------------------------------------------------------------------

_NorthStarHeader::_NorthStarHeader(bool isDark, QWidget* parent) : QAbstractButton(parent), isDark_(isDark) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(44);
  set(true, {});
}

void _NorthStarHeader::set(bool expanded, const QString& visionStatement) {
  expanded_ = expanded;
  statement_ = visionStatement;
  setAccessibleName(QStringLiteral("North Star"));
  setAccessibleDescription(line() + (expanded ? tr(" (expanded)") : tr(" (collapsed)")));
  update();
}

void _NorthStarHeader::keyPressEvent(QKeyEvent* event) {
  if (!activateOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
}

void _NorthStarHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintTintedBar(p, rect(), isDark_);
  const QColor primary = AppTheme::primary(isDark_);
  const int mid = height() / 2;
  p.drawPixmap(QRect(16, mid - 9, 18, 18), viewIconPixmap(ViewIcon::Explore, 18, primary, devicePixelRatioF()));
  QFont bold = font();
  bold.setWeight(QFont::Bold);
  p.setFont(bold);
  p.setPen(primary);
  const QString title = QStringLiteral("North Star");
  const int titleWidth = QFontMetrics(bold).horizontalAdvance(title);
  p.drawText(QRect(42, 0, titleWidth + 2, height()), Qt::AlignVCenter, title);
  const int right = width() - 40;
  p.setFont(font());
  p.setPen(AppTheme::muted(isDark_));
  const int x = 42 + titleWidth + 12;
  p.drawText(QRect(x, 0, std::max(0, right - x), height()), Qt::AlignVCenter,
             fontMetrics().elidedText(line().simplified(), Qt::ElideRight, std::max(0, right - x)));
  p.drawPixmap(QRect(width() - 30, mid - 9, 18, 18),
               viewIconPixmap(expanded_ ? ViewIcon::ExpandLess : ViewIcon::ExpandMore, 18, AppTheme::iconMuted(isDark_),
                              devicePixelRatioF()));
  if (showsFocusIndicator(this)) {
    p.setPen(QPen(primary, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
  }
}

// ---- _NorthStarRow ------------------------------------------------------------------------

_NorthStarRow::_NorthStarRow(QString key, QString label, bool isDark, QWidget* parent)
    : QAbstractButton(parent), key_(std::move(key)), label_(std::move(label)), isDark_(isDark) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(40);
  setAccessibleName(label_);
}

void _NorthStarRow::setSummary(const QString& summary, const QString& placeholder,
                               std::optional<MilestoneProgress> progress) {
  summary_ = summary;
  placeholder_ = placeholder;
  progress_ = progress;
  setAccessibleDescription(shownText());
  update();
}

QString _NorthStarRow::shownText() const { return summary_.isEmpty() ? placeholder_ : summary_; }

void _NorthStarRow::keyPressEvent(QKeyEvent* event) {
  if (!activateOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
}

void _NorthStarRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (underMouse()) p.fillRect(rect(), AppTheme::cardHover(isDark_));
  const QColor primary = AppTheme::primary(isDark_);
  const int mid = height() / 2;
  ViewIcon icon = ViewIcon::Flag;
  if (key_ == QLatin1String("scope")) icon = ViewIcon::Rule;
  if (key_ == QLatin1String("tech")) icon = ViewIcon::Layers;
  if (key_ == QLatin1String("milestones")) icon = ViewIcon::Checklist;
  p.drawPixmap(QRect(12, mid - 8, 16, 16), viewIconPixmap(icon, 16, primary, devicePixelRatioF()));
  QFont semi = font();
  semi.setWeight(QFont::DemiBold);
  p.setFont(semi);
  p.setPen(AppTheme::onBg(isDark_));
  // One label column for every row, wide enough for the longest label in this font.
  const int labelWidth = std::max(kLabelWidth, QFontMetrics(semi).horizontalAdvance(QStringLiteral("Milestones")) + 4);
  p.drawText(QRect(36, 0, labelWidth, height()), Qt::AlignVCenter, label_);
  int x = 36 + labelWidth + 8;
  const int right = width() - 32;
  if (progress_ && progress_->total > 0) {
    // A progress bar, then "done/total done".
    const QRectF bar(x, mid - 2, 80, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(northStarAutopilotAlpha(AppTheme::iconMuted(isDark_), 0.25));
    p.drawRoundedRect(bar, 2, 2);
    p.setBrush(primary);
    p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * progress_->done / progress_->total, bar.height()), 2,
                      2);
    x += 92;
  }
  QFont f = font();
  f.setItalic(summary_.isEmpty());
  p.setFont(f);
  p.setPen(summary_.isEmpty() ? AppTheme::iconMuted(isDark_) : AppTheme::muted(isDark_));
  p.drawText(QRect(x, 0, std::max(0, right - x), height()), Qt::AlignVCenter,
             QFontMetrics(f).elidedText(shownText().simplified(), Qt::ElideRight, std::max(0, right - x)));
  p.drawPixmap(QRect(width() - 26, mid - 8, 16, 16),
               viewIconPixmap(ViewIcon::ChevronRight, 16, AppTheme::iconMuted(isDark_), devicePixelRatioF()));
  if (showsFocusIndicator(this)) {
    p.setPen(QPen(primary, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
  }
}

// ---- _NorthStarSummary --------------------------------------------------------------------

_NorthStarSummary::_NorthStarSummary(bool isDark, QWidget* parent) : QWidget(parent), isDark_(isDark) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(1);  // the dividers show through
  const QList<std::pair<QString, QString>> rows{{QStringLiteral("vision"), QStringLiteral("Vision")},
                                                {QStringLiteral("scope"), QStringLiteral("Scope")},
                                                {QStringLiteral("tech"), QStringLiteral("Tech")},
                                                {QStringLiteral("milestones"), QStringLiteral("Milestones")}};
  for (const auto& [key, label] : rows) {
    auto* row = new _NorthStarRow(key, label, isDark, this);
    connect(row, &QAbstractButton::clicked, this, [this, key = key] { emit opened(key); });
    column->addWidget(row);
    rows_ << row;
  }
  set(std::nullopt, std::nullopt, std::nullopt, {});
}

void _NorthStarSummary::set(const std::optional<ProjectVision>& vision, const std::optional<ProjectScope>& scope,
                            const std::optional<ProjectTechStack>& techStack,
                            const QList<ProjectMilestone>& milestones) {
  const QString undefined = QStringLiteral("Not defined yet");
  rows_[0]->setSummary(visionSummary(vision), undefined);
  rows_[1]->setSummary(scopeSummary(scope), undefined);
  rows_[2]->setSummary(techSummary(techStack), undefined);
  const MilestoneProgress progress = milestoneProgress(milestones);
  rows_[3]->setSummary(
      progress.total == 0 ? QString() : QStringLiteral("%1/%2 done").arg(progress.done).arg(progress.total),
      QStringLiteral("None yet"), progress);
}

_NorthStarRow* _NorthStarSummary::row(const QString& key) const {
  for (auto* r : rows_)
    if (r->key() == key) return r;
  return nullptr;
}

void _NorthStarSummary::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  p.fillPath(shape, AppTheme::border(isDark_));  // the dividers between rows
  p.setClipPath(shape);
  for (auto* r : rows_) p.fillRect(r->geometry(), AppTheme::panelBg(isDark_));
  p.setClipping(false);
  p.setPen(QPen(AppTheme::border(isDark_), 1));
  p.drawPath(shape);
}

// ---- _DetailTopBar ------------------------------------------------------------------------

_DetailTopBar::_DetailTopBar(const QString& title, bool isDark, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), isDark_(isDark) {
  setFixedHeight(44);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 12, 1);
  row->setSpacing(8);
  auto* back = new QToolButton(this);
  back->setIcon(viewIcon(ViewIcon::ArrowBack, 18, AppTheme::onBg(isDark)));
  back->setAutoRaise(true);
  back->setToolTip(tr("Back to Autopilot"));
  back->setAccessibleName(tr("Back to Autopilot"));
  connect(back, &QToolButton::clicked, this, [onBack] {
    if (onBack) onBack();
  });
  auto* icon = new QLabel(this);
  icon->setPixmap(viewIconPixmap(ViewIcon::Explore, 18, AppTheme::primary(isDark), devicePixelRatioF()));
  title_ = new QLabel(QStringLiteral("North Star · ") + title, this);
  QFont bold = title_->font();
  bold.setWeight(QFont::Bold);
  title_->setFont(bold);
  QPalette pal = title_->palette();
  pal.setColor(QPalette::WindowText, AppTheme::primary(isDark));
  title_->setPalette(pal);
  row->addWidget(back);
  row->addWidget(icon);
  row->addWidget(title_, 1);
}

QString _DetailTopBar::title() const { return title_->text(); }

void _DetailTopBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintTintedBar(p, rect(), isDark_);
}

// ---- _NorthStarAutopilot ------------------------------------------------------------------

_NorthStarAutopilot::_NorthStarAutopilot(Project project, QList<ProgressLog> logs, QString projectId, bool isDark,
                                         VisionCubit* vision, ProjectCubit* projects, QWidget* parent)
    : QWidget(parent), projectId_(std::move(projectId)), isDark_(isDark), vision_(vision) {
  setAccessibleName(tr("Autopilot"));
  stack_ = new QStackedLayout(this);
  main_ = new QWidget(this);
  auto* column = new QVBoxLayout(main_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  header_ = new _NorthStarHeader(isDark, main_);
  connect(header_, &QAbstractButton::clicked, this, &_NorthStarAutopilot::toggle);
  column->addWidget(header_);
  summary_ = new _NorthStarSummary(isDark, main_);
  connect(summary_, &_NorthStarSummary::opened, this, &_NorthStarAutopilot::openSection);
  auto* pad = new QVBoxLayout;
  pad->setContentsMargins(16, 0, 16, 0);
  pad->setSpacing(8);
  pad->addWidget(summary_);
  freezeBox_ = new QWidget(main_);
  freezeColumn_ = new QVBoxLayout(freezeBox_);
  freezeColumn_->setContentsMargins(0, 0, 0, 0);
  pad->addWidget(freezeBox_);
  auto* line = new QLabel(tr("Plans each milestone, then builds it on your machine — with approval gates."), main_);
  line->setWordWrap(true);
  line->setProperty("hvText", QStringLiteral("bodySmall"));
  QPalette pal = line->palette();
  pal.setColor(QPalette::WindowText, AppTheme::faint(isDark));
  line->setPalette(pal);
  pad->addWidget(line);
  column->addLayout(pad);
  // This tab lives in the project workspace, which refreshes the detail every 5 s while
  // the loop runs or awaits approval; the panel's own timer covers the other statuses.
  panel_ = new AutopilotPanel(std::move(project), std::move(logs), isDark, projects, main_,
                              AutopilotPanelOptions{.hostPollsActiveLoop = true});
  column->addWidget(panel_, 1);
  stack_->addWidget(main_);
  if (vision_) connect(vision_, &CubitBase::changed, this, &_NorthStarAutopilot::render);
  render();
}

void _NorthStarAutopilot::toggle() {
  expanded_ = !expanded_;
  render();
}

void _NorthStarAutopilot::openSection(const QString& key) {
  section_ = key;
  if (detail_) {
    stack_->removeWidget(detail_);
    detail_->deleteLater();
  }
  detail_ = new QWidget(this);
  auto* column = new QVBoxLayout(detail_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QPointer<_NorthStarAutopilot> self(this);
  detailBar_ = new _DetailTopBar(
      northStarSectionTitle(key), isDark_,
      [self] {
        if (self) self->closeSection();
      },
      detail_);
  detailPanel_ = new VisionWorkspacePanel(projectId_, isDark_, key, vision_, detail_);
  detailPanel_->setObjectName(QStringLiteral("ns-detail-") + key);
  column->addWidget(detailBar_);
  column->addWidget(detailPanel_, 1);
  stack_->addWidget(detail_);
  stack_->setCurrentWidget(detail_);
  // The back button takes the focus, so Escape-like "back" is one key away.
  if (auto* back = detailBar_->findChild<QToolButton*>()) back->setFocus();
}

void _NorthStarAutopilot::closeSection() {
  section_.reset();
  stack_->setCurrentWidget(main_);
  if (detail_) {
    stack_->removeWidget(detail_);
    detail_->deleteLater();
    detail_ = nullptr;
    detailBar_ = nullptr;
    detailPanel_ = nullptr;
  }
  header_->setFocus();
}

void _NorthStarAutopilot::render() {
  // Anything but a loaded vision counts as nothing loaded.
  const VisionLoaded* loaded = vision_ ? std::get_if<VisionLoaded>(&vision_->state()) : nullptr;
  static const VisionLoaded none;
  const VisionLoaded& v = loaded ? *loaded : none;
  header_->set(expanded_, visionSummary(v.vision).isEmpty() ? QString() : *v.vision->visionStatement);
  summary_->setVisible(expanded_);
  summary_->set(v.vision, v.scope, v.techStack, v.milestones);
  const std::optional<bool> freeze = freezeRowFor(v.milestones);
  if (shownFreeze_ != freeze) {
    shownFreeze_ = freeze;
    while (QLayoutItem* item = freezeColumn_->takeAt(0)) {
      if (QWidget* w = item->widget()) {
        w->hide();
        w->deleteLater();
      }
      delete item;
    }
    if (freeze) freezeColumn_->addWidget(new SpineFreezeButton(projectId_, *freeze, vision_, freezeBox_));
  }
  freezeBox_->setVisible(freeze.has_value());
}

QPushButton* _NorthStarAutopilot::freezeButton() const {
  if (!freezeBox_->isVisibleTo(this)) return nullptr;
  for (int i = 0; i < freezeColumn_->count(); ++i)
    if (auto* b = qobject_cast<QPushButton*>(freezeColumn_->itemAt(i)->widget())) return b;
  return nullptr;
}

}  // namespace hv
