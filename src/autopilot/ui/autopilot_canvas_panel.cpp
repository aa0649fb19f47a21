#include "autopilot/ui/autopilot_canvas_panel.h"

#include "autopilot/autopilot_canvas_api.h"
#include "autopilot/ui/canvas_icons.h"
#include "autopilot/ui/canvas_inset.h"
#include "autopilot/ui/canvas_stream_rows.h"
#include "autopilot/ui/canvas_stream_view.h"
#include "autopilot/ui/canvas_widgets.h"
#include "autopilot/ui/discussion_lane.h"
#include "autopilot/ui/milestone_board.h"
#include "autopilot/ui/milestone_board_tab.h"
#include "autopilot/ui/product_tab.h"
#include "autopilot/ui/run_time_tab.h"
#include "core/log.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kAutopilotCanvasPanelTag = "AutopilotCanvasPanel";

/// The thin progress bar of the header.
class ThinBar : public QWidget {
 public:
  explicit ThinBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void set(double value, QColor track, QColor color) {
    value_ = value;
    track_ = track;
    color_ = color;
    update();
  }
  [[nodiscard]] double value() const { return value_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(track_);
    p.drawRoundedRect(QRectF(rect()), 2, 2);
    p.setBrush(color_);
    p.drawRoundedRect(QRectF(0, 0, width() * value_, height()), 2, 2);
  }

 private:
  double value_ = 0;
  QColor track_;
  QColor color_;
};

/// A tab of the canvas: its label over a thin bar, blue under the selected tab.
class TabButton : public QPushButton {
 public:
  TabButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setCheckable(true);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A page tab to screen readers, selected while checked (not a check box).
    setAccessibleRole(this, QAccessible::PageTab);
  }
  void setDark(bool isDark) { isDark_ = isDark; }
  [[nodiscard]] QSize sizeHint() const override {
    QFont f = font();
    f.setWeight(QFont::Medium);
    return {QFontMetrics(f).horizontalAdvance(text()) + 24, 34};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QFont f = font();
    f.setWeight(isChecked() ? QFont::Medium : QFont::Normal);
    p.setFont(f);
    p.setPen(isChecked() ? AppTheme::onBg(isDark_) : AppTheme::muted(isDark_));
    p.drawText(rect().adjusted(0, 0, 0, -3), Qt::AlignCenter, text());
    if (isChecked()) p.fillRect(QRect(8, height() - 2, width() - 16, 2), AppTheme::canvasBlue(isDark_));
    if (showsFocusIndicator(this)) {
      p.setPen(QPen(AppTheme::canvasBlue(isDark_), 1, Qt::DotLine));
      p.drawRect(rect().adjusted(2, 2, -3, -5));
    }
  }

 private:
  bool isDark_ = false;
};

QLabel* autopilotCanvasPanelPlain(const QString& text, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
  return label;
}

void recolour(QLabel* label, const QColor& color) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
}

QString tabName(CanvasTab tab) {
  switch (tab) {
    case CanvasTab::timeline:
      return QStringLiteral("Timeline");
    case CanvasTab::board:
      return QStringLiteral("Milestone board");
    case CanvasTab::product:
      return QStringLiteral("Product");
    case CanvasTab::define:
      return QStringLiteral("Define");
    case CanvasTab::runTime:
      return QStringLiteral("Run time");
  }
  return {};
}

}  // namespace

AutopilotCanvasPanel::AutopilotCanvasPanel(QString projectId, bool isDark, AutopilotCanvasPanelDeps deps,
                                           QWidget* parent)
    : QWidget(parent), projectId_(std::move(projectId)), isDark_(isDark), deps_(std::move(deps)) {
  if (!deps_.isAdmin) deps_.isAdmin = [](QString id) { return AutopilotCanvasApi::isAdmin(std::move(id)); };
  if (!deps_.planLogs)
    deps_.planLogs = [](QString project, QString plan) {
      return AutopilotCanvasApi::planLogs(std::move(project), std::move(plan));
    };
  if (!deps_.makeCubit)
    deps_.makeCubit = [](QString id) { return std::make_unique<AutopilotCanvasCubit>(std::move(id)); };
  if (!deps_.showIssues)
    deps_.showIssues = [this](const AutopilotActionException& error, QWidget*) { showIssues(error); };
  if (!deps_.decisions) deps_.decisions = [](QString id) { return AutopilotCanvasApi::decisions(std::move(id)); };
  lane_ = new DiscussionLane(this);
  connect(lane_, &DiscussionLane::changed, this, &AutopilotCanvasPanel::render);
  setAccessibleName(tr("Autopilot canvas"));
  rebuildLook();
  attach(projectId_);
}

