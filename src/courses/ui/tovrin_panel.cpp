#include "courses/ui/tovrin_panel.h"

#include "core/log.h"
#include "courses/course_rows.h"
#include "courses/tovrin_api.h"
#include "courses/ui/course_list_view.h"
#include "platform/clock.h"
#include "projects/ui/workspace_icons.h"
#include "projects/ui/workspace_view_icons.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr qint64 kPollMs = 5000;
constexpr int kBackLabelMaxWidth = 360;

QCoro::Task<std::optional<TovrinCourse>> courseDetail(QString courseId) {
  try {
    co_return co_await TovrinApi::getCourse(courseId);
  } catch (const std::exception& e) {
    hvLog("TovrinPanel") << "course detail failed:" << e.what();
    co_return std::nullopt;
  }
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

}  // namespace

TovrinPanel::TovrinPanel(TovrinCubit* lists, bool isDark, bool active, Clock& clock, TopicViewerServices viewer,
                         QWidget* parent)
    : QWidget(parent),
      lists_(lists),
      isDark_(isDark),
      active_(active),
      clock_(clock),
      viewerServices_(std::move(viewer)) {
  if (!viewerServices_.clock) viewerServices_.clock = &clock_;
  setObjectName(QStringLiteral("tovrin-") + lists_->projectId());
  lists_->setParent(this);
  generations_ = new LessonGeneration(*lists_, clock_, this);

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(16, 12, 16, 8);
  col->setSpacing(8);

  auto* header = new QHBoxLayout;
  school_ = new QLabel(this);
  school_->setAccessibleName(tr("Learning"));
  auto* title = new QLabel(tr("Learning"), this);
  QFont titleFont = title->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
  title->setFont(titleFont);
  refresh_ = new QToolButton(this);
  refresh_->setToolTip(tr("Refresh"));
  refresh_->setAccessibleName(tr("Refresh"));
  refresh_->setAutoRaise(true);
  header->addWidget(school_);
  header->addWidget(title);
  header->addStretch(1);
  header->addWidget(refresh_);
  col->addLayout(header);

  pages_ = new QStackedWidget(this);
  col->addWidget(pages_, 1);

  spinnerPage_ = new QWidget(pages_);
  {
    auto* l = new QVBoxLayout(spinnerPage_);
    l->addStretch(1);
    l->addWidget(new ProgressRing(spinnerPage_, 28), 0, Qt::AlignCenter);
    l->addStretch(1);
  }
  errorPage_ = new QWidget(pages_);
  {
    auto* l = new QVBoxLayout(errorPage_);
    errorText_ = plainLabel(QString(), errorPage_);
    errorText_->setAlignment(Qt::AlignCenter);
    auto* retry = new QPushButton(tr("Retry"), errorPage_);
    retry->setObjectName(QStringLiteral("tovrin-retry"));
    retry->setDefault(true);
    connect(retry, &QPushButton::clicked, this, &TovrinPanel::refresh);
    l->addStretch(1);
    l->addWidget(errorText_);
    l->addWidget(retry, 0, Qt::AlignCenter);
    l->addStretch(1);
  }
  emptyPage_ = new QWidget(pages_);
  {
    auto* l = new QVBoxLayout(emptyPage_);
    emptyIcon_ = new QLabel(emptyPage_);
    auto* icon = emptyIcon_;
    auto* heading = plainLabel(tr("No lessons yet"), emptyPage_);
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    auto* hint = plainLabel(tr("Chat with the Tovrin agent to plan a course or generate a topic, or select code files "
                               "and ask it to explain them."),
                            emptyPage_);
    hint->setAlignment(Qt::AlignCenter);
    emptyHint_ = hint;
    l->addStretch(1);
    l->addWidget(icon, 0, Qt::AlignCenter);
    l->addWidget(heading);
    l->addWidget(hint);
    l->addStretch(2);
  }
  model_ = new CourseListModel(this);
  list_ = new CourseListView(pages_);
  list_->setModel(model_);
  auto* delegate = new CourseRowDelegate(list_);
  list_->setItemDelegate(delegate);

  topicPage_ = new QWidget(pages_);
  topicBody_ = new QVBoxLayout(topicPage_);
  topicBody_->setContentsMargins(0, 0, 0, 0);
  back_ = new QPushButton(topicPage_);
  back_->setObjectName(QStringLiteral("tovrin-back"));
  back_->setFlat(true);
  back_->setMaximumWidth(kBackLabelMaxWidth + 40);
  connect(back_, &QPushButton::clicked, this, &TovrinPanel::closeTopic);
  auto* divider = new QFrame(topicPage_);
  divider->setFrameShape(QFrame::HLine);
  topicBody_->addWidget(back_, 0, Qt::AlignLeft);
  topicBody_->addWidget(divider);

  for (QWidget* page : {spinnerPage_, errorPage_, emptyPage_, static_cast<QWidget*>(list_), topicPage_})
    pages_->addWidget(page);
  setTabOrder(refresh_, list_);

  connect(refresh_, &QToolButton::clicked, this, &TovrinPanel::refresh);
  connect(lists_, &CubitBase::changed, this, &TovrinPanel::render);
  connect(generations_, &CubitBase::changed, this, &TovrinPanel::renderList);
  connect(list_, &CourseListView::rowActivated, this, [this](const QModelIndex& i) { actOn(i, RowAction::Keyboard); });
  connect(list_, &QTreeView::clicked, this, [this](const QModelIndex& i) { actOn(i, RowAction::Click); });
  connect(delegate, &CourseRowDelegate::trailingClicked, this,
          [this](const QModelIndex& i) { actOn(i, RowAction::Button); });
  connect(list_, &QTreeView::expanded, this, [this](const QModelIndex& i) {
    expanded_.insert(i.data(CourseListModel::KeyRole).toString());
    const QString courseId = i.data(CourseListModel::CourseIdRole).toString();
    if (static_cast<CourseRow::Kind>(i.data(CourseListModel::KindRole).toInt()) == CourseRow::Kind::Course)
      loadCourseDetail(courseId);
  });
  connect(list_, &QTreeView::collapsed, this,
          [this](const QModelIndex& i) { expanded_.remove(i.data(CourseListModel::KeyRole).toString()); });
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] {
    isDark_ = AppTheme::current().isDark;
    restyle();
    list_->viewport()->update();
  });
  restyle();

  poll_ = std::make_unique<TimerHandle>(clock_.every(kPollMs, this, [this] { _maybePoll(); }));
  render();
}