AutopilotCanvasPanel::~AutopilotCanvasPanel() { detach(); }

void AutopilotCanvasPanel::rebuildLook() {
  // Built once per palette: the widgets read their colours when made.
  if (pages_) {
    delete layout();
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    tabButtons_.clear();
    rows_.clear();
    rowVersionList_.clear();
    insetShown_.reset();
    shownDefine_.clear();
    defineShown_ = false;
  }
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, AppTheme::bg(isDark_));
  setPalette(pal);

  pages_ = new QStackedLayout(this);
  notFound_ = autopilotCanvasPanelPlain(tr("This project no longer exists."), AppTheme::muted(isDark_), this);
  notFound_->setAlignment(Qt::AlignCenter);
  pages_->addWidget(notFound_);
  loadingPage_ = new QWidget(this);
  auto* loadingBox = new QVBoxLayout(loadingPage_);
  loadingBox->addWidget(new ProgressRing(loadingPage_, 28), 0, Qt::AlignCenter);
  loadingPage_->setAccessibleName(tr("Loading the run"));
  pages_->addWidget(loadingPage_);
  mainPage_ = new QWidget(this);
  pages_->addWidget(mainPage_);
  auto* column = new QVBoxLayout(mainPage_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Header.
  auto* header = new QWidget(mainPage_);
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(16, 12, 16, 8);
  headerColumn->setSpacing(8);
  auto* first = new QHBoxLayout;
  first->setSpacing(10);
  name_ = autopilotCanvasPanelPlain(QString(), AppTheme::onBg(isDark_), header);
  QFont f = name_->font();
  f.setWeight(QFont::Medium);
  f.setPointSizeF(f.pointSizeF() * 1.1);
  name_->setFont(f);
  first->addWidget(name_);
  iteration_ = autopilotCanvasPanelPlain(QString(), AppTheme::muted(isDark_), header);
  first->addWidget(iteration_);
  first->addStretch(1);
  toggleSlot_ = new QWidget(header);
  toggleSlot_->setLayout(new QHBoxLayout);
  toggleSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  first->addWidget(toggleSlot_);
  connection_ = new QLabel(header);
  connection_->setTextFormat(Qt::RichText);
  first->addWidget(connection_);
  status_ = new CanvasChipLabel({}, isDark_, header);
  first->addWidget(status_);
  headerColumn->addLayout(first);
  auto* second = new QHBoxLayout;
  second->setSpacing(10);
  progressBar_ = new ThinBar(header);
  second->addWidget(progressBar_, 1, Qt::AlignVCenter);
  progressText_ = autopilotCanvasPanelPlain(QString(), AppTheme::muted(isDark_), header);
  second->addWidget(progressText_);
  headerColumn->addLayout(second);
  column->addWidget(header);

  // Tabs.
  auto* tabs = new QWidget(mainPage_);
  auto* tabRow = new QHBoxLayout(tabs);
  tabRow->setContentsMargins(8, 0, 8, 0);
  tabRow->setSpacing(0);
  for (auto t : {CanvasTab::timeline, CanvasTab::board, CanvasTab::product, CanvasTab::runTime, CanvasTab::define}) {
    auto* button = new TabButton(tabName(t), tabs);
    button->setDark(isDark_);
    connect(button, &QPushButton::clicked, this, [this, t] { selectTab(t); });
    if (t == CanvasTab::define) tabRow->addStretch(1);
    tabRow->addWidget(button);
    tabButtons_.insert(static_cast<int>(t), button);
  }
  column->addWidget(tabs);
  auto* line = new QFrame(mainPage_);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(AppTheme::border(isDark_).name()));
  column->addWidget(line);

  // Content.
  contentArea_ = new QWidget(mainPage_);
  content_ = new QStackedLayout(contentArea_);
  streamPage_ = new QWidget(contentArea_);
  auto* streamBox = new QVBoxLayout(streamPage_);
  streamBox->setContentsMargins(0, 8, 0, 0);
  stream_ = new CanvasStreamView(streamPage_);
  stream_->setAccessibleName(tr("Run stream"));
  stream_->setFactory([this](int index, QWidget* parent) { return makeRow(index, parent); });
  stream_->setUpdater([this](int index, QWidget* widget) {
    return index >= 0 && index < rows_.size() && updateStreamRowWidget(widget, *rows_[index]);
  });
  connect(stream_, &CanvasStreamView::scrolled, this, &AutopilotCanvasPanel::onScroll);
  streamBox->addWidget(stream_);
  content_->addWidget(streamPage_);

  focusPage_ = new QWidget(contentArea_);
  auto* focusColumn = new QVBoxLayout(focusPage_);
  focusColumn->setContentsMargins(16, 10, 16, 0);
  auto* focusHead = new QHBoxLayout;
  auto* back = new QPushButton(QIcon(canvasIcon(CanvasIcon::chevronLeft, 16, AppTheme::canvasBlue(isDark_))),
                               tr("Back to live"), focusPage_);
  back->setFlat(true);
  back->setCursor(Qt::PointingHandCursor);
  back->setStyleSheet(
      QStringLiteral("QPushButton{color:%1;border:none;padding:2px 4px;}").arg(AppTheme::canvasBlue(isDark_).name()));
  connect(back, &QPushButton::clicked, this, &AutopilotCanvasPanel::backToLive);
  focusHead->addWidget(back);
  focusTitle_ = autopilotCanvasPanelPlain(QString(), AppTheme::onBg(isDark_), focusPage_);
  focusTitle_->setFont(f);
  focusHead->addWidget(focusTitle_);
  focusWord_ = autopilotCanvasPanelPlain(QString(), AppTheme::muted(isDark_), focusPage_);
  focusHead->addWidget(focusWord_);
  focusHead->addStretch(1);
  focusColumn->addLayout(focusHead);
  focusDescription_ = autopilotCanvasPanelPlain(QString(), AppTheme::muted(isDark_), focusPage_);
  focusDescription_->setWordWrap(true);
  focusColumn->addWidget(focusDescription_);
  focusScroll_ = new QScrollArea(focusPage_);
  focusScroll_->setFrameShape(QFrame::NoFrame);
  focusScroll_->setWidgetResizable(true);
  focusColumn->addWidget(focusScroll_, 1);
  content_->addWidget(focusPage_);

  boardPage_ = new QWidget(contentArea_);
  boardPage_->setLayout(new QVBoxLayout);
  boardPage_->layout()->setContentsMargins(0, 0, 0, 0);
  content_->addWidget(boardPage_);

  definePage_ = new QScrollArea(contentArea_);
  definePage_->setFrameShape(QFrame::NoFrame);
  definePage_->setWidgetResizable(true);
  definePage_->setAccessibleName(tr("Define"));
  content_->addWidget(definePage_);

  otherPage_ = new QWidget(contentArea_);
  otherPage_->setLayout(new QVBoxLayout);
  otherPage_->layout()->setContentsMargins(0, 0, 0, 0);
  content_->addWidget(otherPage_);
  column->addWidget(contentArea_, 1);

  pill_ = new QPushButton(contentArea_);
  pill_->setCursor(Qt::PointingHandCursor);
  pill_->setStyleSheet(QStringLiteral("QPushButton{color:white;background:%1;border:none;border-radius:14px;"
                                      "padding:4px 14px;font-weight:500;}")
                           .arg(AppTheme::canvasBlue(isDark_).name()));
  pill_->hide();
  connect(pill_, &QPushButton::clicked, this, &AutopilotCanvasPanel::backToLive);

  // The action bar and the delivered bar go here.
  bottomSlot_ = new QWidget(mainPage_);
  bottomSlot_->setLayout(new QVBoxLayout);
  bottomSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  bottomSlot_->hide();
  column->addWidget(bottomSlot_);

  QWidget::setTabOrder(tabButtons_.value(static_cast<int>(CanvasTab::timeline)),
                       tabButtons_.value(static_cast<int>(CanvasTab::board)));
  buildGates();
}

void AutopilotCanvasPanel::attach(const QString& projectId) {
  cubit_ = deps_.makeCubit(projectId);
  lane_->setCubit(cubit_.get());
  connect(cubit_.get(), &CubitBase::changed, this, &AutopilotCanvasPanel::onState);
  // The workspace builds its tab views when a project opens; the run is loaded and its
  // stream opened only once the canvas is shown.
  opened_ = false;
  if (isVisible()) openRun();
  render();
}

void AutopilotCanvasPanel::openRun() {
  if (opened_ || !cubit_) return;
  opened_ = true;
  refreshAdmin();
  [[maybe_unused]] auto opening = cubit_->open();
  render();
  if (cubit_->state().following) scrollToBottomSoon();
}

void AutopilotCanvasPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  openRun();
}

void AutopilotCanvasPanel::detach() {
  if (!cubit_) return;
  disconnect(cubit_.get(), nullptr, this, nullptr);
  cubit_->dispose();
  // Work of the container still in flight checks for its own end, so it may go now.
  cubit_.release()->deleteLater();
}

void AutopilotCanvasPanel::setProjectId(const QString& projectId) {
  if (projectId == projectId_) return;
  projectId_ = projectId;
  if (tab_ == CanvasTab::runTime) tab_ = CanvasTab::timeline;
  detach();
  focus_.reset();
  inset_.reset();
  tab_ = CanvasTab::timeline;
  timeline_ = IterationTimeline();
  lane_->reset();
  attach(projectId_);
}