TovrinPanel::~TovrinPanel() = default;

void TovrinPanel::restyle() {
  school_->setPixmap(workspaceIcon(WorkspaceIcon::School, 20, AppTheme::primary(isDark_)).pixmap(20, 20));
  refresh_->setIcon(viewIcon(ViewIcon::Refresh, 18, AppTheme::muted(isDark_)));
  back_->setIcon(viewIcon(ViewIcon::ArrowBack, 18, AppTheme::primary(isDark_)));
  emptyIcon_->setPixmap(workspaceIcon(WorkspaceIcon::School, 56, AppTheme::iconMuted(isDark_)).pixmap(56, 56));
  QPalette muted = emptyHint_->palette();
  muted.setColor(QPalette::WindowText, AppTheme::muted(isDark_));
  emptyHint_->setPalette(muted);
}

std::optional<QString> TovrinPanel::openTopicId() const {
  return openTopic_ ? std::optional<QString>(openTopic_->topicId) : std::nullopt;
}

void TovrinPanel::setActive(bool active) {
  const bool becameActive = active && !active_;
  active_ = active;
  if (becameActive) refresh();
}

void TovrinPanel::refresh() { [[maybe_unused]] auto t = lists_->_fetch(); }

void TovrinPanel::_maybePoll() {
  if (!isVisible() || !active_) return;
  const auto* loaded = std::get_if<TovrinLoaded>(&lists_->state());
  if (!loaded) return;
  bool busy = !generations_->state().generating.isEmpty();
  for (const TovrinTopic& t : loaded->topics) busy = busy || course_outline::isGenerating(t);
  if (busy) refresh();
}

void TovrinPanel::render() {
  if (openTopic_) {
    pages_->setCurrentWidget(topicPage_);
    return;
  }
  const TovrinState& state = lists_->state();
  if (const auto* error = std::get_if<TovrinError>(&state)) {
    errorText_->setText(tr("Could not load learning content:\n") + error->message);
    pages_->setCurrentWidget(errorPage_);
  } else if (const auto* loaded = std::get_if<TovrinLoaded>(&state)) {
    if (loaded->courses.isEmpty() && loaded->topics.isEmpty()) {
      pages_->setCurrentWidget(emptyPage_);
    } else {
      renderList();
      pages_->setCurrentWidget(list_);
    }
  } else {
    pages_->setCurrentWidget(spinnerPage_);
  }
}