void AutopilotCanvasPanel::setDark(bool isDark) {
  if (isDark == isDark_) return;
  isDark_ = isDark;
  rebuildLook();
  render();
}

void AutopilotCanvasPanel::refreshAdmin() {
  const quint64 generation = ++adminGeneration_;
  Q_UNUSED(generation)
  // Two checks may overlap (a quick switch of projects): each answer is stored as it
  // arrives, so the last to arrive wins.
  auto check = [](std::function<QCoro::Task<bool>(QString)> isAdmin, QString id) -> QCoro::Task<bool> {
    try {
      co_return co_await isAdmin(id);
    } catch (...) {
      co_return false;
    }
  };
  QCoro::connect(check(deps_.isAdmin, projectId_), this, [this](bool admin) {
    if (admin == isAdmin_) return;
    isAdmin_ = admin;
    render();
  });
}

void AutopilotCanvasPanel::onState() {
  // A read of the stream often folds many events at once: draw once for all of them.
  if (renderQueued_) return;
  renderQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    renderQueued_ = false;
    render();
    if (cubit_ && cubit_->state().following) scrollToBottomSoon();
  });
}

void AutopilotCanvasPanel::scrollToBottomSoon() {
  if (scrollQueued_) return;
  scrollQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    scrollQueued_ = false;
    if (stream_ && content_->currentWidget() == streamPage_) stream_->jumpTo(0);
  });
}

void AutopilotCanvasPanel::onScroll(int offset, bool byUser) {
  if (!cubit_ || focus_ || tab_ != CanvasTab::timeline) return;
  if (offset > kPinDistance && byUser) {
    cubit_->pin();
  } else if (offset <= kPinDistance) {
    cubit_->follow();
  }
}

QPushButton* AutopilotCanvasPanel::tabButton(CanvasTab tab) const { return tabButtons_.value(static_cast<int>(tab)); }

void AutopilotCanvasPanel::selectTab(CanvasTab tab) {
  if (tab == tab_) {
    render();
    return;
  }
  tab_ = tab;
  render();
  if (tab == CanvasTab::timeline && !focus_) scrollToBottomSoon();
}

// ---- Insets ----------------------------------------------------------------------------

void AutopilotCanvasPanel::openInset(InsetContent inset) {
  if (cubit_) cubit_->pin();
  inset_ = std::move(inset);
  render();
}

void AutopilotCanvasPanel::closeInset() {
  inset_.reset();
  render();
}

void AutopilotCanvasPanel::openPlanLog(const Json& plan) {
  if (auto inset = planLogInset(plan)) openInset(std::move(*inset));
}

void AutopilotCanvasPanel::openDiagram(const QString& source, const QString& title) {
  if (cubit_) cubit_->pin();
  inset_ = diagramInset(source, title);
  render();
}

void AutopilotCanvasPanel::openPlan(const Json& plan) { openInset(planInset(plan)); }

void AutopilotCanvasPanel::openArtifact(const Json& artifact) { openInset(artifactInset(artifact)); }

void AutopilotCanvasPanel::focusStage() {
  if (cubit_) cubit_->pin();
  focus_ = CanvasStage::spine;
  inset_.reset();
  render();
}

void AutopilotCanvasPanel::backToLive() {
  focus_.reset();
  render();
  if (cubit_) cubit_->follow();
  scrollToBottomSoon();
}

void AutopilotCanvasPanel::startRun() {
  if (!cubit_) return;
  QPointer<AutopilotCanvasCubit> cubit(cubit_.get());
  QCoro::connect(cubit_->start(), this, [this, cubit](const ActionOutcome& error) {
    if (!cubit || cubit != cubit_.get()) return;
    if (error && deps_.showIssues) deps_.showIssues(*error, this);
  });
}

void AutopilotCanvasPanel::freezeSpine(bool andContinue) {
  if (!cubit_) return;
  QPointer<AutopilotCanvasCubit> cubit(cubit_.get());
  QCoro::connect(cubit_->freezeSpine(andContinue), this, [this, cubit](const ActionOutcome& error) {
    if (!cubit || cubit != cubit_.get()) return;
    if (error && deps_.showIssues) deps_.showIssues(*error, this);
  });
}

// ---- Rendering -------------------------------------------------------------------------

void AutopilotCanvasPanel::render() {
  if (!cubit_) return;
  const auto& s = cubit_->state();
  switch (canvasPage(s)) {
    case CanvasPage::notFound:
      pages_->setCurrentWidget(notFound_);
      return;
    case CanvasPage::loading:
      pages_->setCurrentWidget(loadingPage_);
      return;
    case CanvasPage::main:
      break;
  }
  pages_->setCurrentWidget(mainPage_);
  renderHeader(s);
  renderTabs(s);
  renderContent(s);
  renderPill(s);
  renderInset();
  renderBottom(s);
}

void AutopilotCanvasPanel::renderHeader(const AutopilotCanvasState& s) {
  name_->setText(s.projectName.isEmpty() ? tr("Autopilot") : s.projectName);
  const QString iteration = iterationText(s.run);
  iteration_->setText(iteration);
  iteration_->setVisible(!iteration.isEmpty());
  const auto conn = connectionChip(s.connection);
  const QColor connColor = AppTheme::canvasTone(conn.tone, isDark_);
  connection_->setText(QStringLiteral("<span style=\"color:%1\">●</span> <span style=\"color:%1\">%2</span>")
                           .arg(connColor.name(), conn.text.toHtmlEscaped()));
  connection_->setAccessibleName(conn.text);
  const CanvasTone tone = runStatusTone(s.run.status);
  status_->setChip({runStatusLabel(s.run.status), tone});
  static_cast<ThinBar*>(progressBar_)
      ->set(progressFraction(s.run), AppTheme::cardHover(isDark_), AppTheme::canvasTone(tone, isDark_));
  progressText_->setText(progressText(s.run));
}