void TovrinPanel::renderList() {
  const auto* loaded = std::get_if<TovrinLoaded>(&lists_->state());
  if (!loaded) return;
  const QString current = list_->currentIndex().data(CourseListModel::KeyRole).toString();
  const int scroll = list_->verticalScrollBar()->value();
  const QSet<QString> expanded = expanded_;
  model_->setRows(buildCourseRows({.loaded = *loaded, .details = details_, .generations = generations_->state()}));
  for (const QString& key : expanded) {
    const QModelIndex index = model_->indexOfKey(key);
    if (index.isValid()) list_->expand(index);
  }
  expanded_ = expanded;
  QModelIndex place = current.isEmpty() ? QModelIndex() : model_->indexOfKey(current);
  // A fresh list starts on its first row that does something, not on a section label.
  for (int r = 0; !place.isValid() && r < model_->rowCount(); ++r) {
    const QModelIndex candidate = model_->index(r, 0);
    if (static_cast<CourseRow::Kind>(candidate.data(CourseListModel::KindRole).toInt()) != CourseRow::Kind::Section)
      place = candidate;
  }
  list_->setCurrentIndex(place);
  list_->verticalScrollBar()->setValue(scroll);
}

void TovrinPanel::actOn(const QModelIndex& index, RowAction how) {
  if (!index.isValid()) return;
  const auto kind = static_cast<CourseRow::Kind>(index.data(CourseListModel::KindRole).toInt());
  if (kind == CourseRow::Kind::Course) {
    if (how == RowAction::Button) return;
    list_->setExpanded(index, !list_->isExpanded(index));
    return;
  }
  const QString topicId = index.data(CourseListModel::OpenTopicRole).toString();
  if (!topicId.isEmpty()) {
    openTopic(topicId);
    return;
  }
  // A click on the row itself only opens; the "Generate" button and the keyboard generate.
  if (how == RowAction::Click || !index.data(CourseListModel::CanGenerateRole).toBool()) return;
  const auto* loaded = std::get_if<TovrinLoaded>(&lists_->state());
  if (!loaded) return;
  const QString courseId = index.data(CourseListModel::CourseIdRole).toString();
  for (const TovrinCourse& course : loaded->courses) {
    if (course.courseId != courseId) continue;
    QPointer<SnackBarHost> host = SnackBarHost::of(this);
    generations_->generate(course, index.data(CourseListModel::PlannedTitleRole).toString(),
                           [host](const QString& text, int durationMs) {
                             hvLog("TovrinPanel") << "message:" << text;
                             if (host) host->showMessage(text, durationMs);
                           });
    return;
  }
}

void TovrinPanel::openTopic(const QString& topicId) {
  const auto* loaded = std::get_if<TovrinLoaded>(&lists_->state());
  if (!loaded) return;
  for (const TovrinTopic& t : loaded->topics) {
    if (t.topicId != topicId) continue;
    openTopic_ = t;
    renderTopic();
    pages_->setCurrentWidget(topicPage_);
    back_->setFocus(Qt::OtherFocusReason);
    return;
  }
}

void TovrinPanel::renderTopic() {
  if (!openTopic_) return;
  QString label = tr("Lessons");
  if (const auto* loaded = std::get_if<TovrinLoaded>(&lists_->state());
      loaded && openTopic_->courseId && !openTopic_->courseId->isEmpty()) {
    for (const TovrinCourse& c : loaded->courses) {
      if (c.courseId == *openTopic_->courseId) {
        label = c.title;
        break;
      }
    }
  }
  back_->setText(QFontMetrics(back_->font()).elidedText(label, Qt::ElideRight, kBackLabelMaxWidth));
  back_->setToolTip(label);
  back_->setAccessibleName(tr("Back to %1").arg(label));
  if (viewer_ && viewer_->objectName() == QStringLiteral("topic-") + openTopic_->topicId) return;
  if (viewer_) {
    topicBody_->removeWidget(viewer_);
    viewer_->deleteLater();
  }
  viewer_ = new TopicContentViewer(openTopic_->topicId, openTopic_->title, isDark_, viewerServices_, topicPage_);
  topicBody_->addWidget(viewer_, 1);
}

void TovrinPanel::closeTopic() {
  if (!openTopic_) return;
  openTopic_.reset();
  if (viewer_) {
    topicBody_->removeWidget(viewer_);
    viewer_->deleteLater();
    viewer_ = nullptr;
  }
  render();
  list_->setFocus(Qt::OtherFocusReason);
}

void TovrinPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && openTopic_) {
    closeTopic();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TovrinPanel::loadCourseDetail(const QString& courseId) {
  if (details_.contains(courseId) || detailsLoading_.contains(courseId)) return;
  detailsLoading_.insert(courseId);
  QCoro::connect(courseDetail(courseId), this, [this, courseId](std::optional<TovrinCourse> course) {
    detailsLoading_.remove(courseId);
    if (!course) return;  // the card keeps its spinner; the next expansion tries again
    details_.insert(courseId, *course);
    renderList();
  });
}

}  // namespace hv