void AutopilotCanvasPanel::renderTabs(const AutopilotCanvasState& s) {
  tabButton(CanvasTab::runTime)->setVisible(isAdmin_);
  if (const QString label = boardTabLabel(s); tabButton(CanvasTab::board)->text() != label) {
    tabButton(CanvasTab::board)->setText(label);
    tabButton(CanvasTab::board)->updateGeometry();
  }
  for (auto it = tabButtons_.cbegin(); it != tabButtons_.cend(); ++it) {
    const bool selected = it.key() == static_cast<int>(tab_);
    if (it.value()->isChecked() == selected) continue;
    it.value()->setChecked(selected);
    it.value()->updateGeometry();
  }
}

void AutopilotCanvasPanel::renderContent(const AutopilotCanvasState& s) {
  // Product and Run time live only while shown (they poll on their own).
  const bool other = tab_ == CanvasTab::product || tab_ == CanvasTab::runTime;
  const QString otherName = other ? tabName(tab_) : QString();
  if (otherView_ && (!other || otherView_->objectName() != otherName)) {
    delete otherView_.data();
  }
  // The board tab lives only while shown: coming back starts it afresh (no selection,
  // drill-down or meetings), and it fetches the meetings again.
  if (boardTab_ && tab_ != CanvasTab::board) {
    boardTab_->hide();
    boardTab_->deleteLater();
    boardTab_ = nullptr;
  }
  switch (tab_) {
    case CanvasTab::timeline:
      if (focus_) {
        renderFocus(s);
        content_->setCurrentWidget(focusPage_);
      } else {
        content_->setCurrentWidget(streamPage_);
      }
      renderStream(s);
      break;
    case CanvasTab::board: {
      MilestoneBoardTabOptions options{.state = s,
                                       .cubit = cubit_.get(),
                                       .isDark = isDark_,
                                       .onOpenPlanLog = [this](const Json& plan) { openPlanLog(plan); },
                                       .onOpenPlan = [this](const Json& plan) { openPlan(plan); },
                                       .onOpenArtifact = [this](const Json& a) { openArtifact(a); },
                                       .onOpenTimeline =
                                           [this] {
                                             selectTab(CanvasTab::timeline);
                                             backToLive();
                                           },
                                       .planLogs = deps_.planLogs};
      if (!boardTab_) {
        boardTab_ = new MilestoneBoardTab(std::move(options), boardPage_);
        boardPage_->layout()->addWidget(boardTab_);
      } else {
        boardTab_->setState(s);
      }
      content_->setCurrentWidget(boardPage_);
      break;
    }
    case CanvasTab::define:
      renderDefine(s);
      content_->setCurrentWidget(definePage_);
      break;
    case CanvasTab::product:
    case CanvasTab::runTime:
      if (!otherView_) {
        QWidget* view = tab_ == CanvasTab::product
                            ? static_cast<QWidget*>(new ProductTab(projectId_, isDark_, otherPage_))
                            : new RunTimeTab(projectId_, isDark_, otherPage_);
        view->setObjectName(otherName);
        otherPage_->layout()->addWidget(view);
        otherView_ = view;
      }
      content_->setCurrentWidget(otherPage_);
      break;
  }
}

void AutopilotCanvasPanel::renderStream(const AutopilotCanvasState& s) {
  // A row keeps its version (and so its widget and measured height) while it shows the
  // same. Rows are shared between updates: one that did not change is the row of the last
  // update, told apart without reading it.
  lane_->sync(s);
  StreamRows next = hv::streamRows(s, timeline_, &lane_->view());
  QHash<QString, qsizetype> oldIndex;
  oldIndex.reserve(rows_.size());
  for (qsizetype i = 0; i < rows_.size(); ++i) oldIndex.insert(rows_[i]->key, i);
  QList<VirtualRow> virtualRows;
  virtualRows.reserve(next.size());
  QList<quint64> versions;
  versions.reserve(next.size());
  for (const auto& row : next) {
    const auto old = oldIndex.constFind(row->key);
    const bool same = old != oldIndex.cend() && rows_[*old] == row;
    const quint64 version = same ? rowVersionList_[*old] : nextVersion_++;
    versions.push_back(version);
    virtualRows.push_back({row->key, version});
  }
  rows_ = std::move(next);
  rowVersionList_ = std::move(versions);
  stream_->setRows(std::move(virtualRows));
}

QWidget* AutopilotCanvasPanel::makeRow(int index, QWidget* parent) {
  if (index < 0 || index >= rows_.size()) return new QWidget(parent);
  StreamRowActions actions;
  actions.toggleIteration = [this](const QString& key, bool latest) {
    timeline_.toggleIteration(key, latest);
    render();
  };
  actions.toggleStep = [this](const QString& logId) {
    timeline_.toggleStep(logId);
    render();
  };
  actions.openPlanLog = [this](const Json& plan) { openPlanLog(plan); };
  actions.openPlan = [this](const Json& plan) { openPlan(plan); };
  actions.start = [this] { startRun(); };
  actions.reload = [this] {
    if (cubit_) {
      [[maybe_unused]] auto t = cubit_->_resync();
    }
  };
  actions.milestoneBoard = [this](QWidget* p) -> QWidget* {
    return new MilestoneBoard(
        {.state = cubit_->state(),
         .cubit = cubit_.get(),
         .isDark = isDark_,
         .compact = true,
         .onOpenSpine =
             [this](const QString& milestoneId) {
               focusStage();
               // The spine opens on the milestone whose line was clicked.
               if (!milestoneId.isEmpty() && focusBoard_) focusBoard_->select(milestoneId);
             },
         .onFreeze = [this](bool andContinue) { freezeSpine(andContinue); },
         .onOpenPlan = [this](const Json& plan) { openPlan(plan); },
         .onOpenDiagram = [this](const QString& src, const QString& title) { openDiagram(src, title); }},
        p);
  };
  actions.laneRow = [this](const StreamRow& row, QWidget* p) {
    return lane_->makeRowWidget(
        row, isDark_, [this](const QString& src, const QString& title) { openDiagram(src, title); }, p);
  };
  return makeStreamRowWidget(*rows_[index], isDark_, actions, parent);
}

void AutopilotCanvasPanel::renderFocus(const AutopilotCanvasState& s) {
  const auto stage = *focus_;
  const auto text = stageText(stage);
  focusTitle_->setText(text.label);
  focusDescription_->setText(text.description);
  const auto word = focusStatus(stage, s);
  focusWord_->setVisible(word.has_value());
  if (word) {
    focusWord_->setText(word->text);
    recolour(focusWord_, AppTheme::canvasTone(word->tone, isDark_));
  }
  if (!focusBoard_) {
    focusBoard_ = new MilestoneBoard(
        {.state = s,
         .cubit = cubit_.get(),
         .isDark = isDark_,
         .compact = false,
         .onOpenSpine = {},
         .onFreeze = [this](bool andContinue) { freezeSpine(andContinue); },
         .onOpenPlan = [this](const Json& plan) { openPlan(plan); },
         .onOpenDiagram = [this](const QString& src, const QString& title) { openDiagram(src, title); }});
    focusScroll_->setWidget(focusBoard_);
  } else {
    focusBoard_->setCubit(cubit_.get());
    focusBoard_->setState(s);
  }
}

void AutopilotCanvasPanel::renderDefine(const AutopilotCanvasState& s) {
  const auto cards = defineCards(s);
  if (defineShown_ && cards == shownDefine_) return;
  defineShown_ = true;
  shownDefine_ = cards;
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(10);
  if (cards.isEmpty()) {
    auto* none = autopilotCanvasPanelPlain(
        tr("Nothing defined yet — vision, scope and tech stack are captured in the planner before "
           "autopilot starts."),
        AppTheme::muted(isDark_), holder);
    none->setWordWrap(true);
    column->addWidget(none);
  }
  for (const auto& card : cards) {
    auto* box = new CanvasCard(card.title, isDark_, holder);
    auto* body = autopilotCanvasPanelPlain(card.body, AppTheme::muted(isDark_), box);
    body->setWordWrap(true);
    if (card.key == QLatin1String("feasibility"))
      body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->addBody(body);
    if (card.record) {
      box->setOnClick([this, label = card.title, record = *card.record] { openInset(definitionInset(label, record)); });
      box->setAccessibleDescription(tr("Opens the record"));
    }
    column->addWidget(box);
  }
  column->addStretch(1);
  definePage_->setWidget(holder);
}

bool AutopilotCanvasPanel::insetShows() const {
  return inset_ && (tab_ == CanvasTab::timeline || tab_ == CanvasTab::board || tab_ == CanvasTab::define);
}

void AutopilotCanvasPanel::renderInset() {
  if (!insetShows()) {
    if (insetWidget_) insetWidget_->hide();
    if (!inset_ && insetWidget_) {
      insetWidget_->hide();
      insetWidget_->deleteLater();
      insetWidget_ = nullptr;
      insetShown_.reset();
    }
    return;
  }
  if (!insetWidget_ || insetShown_ != inset_) {
    if (insetWidget_) {
      insetWidget_->hide();
      insetWidget_->deleteLater();
    }
    const auto& open = *inset_;
    QWidget* body = nullptr;
    if (open.diagram) {
      body = new DiagramInsetBody(*open.diagram, isDark_, deps_.mermaid);
    } else if (open.planLogId) {
      body = new PlanLogInsetBody(projectId_, *open.planLogId, isDark_, deps_.planLogs);
      body->setObjectName(QStringLiteral("plan-log-") + *open.planLogId);
    } else {
      body = new CanvasInsetBody(open.record, isDark_,
                                 [this](const QString& src, const QString& title) { openDiagram(src, title); });
    }
    insetWidget_ = new CanvasInset({.title = open.title,
                                    .subtitle = open.subtitle,
                                    .body = body,
                                    .onClose = [this] { closeInset(); },
                                    .isDark = isDark_},
                                   contentArea_);
    insetShown_ = inset_;
    placeOverlays();
  }
  if (!insetWidget_->isVisible()) {
    placeOverlays();
    insetWidget_->show();
    insetWidget_->raise();
    insetWidget_->setFocus(Qt::OtherFocusReason);
  }
}

void AutopilotCanvasPanel::renderPill(const AutopilotCanvasState& s) {
  const bool onTimeline = tab_ == CanvasTab::timeline;
  const bool show = onTimeline && s.queuedWhilePinned > 0 && (focus_ || !s.following);
  pill_->setText(QStringLiteral("live ↓ %1").arg(s.queuedWhilePinned));
  pill_->setAccessibleName(tr("Back to live, %n new", nullptr, s.queuedWhilePinned));
  // The pill goes away under the focus when it is clicked: the focus moves to the tab.
  if (!show && pill_->hasFocus()) tabButton(CanvasTab::timeline)->setFocus(Qt::OtherFocusReason);
  pill_->setVisible(show);
  if (show) {
    pill_->adjustSize();
    placeOverlays();
    pill_->raise();
    if (insetWidget_ && insetWidget_->isVisible()) insetWidget_->raise();
  }
}

void AutopilotCanvasPanel::placeOverlays() {
  if (!contentArea_) return;
  const QRect area = contentArea_->rect();
  if (pill_) {
    const QSize size = pill_->sizeHint();
    pill_->setGeometry((area.width() - size.width()) / 2, area.height() - size.height() - 16, size.width(),
                       size.height());
  }
  if (insetWidget_) insetWidget_->setGeometry(area);
}

void AutopilotCanvasPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  QTimer::singleShot(0, this, [this] { placeOverlays(); });
}

QString AutopilotCanvasPanel::headerText() const {
  QStringList parts{name_->text()};
  if (iteration_->isVisible() || !iteration_->text().isEmpty()) parts << iteration_->text();
  parts << connection_->accessibleName() << status_->text() << progressText_->text();
  parts.removeAll(QString());
  return parts.join(QStringLiteral(" | "));
}

QString AutopilotCanvasPanel::pageName() const {
  if (pages_->currentWidget() == notFound_) return QStringLiteral("notFound");
  if (pages_->currentWidget() == loadingPage_) return QStringLiteral("loading");
  return QStringLiteral("main");
}

}  // namespace hv
