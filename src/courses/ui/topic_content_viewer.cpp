#include "courses/ui/topic_content_viewer.h"

#include "answer/answer_links.h"
#include "answer/llm_response_widget.h"
#include "chat/ui/composer_drag.h"
#include "core/log.h"
#include "courses/lesson_facets.h"
#include "courses/lesson_view.h"
#include "courses/tovrin_api.h"
#include "courses/ui/course_icons.h"
#include "courses/ui/lesson_widgets.h"
#include "courses/ui/toolbox_view.h"
#include "files/workspace_file_opener.h"
#include "platform/clock.h"
#include "projects/safe_file_write.h"
#include "shared/ui/in_window_dialog.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/resize_divider.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/switch_button.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QDialog>
#include <QDrag>
#include <QFileDialog>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace hv {

using namespace lesson_facets;

namespace {

constexpr int kTopicMessageMs = 4000;
constexpr int kShortMessageMs = 2000;
constexpr int kExportMessageMs = 3000;
constexpr int kDescriptionMaxHeight = 150;

QFrame* line(QFrame::Shape shape, QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFrameShape(shape);
  f->setFrameShadow(QFrame::Plain);
  setLessonTextColor(f, AppTheme::border(AppTheme::isDark(parent)));
  return f;
}

/// A scrolling column with the facet insets.
std::pair<QScrollArea*, QVBoxLayout*> scrollingColumn(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* inner = new QWidget(scroll);
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(0);
  scroll->setWidget(inner);
  return {scroll, col};
}

/// A container colour of `tone`: a light tint of it over the card colour.
QColor containerOf(const QColor& tone, bool dark) {
  const QColor base = AppTheme::cardBg(dark);
  const double a = dark ? 0.28 : 0.16;
  return QColor::fromRgbF(float(base.redF() * (1 - a) + tone.redF() * a),
                          float(base.greenF() * (1 - a) + tone.greenF() * a),
                          float(base.blueF() * (1 - a) + tone.blueF() * a));
}

std::optional<AnswerGlossary> glossaryOf(const TovrinTopic& topic, const QString& level) {
  const QMap<QString, QString> terms = _glossaryFor(topic.facets, level);
  std::vector<std::pair<QString, QString>> entries;
  for (auto it = terms.cbegin(); it != terms.cend(); ++it) entries.emplace_back(it.key(), it.value());
  return AnswerGlossary::build(entries);
}

struct TopicFetch {
  std::optional<TovrinTopic> topic;
  QString error;
};

QCoro::Task<TopicFetch> fetchTopic(QString topicId) {
  try {
    TovrinTopic topic = co_await TovrinApi::getTopic(topicId);
    co_return TopicFetch{std::move(topic), {}};
  } catch (const std::exception& e) {
    hvLog("TopicContentViewer") << "topic fetch failed:" << e.what();
    co_return TopicFetch{std::nullopt, QString::fromUtf8(e.what())};
  }
}

struct RepairOutcome {
  enum Kind { Repaired, Blank, Failed, Gone } kind = Failed;
  std::optional<TovrinTopic> topic;
  QString error;
};

QCoro::Task<RepairOutcome> repairAndFetch(QPointer<QObject> guard, QString topicId, QString level,
                                          std::optional<QString> error) {
  try {
    const QString source = co_await TovrinApi::repairDiagram(topicId, level, error);
    if (!guard) co_return RepairOutcome{RepairOutcome::Gone, std::nullopt, {}};
    if (source.trimmed().isEmpty()) co_return RepairOutcome{RepairOutcome::Blank, std::nullopt, {}};
    TovrinTopic topic = co_await TovrinApi::getTopic(topicId);
    co_return RepairOutcome{RepairOutcome::Repaired, std::move(topic), {}};
  } catch (const std::exception& e) {
    hvLog("TopicContentViewer") << "diagram repair failed:" << e.what();
    co_return RepairOutcome{RepairOutcome::Failed, std::nullopt, QString::fromUtf8(e.what())};
  }
}

QCoro::Task<std::optional<QString>> nativeSavePath(QWidget* parent, QString title, QString suggestedName) {
  // Not deleted on close: the wait for "finished" is a queued call to the dialog.
  QPointer<QFileDialog> dialog = new QFileDialog(parent, title);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilter(QStringLiteral("Markdown (*.md)"));
  dialog->selectFile(suggestedName);
  dialog->open();
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return std::nullopt;
  dialog->deleteLater();
  const QStringList files = dialog->selectedFiles();
  if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty()) co_return std::nullopt;
  co_return files.first();
}

}  // namespace

/// A flat button whose content is laid out by child labels (they let the pointer through).
class _LessonButton : public QPushButton {
 public:
  explicit _LessonButton(QWidget* parent) : QPushButton(parent) { setFlat(true); }
  void seal() {
    for (QLabel* l : findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* w : findChildren<ProgressRing*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
  QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint(); }

 protected:
  /// Only a hover tint and the focus ring: the labels inside draw the content.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDark(this);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (underMouse() || isDown()) {
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(AppTheme::onBg(dark), isDown() ? 0.10 : 0.05));
      p.drawRoundedRect(r, 8, 8);
    }
    if (hasFocus()) {
      p.setPen(QPen(AppTheme::primary(dark), 2));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(r, 8, 8);
    }
  }
  void enterEvent(QEnterEvent* e) override {
    QPushButton::enterEvent(e);
    update();
  }
  void leaveEvent(QEvent* e) override {
    QPushButton::leaveEvent(e);
    update();
  }
};

/// One segment of the level selector: outlined, the chosen one filled with the primary
/// tint and its text in the primary colour; no check mark.
class _LevelSegment : public QPushButton {
 public:
  enum class Edge { First, Middle, Last };
  _LevelSegment(const QString& text, Edge edge, QWidget* parent) : QPushButton(text, parent), edge_(edge) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
  }
  QSize sizeHint() const override {
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    return {QFontMetrics(f).horizontalAdvance(text()) + 28, 30};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDark(this);
    const QColor primary = AppTheme::primary(dark);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    const qreal radius = r.height() / 2;
    // Rounded only at the selector's two ends.
    const QRectF grown = edge_ == Edge::First  ? r.adjusted(0, 0, radius, 0)
                         : edge_ == Edge::Last ? r.adjusted(-radius, 0, 0, 0)
                                               : r.adjusted(-radius, 0, radius, 0);
    path.addRoundedRect(grown, radius, radius);
    p.setClipRect(rect());
    p.setPen(QPen(AppTheme::border(dark), 1));
    p.setBrush(isChecked() ? withOpacity(primary, 0.16)
                           : (underMouse() ? withOpacity(AppTheme::onBg(dark), 0.05) : QColor(Qt::transparent)));
    p.drawPath(path);
    if (edge_ != Edge::Last) p.drawLine(r.topRight(), r.bottomRight());
    if (hasFocus()) {
      p.setPen(QPen(primary, 2));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 6, 6);
    }
    QFont f = font();
    f.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    p.setPen(isChecked() ? primary : AppTheme::onBg(dark));
    p.drawText(rect(), Qt::AlignCenter, text());
  }
  void enterEvent(QEnterEvent* e) override {
    QPushButton::enterEvent(e);
    update();
  }
  void leaveEvent(QEvent* e) override {
    QPushButton::leaveEvent(e);
    update();
  }

 private:
  Edge edge_;
};

// ---------------------------------------------------------------------------------------
// Rail rows

/// One facet of the rail: generated (tap to show; with chat content it has an "Add to
/// Tovrin chat" button and can be dragged onto the chat input) or still pending.
class _FacetRow : public QWidget {
 public:
  _FacetRow(const QString& key, bool pending, std::optional<AttachmentDraft> draft, const QString& level,
            QWidget* parent)
      : QWidget(parent), key_(key), pending_(pending), draft_(std::move(draft)), level_(level) {
    setObjectName(QStringLiteral("facet-") + key);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(0);
    button_ = new RowButton(this);
    button_->setObjectName(QStringLiteral("facet-button"));
    button_->setAccessibleName(_facetLabel(key) + (pending ? tr(" (still being written)") : QString()));
    auto* inner = new QHBoxLayout(button_);
    inner->setContentsMargins(10, 6, 6, 6);
    inner->setSpacing(8);
    if (pending) {
      ring_ = new ProgressRing(button_, 18);
      inner->addWidget(ring_);
    } else {
      icon_ = new QLabel(button_);
      icon_->setFixedSize(18, 18);
      inner->addWidget(icon_);
    }
    label_ = new QLabel(_facetLabel(key), button_);
    label_->setTextFormat(Qt::PlainText);
    inner->addWidget(label_, 1);
    if (pending) {
      hourglass_ = new QLabel(button_);
      inner->addWidget(hourglass_);
    }
    button_->seal();
    row->addWidget(button_, 1);
    if (draft_) {
      add_ = new QToolButton(this);
      add_->setObjectName(QStringLiteral("facet-add"));
      add_->setAutoRaise(true);
      add_->setToolTip(tr("Add to Tovrin chat"));
      add_->setAccessibleName(tr("Add %1 to Tovrin chat").arg(_facetLabel(key)));
      add_->setIconSize(QSize(16, 16));
      row->addWidget(add_);
    }
  }

  QPushButton* button() const { return button_; }
  QToolButton* addButton() const { return add_; }
  const QString& key() const { return key_; }
  bool pending() const { return pending_; }
  const std::optional<AttachmentDraft>& draft() const { return draft_; }

  void setShown(bool shown) {
    shown_ = shown;
    const bool dark = AppTheme::isDark(this);
    const QColor primary = AppTheme::primary(dark);
    const QColor muted = AppTheme::muted(dark);
    QFont f = label_->font();
    f.setPointSizeF(10);  // 13 px
    f.setWeight(shown && !pending_ ? QFont::DemiBold : QFont::Normal);
    label_->setFont(f);
    setLessonTextColor(label_, pending_ ? muted : (shown ? primary : AppTheme::onBg(dark)));
    if (icon_) icon_->setPixmap(facetIconPixmap(_facetIcon(key_), 18, shown ? primary : muted));
    if (ring_) ring_->setColor(muted);
    if (hourglass_) hourglass_->setPixmap(lessonIconPixmap(LessonIcon::Hourglass, 12, muted));
    if (add_) add_->setIcon(lessonIcon(LessonIcon::AddChat, 16, muted));
    button_->setAccessibleDescription(shown ? tr("Shown") : QString());
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!shown_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(AppTheme::primary(AppTheme::isDark(this)), pending_ ? 0.06 : 0.12));
    p.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 8, 8);
  }

 private:
  class RowButton : public _LessonButton {
   public:
    explicit RowButton(_FacetRow* row) : _LessonButton(row), row_(row) {}

   protected:
    void mousePressEvent(QMouseEvent* e) override {
      if (e->button() == Qt::LeftButton) pressAt_ = e->position().toPoint();
      _LessonButton::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
      if (pressAt_ && row_->draft_ && (e->buttons() & Qt::LeftButton) &&
          (e->position().toPoint() - *pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        pressAt_.reset();
        setDown(false);
        row_->startDrag();
        return;
      }
      _LessonButton::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
      pressAt_.reset();
      _LessonButton::mouseReleaseEvent(e);
    }

   private:
    _FacetRow* row_;
    std::optional<QPoint> pressAt_;
  };

  /// The chip that follows the pointer: the facet's icon and "<Label> (<level>)".
  QPixmap chip() const {
    const bool dark = AppTheme::isDark(this);
    const QString text = _facetLabel(key_) + QStringLiteral(" (") + level_ + QLatin1Char(')');
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    const qreal dpr = devicePixelRatioF();
    const QSize size(fm.horizontalAdvance(text) + 18 + 8 + 28, 36);
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));  // the light shadow
    p.drawRoundedRect(QRectF(2, 3, size.width() - 3, size.height() - 4), 10, 10);
    const QColor container = containerOf(AppTheme::primary(dark), dark);
    p.setBrush(container);
    p.drawRoundedRect(QRectF(0, 0, size.width() - 3, size.height() - 4), 10, 10);
    p.drawPixmap(12, 7, facetIconPixmap(_facetIcon(key_), 18, AppTheme::primary(dark), dpr));
    p.setFont(f);
    p.setPen(AppTheme::onBg(dark));
    p.drawText(QRect(12 + 18 + 8, 0, size.width(), size.height() - 4), Qt::AlignVCenter | Qt::AlignLeft, text);
    return pm;
  }

  void startDrag() {
    if (!draft_) return;
    auto* data = new QMimeData;
    setAttachmentDraftPayload(*data, *draft_);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(chip());
    drag->setHotSpot(QPoint(16, 16));
    auto* dim = new QGraphicsOpacityEffect(this);
    dim->setOpacity(0.4);
    setGraphicsEffect(dim);
    QPointer<_FacetRow> self(this);
    drag->exec(Qt::CopyAction);
    if (self) setGraphicsEffect(nullptr);
  }

  QString key_;
  bool pending_;
  std::optional<AttachmentDraft> draft_;
  QString level_;
  bool shown_ = false;
  RowButton* button_;
  QLabel* icon_ = nullptr;
  ProgressRing* ring_ = nullptr;
  QLabel* label_;
  QLabel* hourglass_ = nullptr;
  QToolButton* add_ = nullptr;
};

// ---------------------------------------------------------------------------------------
// Diagram pane

/// A mermaid diagram in a box of fixed height (or filling its place), with the fix banner
/// over its top while the diagram of the viewer's level failed to draw.
class _DiagramPane : public QWidget {
 public:
  _DiagramPane(MermaidRenderer::Options options, std::optional<int> height, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("diagram-pane"));
    if (height) setFixedHeight(*height);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    options.expand = true;
    renderer_ = new MermaidRenderer(std::move(options), this);
    l->addWidget(renderer_);
    banner_ = new QFrame(this);
    banner_->setObjectName(QStringLiteral("diagram-banner"));
    banner_->setAutoFillBackground(false);
    auto* b = new QHBoxLayout(banner_);
    b->setContentsMargins(10, 6, 8, 6);
    b->setSpacing(8);
    bannerIcon_ = new QLabel(banner_);
    b->addWidget(bannerIcon_);
    bannerText_ = lessonLabel(tr("This diagram didn’t render"), banner_);
    bannerText_->setWordWrap(false);
    b->addWidget(bannerText_);
    spinner_ = new ProgressRing(banner_, 14);
    b->addWidget(spinner_);
    fix_ = new QPushButton(tr("Fix diagram"), banner_);
    fix_->setObjectName(QStringLiteral("fix-diagram"));
    b->addWidget(fix_);
    banner_->installEventFilter(this);
    banner_->hide();
  }

  MermaidRenderer* renderer() const { return renderer_; }
  QFrame* banner() const { return banner_; }
  QPushButton* fixButton() const { return fix_; }

  void setBanner(bool failed, bool repairing) {
    const bool dark = AppTheme::isDark(this);
    banner_->setVisible(failed);
    spinner_->setVisible(repairing);
    fix_->setVisible(!repairing);
    bannerIcon_->setPixmap(lessonIconPixmap(LessonIcon::BrokenImage, 16, AppTheme::danger(dark)));
    fix_->setIcon(lessonIcon(LessonIcon::MagicWand, 16, AppTheme::primary(dark)));
    setLessonTextColor(bannerText_, AppTheme::onBg(dark));
    banner_->adjustSize();
    placeBanner();
    banner_->raise();
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    placeBanner();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == banner_ && event->type() == QEvent::Paint) {
      QPainter p(banner_);
      p.setRenderHint(QPainter::Antialiasing);
      const bool dark = AppTheme::isDark(this);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, 30));
      p.drawRoundedRect(QRectF(banner_->rect()).adjusted(1, 2, -1, 0), 8, 8);
      p.setBrush(withOpacity(containerOf(AppTheme::danger(dark), dark), 0.95));
      p.drawRoundedRect(QRectF(banner_->rect()).adjusted(0, 0, -1, -2), 8, 8);
      return false;
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  void placeBanner() {
    const QSize hint = banner_->sizeHint();
    banner_->setGeometry(8, 8, std::min(hint.width(), std::max(0, width() - 16)), hint.height());
  }

  MermaidRenderer* renderer_;
  QFrame* banner_;
  QLabel* bannerIcon_;
  QLabel* bannerText_;
  ProgressRing* spinner_;
  QPushButton* fix_;
};

// ---------------------------------------------------------------------------------------
// The viewer

TopicContentViewer::TopicContentViewer(QString topicId, QString title, bool isDark, TopicViewerServices services,
                                       QWidget* parent)
    : QWidget(parent),
      topicId_(std::move(topicId)),
      title_(std::move(title)),
      isDark_(isDark),
      services_(std::move(services)),
      clock_(services_.clock ? *services_.clock : Clock::system()) {
  setObjectName(QStringLiteral("topic-") + topicId_);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  col->addWidget(pages_);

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
    errorText_ = lessonLabel(QString(), errorPage_);
    errorText_->setAlignment(Qt::AlignCenter);
    auto* retry = new QPushButton(tr("Retry"), errorPage_);
    retry->setObjectName(QStringLiteral("topic-retry"));
    connect(retry, &QPushButton::clicked, this, &TopicContentViewer::_load);
    l->addStretch(1);
    l->addWidget(errorText_);
    l->addWidget(retry, 0, Qt::AlignCenter);
    l->addStretch(1);
  }
  emptyPage_ = new QWidget(pages_);
  {
    auto* l = new QVBoxLayout(emptyPage_);
    emptyText_ = lessonLabel(QString(), emptyPage_);
    emptyText_->setAlignment(Qt::AlignCenter);
    l->addStretch(1);
    l->addWidget(emptyText_);
    l->addStretch(1);
  }
  lessonPage_ = new QWidget(pages_);
  {
    auto* l = new QVBoxLayout(lessonPage_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    titleLabel_ = lessonLabel(title_, lessonPage_);
    titleLabel_->setObjectName(QStringLiteral("topic-title"));
    QFont f = titleLabel_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    titleLabel_->setFont(f);
    titleLabel_->setContentsMargins(12, 8, 12, 8);
    l->addWidget(titleLabel_);
    l->addWidget(line(QFrame::HLine, lessonPage_));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    rail_ = new QWidget(lessonPage_);
    rail_->setObjectName(QStringLiteral("facet-rail"));
    rail_->setFixedWidth(kRailWidth);
    railLayout_ = new QVBoxLayout(rail_);
    railLayout_->setContentsMargins(0, 8, 0, 8);
    railLayout_->setSpacing(2);
    railLayout_->addStretch(1);
    auto* railScroll = new QScrollArea(lessonPage_);
    railScroll->setWidget(rail_);
    railScroll->setWidgetResizable(true);
    railScroll->setFrameShape(QFrame::NoFrame);
    railScroll->setFixedWidth(kRailWidth);
    railScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    railScroll->setAccessibleName(tr("Lesson parts"));
    row->addWidget(railScroll);
    row->addWidget(line(QFrame::VLine, lessonPage_));
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 6, 8, 6);
    toolbar->setSpacing(0);
    levels_ = new QButtonGroup(this);
    levels_->setExclusive(true);
    for (const QString& level : levels()) {
      const auto edge = level == levels().first()  ? _LevelSegment::Edge::First
                        : level == levels().last() ? _LevelSegment::Edge::Last
                                                   : _LevelSegment::Edge::Middle;
      auto* segment = new _LevelSegment(level, edge, lessonPage_);
      segment->setObjectName(QStringLiteral("level-") + level);
      segment->setAccessibleName(tr("%1 level").arg(level));
      levels_->addButton(segment);
      toolbar->addWidget(segment);
      connect(segment, &QPushButton::clicked, this, [this, level] { setLevel(level); });
    }
    toolbar->addStretch(1);
    download_ = new QToolButton(lessonPage_);
    download_->setObjectName(QStringLiteral("topic-download"));
    download_->setToolTip(tr("Download / export"));
    download_->setAccessibleName(tr("Download / export"));
    download_->setAutoRaise(true);
    connect(download_, &QToolButton::clicked, this, [this] { _showDownloadSheet(); });
    toolbar->addWidget(download_);
    toolbar->addSpacing(4);
    ask_ = new QPushButton(tr("Ask Tovrin"), lessonPage_);
    ask_->setObjectName(QStringLiteral("topic-ask"));
    ask_->setFlat(true);
    connect(ask_, &QPushButton::clicked, this, &TopicContentViewer::_askTovrin);
    toolbar->addWidget(ask_);
    right->addLayout(toolbar);
    right->addWidget(line(QFrame::HLine, lessonPage_));
    facetArea_ = new QWidget(lessonPage_);
    facetHost_ = new QVBoxLayout(facetArea_);
    facetHost_->setContentsMargins(0, 0, 0, 0);
    right->addWidget(facetArea_, 1);
    row->addLayout(right, 1);
    l->addLayout(row, 1);
  }
  for (QWidget* page : {spinnerPage_, errorPage_, emptyPage_, lessonPage_}) pages_->addWidget(page);

  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] {
    isDark_ = AppTheme::current().isDark;
    facetSignature_.clear();
    railSignature_.clear();
    restyle();
    render();
  });
  restyle();
  _load();
}

TopicContentViewer::~TopicContentViewer() = default;

QWidget* TopicContentViewer::diagramPane() const { return diagramPane_.data(); }

bool TopicContentViewer::polling() const { return poll_ && poll_->isActive(); }

QString TopicContentViewer::shownFacet() const {
  return topic_ ? lesson_view::shownFacet(*topic_, selectedFacet_) : QString();
}

QStringList TopicContentViewer::railKeys() const { return topic_ ? lesson_view::railFacets(*topic_) : QStringList(); }

void TopicContentViewer::restyle() {
  download_->setIcon(lessonIcon(LessonIcon::Download, 18, AppTheme::muted(isDark_)));
  ask_->setIcon(lessonIcon(LessonIcon::Chat, 18, AppTheme::primary(isDark_)));
  setLessonTextColor(ask_, AppTheme::primary(isDark_));
  setLessonTextColor(emptyText_, AppTheme::muted(isDark_));
}

void TopicContentViewer::message(const QString& text, int durationMs) {
  hvLog("TopicContentViewer") << "message:" << text;
  SnackBarHost* host = snack_ ? snack_.data() : SnackBarHost::of(this);
  if (host) host->showMessage(text, durationMs);
}

// ---- loading and polling ----

void TopicContentViewer::_load() {
  loading_ = true;
  error_.reset();
  render();
  QPointer<TopicContentViewer> self(this);
  QCoro::connect(fetchTopic(topicId_), this, [this, self](TopicFetch fetched) {
    if (!self) return;
    if (fetched.topic) {
      topic_ = std::move(fetched.topic);
      selectedFacet_ = lesson_view::selectionAfterLoad(*topic_, selectedFacet_);
    } else {
      error_ = fetched.error;
    }
    loading_ = false;
    render();
    _ensurePoll();
  });
}

void TopicContentViewer::_ensurePoll() {
  if (!topic_ || !lesson_view::stillGenerating(*topic_)) {
    poll_.reset();
    return;
  }
  if (!poll_ || !poll_->isActive())
    poll_ = std::make_unique<TimerHandle>(clock_.every(kPollMs, this, [this] { _refreshSilent(); }));
}

void TopicContentViewer::_refreshSilent() {
  QPointer<TopicContentViewer> self(this);
  QCoro::connect(fetchTopic(topicId_), this, [this, self](TopicFetch fetched) {
    if (!self || !fetched.topic) return;  // a failed tick waits for the next one
    topic_ = std::move(fetched.topic);
    render();
    _ensurePoll();
  });
}

// ---- rendering ----

void TopicContentViewer::render() {
  if (loading_) {
    pages_->setCurrentWidget(spinnerPage_);
    return;
  }
  if (error_) {
    errorText_->setText(tr("Could not load topic:\n") + *error_);
    pages_->setCurrentWidget(errorPage_);
    return;
  }
  if (!topic_) return;
  if (topic_->facets.isEmpty()) {
    emptyText_->setText(lesson_view::stillGenerating(*topic_)
                            ? tr("This topic is still generating — check back shortly.")
                            : tr("No content was generated for this topic yet."));
    pages_->setCurrentWidget(emptyPage_);
    return;
  }
  titleLabel_->setText(topic_->title.isEmpty() ? title_ : topic_->title);
  for (QAbstractButton* b : levels_->buttons()) b->setChecked(b->text() == level_);
  const bool hadFocus = pages_->currentWidget() == lessonPage_;
  pages_->setCurrentWidget(lessonPage_);
  renderRail();
  renderFacet();
  if (!hadFocus && isVisible() && !focusWidget()) {
    if (_FacetRow* row = rows_.value(shownFacet())) row->button()->setFocus(Qt::OtherFocusReason);
  }
}

void TopicContentViewer::renderRail() {
  const QStringList rail = lesson_view::railFacets(*topic_);
  const QStringList generated = lesson_view::generatedFacets(*topic_);
  QString signature = level_;
  for (const QString& key : rail) {
    const bool pending = !generated.contains(key);
    const auto draft = pending ? std::nullopt : _facetAttachment(key);
    signature += QLatin1Char('\n') + key + (pending ? QStringLiteral(":p") : QString()) +
                 (draft ? QStringLiteral(":a") + QString::number(qHash(draft->content)) : QString());
  }
  if (signature != railSignature_) {
    railSignature_ = signature;
    QWidget* focused = QApplication::focusWidget();
    QString focusedKey;
    bool focusedAdd = false;
    for (_FacetRow* row : std::as_const(rows_)) {
      if (focused && (focused == row->button() || focused == row->addButton())) {
        focusedKey = row->key();
        focusedAdd = focused == row->addButton();
      }
    }
    for (_FacetRow* row : std::as_const(rows_)) {
      railLayout_->removeWidget(row);
      row->setObjectName(QString());  // gone for lookups, though deleted later
      row->hide();
      row->deleteLater();
    }
    rows_.clear();
    QWidget* previous = nullptr;
    int at = 0;
    for (const QString& key : rail) {
      const bool pending = !generated.contains(key);
      auto* row = new _FacetRow(key, pending, pending ? std::nullopt : _facetAttachment(key), level_, rail_);
      railLayout_->insertWidget(at++, row);
      row->show();
      rows_.insert(key, row);
      connect(row->button(), &QPushButton::clicked, this, [this, key] { selectFacet(key); });
      if (QToolButton* add = row->addButton())
        connect(add, &QToolButton::clicked, this, [this, key] { _addFacetToChat(key); });
      if (previous) setTabOrder(previous, row->button());
      previous = row->addButton() ? static_cast<QWidget*>(row->addButton()) : row->button();
      if (previous != row->button()) setTabOrder(row->button(), previous);
    }
    if (previous && !levels_->buttons().isEmpty()) setTabOrder(previous, levels_->buttons().first());
    if (_FacetRow* row = rows_.value(focusedKey)) {
      QWidget* target = focusedAdd && row->addButton() ? static_cast<QWidget*>(row->addButton()) : row->button();
      target->setFocus(Qt::OtherFocusReason);
    }
  }
  const QString shown = shownFacet();
  for (_FacetRow* row : std::as_const(rows_)) row->setShown(row->key() == shown);
}

void TopicContentViewer::renderFacet() {
  const QString key = shownFacet();
  const bool pending = !lesson_view::generatedFacets(*topic_).contains(key);
  const bool wide = facetArea_->width() >= kSideDiagramMinWidth;
  const QString text = valueOf(topic_->facets, key).value_or(QString());
  QString signature =
      key + QLatin1Char('\n') + level_ + (pending ? QStringLiteral("\np") : QString()) + QString::number(qHash(text));
  if (key == QLatin1String("content")) {
    signature += (wide ? QStringLiteral("\nwide") : QStringLiteral("\nnarrow")) +
                 QString::number(qHash(valueOf(topic_->facets, QStringLiteral("diagrams")).value_or(QString())));
  }
  if (key == QLatin1String("toolbox")) {
    for (const auto& [k, v] : topic_->toolExamples) signature += k + QString::number(qHash(v));
  }
  if (key == QLatin1String("content") || key == QLatin1String("analogies") || key == QLatin1String("toolbox")) {
    for (const auto& s : topic_->sources)
      signature += s.value(QStringLiteral("url")) + s.value(QStringLiteral("title"));
  }
  if (key != QLatin1String("code") && key != QLatin1String("glossary"))
    signature += QString::number(qHash(valueOf(topic_->facets, QStringLiteral("glossary")).value_or(QString())));
  if (signature == facetSignature_ && facetView_) {
    renderBanner();
    return;
  }
  facetSignature_ = signature;
  const bool hadFocus = facetView_ && facetView_->isAncestorOf(QApplication::focusWidget());
  if (facetView_) {
    facetHost_->removeWidget(facetView_);
    facetView_->hide();
    facetView_->deleteLater();
    facetView_ = nullptr;
  }
  diagramPane_ = nullptr;
  if (pending) {
    auto* view = new QWidget(facetArea_);
    view->setObjectName(QStringLiteral("facet-loading"));
    auto* l = new QVBoxLayout(view);
    l->addStretch(1);
    l->addWidget(new ProgressRing(view, 28), 0, Qt::AlignCenter);
    auto* heading = lessonLabel(tr("Generating \"%1\"…").arg(_facetLabel(key)), view);
    heading->setObjectName(QStringLiteral("facet-loading-title"));
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    f.setWeight(QFont::DemiBold);
    heading->setFont(f);
    setLessonTextColor(heading, AppTheme::muted(isDark_));
    auto* hint = lessonLabel(tr("This part is still being written — it will appear here automatically."), view);
    hint->setAlignment(Qt::AlignCenter);
    QFont small = hint->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    hint->setFont(small);
    setLessonTextColor(hint, AppTheme::muted(isDark_));
    l->addWidget(heading);
    l->addWidget(hint);
    l->addStretch(2);
    facetView_ = view;
  } else {
    facetView_ = _facetView(key);
    for (QScrollArea* scroll : facetView_->findChildren<QScrollArea*>()) {
      if (scroll->accessibleName().isEmpty()) scroll->setAccessibleName(_facetLabel(key));
    }
    if (auto* scroll = qobject_cast<QScrollArea*>(facetView_)) scroll->setAccessibleName(_facetLabel(key));
  }
  facetHost_->addWidget(facetView_);
  facetView_->show();
  renderBanner();
  if (hadFocus && rows_.value(key)) rows_.value(key)->button()->setFocus(Qt::OtherFocusReason);
}

void TopicContentViewer::renderBanner() {
  if (!diagramPane_) return;
  diagramPane_->setBanner(diagramErrors_.contains(level_), repairing_.contains(level_));
}

QWidget* TopicContentViewer::_missing(QWidget* parent) const {
  auto* label = lessonLabel(tr("No \"%1\" content for this facet.").arg(level_), parent);
  label->setObjectName(QStringLiteral("facet-missing"));
  setLessonTextColor(label, AppTheme::muted(isDark_));
  return label;
}

_DiagramPane* TopicContentViewer::_diagramPane(const QString& source, int height, QWidget* parent) {
  MermaidRenderer::Options options;
  options.code = source;
  options.isDark = isDark_;
  options.height = height;
  options.background = AppTheme::surface(isDark_);
  options.source = services_.mermaidSource;
  QPointer<TopicContentViewer> self(this);
  options.onError = [self](const QString& error) {
    if (self) self->diagramFailed(self->level_, error);
  };
  options.onRendered = [self] {
    if (self) self->diagramRendered(self->level_);
  };
  auto* pane = new _DiagramPane(std::move(options), height > 0 ? std::optional<int>(height) : std::nullopt, parent);
  connect(pane->fixButton(), &QPushButton::clicked, this, &TopicContentViewer::_repairDiagram);
  diagramPane_ = pane;
  return pane;
}

QWidget* TopicContentViewer::_facetView(const QString& key) {
  const QString text = valueOf(topic_->facets, key).value_or(QString());
  const auto field = [&](const QString& facetText, const char* name) {
    return _levelField(facetText, level_, QString::fromLatin1(name)).value_or(QString());
  };
  if (key == QLatin1String("diagrams")) {
    const QString source = field(text, "mermaid_diagram");
    const QString description = field(text, "description");
    auto* view = new QWidget(facetArea_);
    auto* col = new QVBoxLayout(view);
    col->setContentsMargins(16, 12, 16, 12);
    if (source.trimmed().isEmpty()) {
      col->addWidget(_missing(view));
      col->addStretch(1);
      return view;
    }
    col->addWidget(_diagramPane(source, 0, view), 1);
    if (!description.trimmed().isEmpty()) {
      auto* scroll = new QScrollArea(view);
      scroll->setWidgetResizable(true);
      scroll->setFrameShape(QFrame::NoFrame);
      scroll->setMaximumHeight(kDescriptionMaxHeight);
      scroll->setObjectName(QStringLiteral("diagram-description"));
      scroll->setAccessibleName(tr("Diagram description"));
      auto* md = new LLMResponseWidget(description, std::nullopt, scroll);
      scroll->setWidget(md);
      col->addWidget(scroll);
    }
    return view;
  }
  if (key == QLatin1String("content")) {
    auto [scroll, col] = scrollingColumn(facetArea_);
    const QString body = field(text, "content");
    if (body.trimmed().isEmpty()) {
      col->addWidget(_missing(scroll->widget()));
    } else {
      auto* md = new LLMResponseWidget(body, glossaryOf(*topic_, level_), scroll->widget());
      md->setObjectName(QStringLiteral("facet-markdown"));
      col->addWidget(md);
      col->addWidget(_sourcesSection(key, scroll->widget()));
    }
    col->addStretch(1);
    const auto diagrams = valueOf(topic_->facets, QStringLiteral("diagrams"));
    const QString side = diagrams ? field(*diagrams, "mermaid_diagram") : QString();
    if (side.trimmed().isEmpty() || facetArea_->width() < kSideDiagramMinWidth) return scroll;
    auto* right = new QWidget(facetArea_);
    auto* rc = new QVBoxLayout(right);
    rc->setContentsMargins(8, 0, 12, 0);
    rc->addStretch(1);
    rc->addWidget(_diagramPane(side, 0, right), 18);  // 90 % of the height
    rc->addStretch(1);
    auto* split = new ResizableSplit(
        ResizableSplitConfig{.left = scroll, .right = right, .initialRatio = 0.6, .minRatio = 0.3, .maxRatio = 0.8},
        facetArea_);
    split->setObjectName(QStringLiteral("lesson-split"));
    return split;
  }
  auto [scroll, col] = scrollingColumn(facetArea_);
  col->addWidget(_facetBody(key, scroll->widget()));
  col->addStretch(1);
  return scroll;
}

QWidget* TopicContentViewer::_facetBody(const QString& key, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  const QString text = valueOf(topic_->facets, key).value_or(QString());
  if (key == QLatin1String("code")) {
    const QString code = _levelField(text, level_, QStringLiteral("code_output")).value_or(QString());
    if (code.trimmed().isEmpty()) {
      col->addWidget(_missing(box));
    } else {
      auto* md = new LLMResponseWidget(code, std::nullopt, box);
      md->setObjectName(QStringLiteral("facet-markdown"));
      col->addWidget(md);
    }
    return box;
  }
  const QString content = _levelField(text, level_, QStringLiteral("content")).value_or(QString());
  if (content.trimmed().isEmpty()) {
    col->addWidget(_missing(box));
    return box;
  }
  if (key == QLatin1String("toolbox")) {
    col->addWidget(new _ToolboxView(content, topicId_, level_, topic_->toolExamples, box));
    col->addWidget(_sourcesSection(key, box));
    return box;
  }
  const bool glossaryFacet = key == QLatin1String("glossary");
  auto* md =
      new LLMResponseWidget(_readable(content, key), glossaryFacet ? std::nullopt : glossaryOf(*topic_, level_), box);
  md->setObjectName(QStringLiteral("facet-markdown"));
  col->addWidget(md);
  if (key == QLatin1String("super-learner") || key == QLatin1String("hands-on")) {
    col->addSpacing(16);
    auto* note = new QFrame(box);
    note->setObjectName(QStringLiteral("ai-disclaimer"));
    const QColor tint = withOpacity(AppTheme::cardHover(isDark_), 0.5);
    note->setStyleSheet(
        QStringLiteral("QFrame#ai-disclaimer { background: %1; border-radius: 8px; }").arg(tint.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel(note);
    icon->setPixmap(lessonIconPixmap(LessonIcon::Info, 16, AppTheme::muted(isDark_)));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* words = lessonLabel(tr("These experiences and tips are AI-simulated for teaching — not real, first-hand "
                                 "accounts. The world trusts models these days, but verify before you rely on them."),
                              note);
    QFont f = words->font();
    f.setItalic(true);
    f.setPointSizeF(f.pointSizeF() * 0.9);
    words->setFont(f);
    setLessonTextColor(words, AppTheme::muted(isDark_));
    row->addWidget(words, 1);
    col->addWidget(note);
  } else {
    col->addWidget(_sourcesSection(key, box));
  }
  return box;
}

QWidget* TopicContentViewer::_sourcesSection(const QString& key, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  const bool listed =
      key == QLatin1String("content") || key == QLatin1String("analogies") || key == QLatin1String("toolbox");
  if (!listed || topic_->sources.isEmpty()) {
    box->hide();
    return box;
  }
  box->setObjectName(QStringLiteral("sources"));
  col->addSpacing(18);
  auto* header = new QHBoxLayout;
  auto* icon = new QLabel(box);
  icon->setPixmap(lessonIconPixmap(LessonIcon::Link, 14, AppTheme::muted(isDark_)));
  header->addWidget(icon);
  auto* heading = lessonLabel(tr("Sources"), box);
  QFont hf = heading->font();
  hf.setBold(true);
  hf.setPointSizeF(hf.pointSizeF() * 0.9);
  heading->setFont(hf);
  setLessonTextColor(heading, AppTheme::muted(isDark_));
  header->addWidget(heading, 1);
  col->addLayout(header);
  for (const auto& source : topic_->sources) {
    const QString url = source.value(QStringLiteral("url"));
    const QString title = source.value(QStringLiteral("title"));
    const QString shown = title.isEmpty() ? url : title;
    const bool code = url.startsWith(QLatin1String("code://"));
    const QColor primary = AppTheme::primary(isDark_);
    QWidget* holder = nullptr;
    if (url.isEmpty()) {
      holder = new QWidget(box);
    } else {
      auto* button = new _LessonButton(box);
      button->setObjectName(QStringLiteral("source-link"));
      button->setAccessibleName(shown);
      button->setAccessibleDescription(url);
      button->setToolTip(url);
      button->setCursor(Qt::PointingHandCursor);
      connect(button, &QPushButton::clicked, this, [this, url] { _openSource(url); });
      holder = button;
    }
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);
    auto* lead = new QLabel(holder);
    lead->setPixmap(lessonIconPixmap(code ? LessonIcon::Document : LessonIcon::OpenInNew, 14, primary));
    row->addWidget(lead, 0, Qt::AlignTop);
    auto* text = lessonLabel(shown, holder);
    QFont f = text->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    text->setFont(f);
    text->setMaximumHeight(QFontMetrics(f).lineSpacing() * 2 + 2);
    setLessonTextColor(text, primary);
    row->addWidget(text, 1);
    if (auto* button = dynamic_cast<_LessonButton*>(holder)) button->seal();
    col->addWidget(holder);
  }
  return box;
}

void TopicContentViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (topic_ && pages_->currentWidget() == lessonPage_ && shownFacet() == QLatin1String("content")) renderFacet();
}

void TopicContentViewer::changeEvent(QEvent* event) { QWidget::changeEvent(event); }

// ---- intents ----

void TopicContentViewer::selectFacet(const QString& facetKey) {
  selectedFacet_ = facetKey;
  if (topic_) render();
}

void TopicContentViewer::setLevel(const QString& level) {
  if (!levels().contains(level)) return;
  level_ = level;
  if (topic_) render();
}

void TopicContentViewer::diagramFailed(const QString& level, const QString& error) {
  diagramErrors_.insert(level, error);
  renderBanner();
}

void TopicContentViewer::diagramRendered(const QString& level) {
  if (diagramErrors_.remove(level) > 0) renderBanner();
}

void TopicContentViewer::_repairDiagram() {
  const QString level = level_;
  if (repairing_.contains(level)) return;
  repairing_.insert(level);
  // The button gives way to a spinner: the keyboard waits on the facet's rail row.
  if (diagramPane_ && diagramPane_->fixButton()->hasFocus()) {
    if (_FacetRow* row = rows_.value(shownFacet())) row->button()->setFocus(Qt::OtherFocusReason);
  }
  renderBanner();
  snack_ = SnackBarHost::of(this);
  QPointer<TopicContentViewer> self(this);
  const auto error =
      diagramErrors_.contains(level) ? std::optional<QString>(diagramErrors_.value(level)) : std::nullopt;
  QCoro::connect(repairAndFetch(QPointer<QObject>(this), topicId_, level, error), this,
                 [this, self, level](RepairOutcome outcome) {
                   if (!self) return;
                   switch (outcome.kind) {
                     case RepairOutcome::Repaired:
                       topic_ = std::move(outcome.topic);
                       diagramErrors_.remove(level);
                       break;
                     case RepairOutcome::Blank:
                       message(tr("Could not auto-repair this diagram. Try \"Ask Tovrin\" to regenerate it."),
                               kTopicMessageMs);
                       break;
                     case RepairOutcome::Failed:
                       message(tr("Repair failed: ") + outcome.error, kTopicMessageMs);
                       break;
                     case RepairOutcome::Gone:
                       break;
                   }
                   repairing_.remove(level);
                   if (topic_) render();
                   renderBanner();
                 });
}

void TopicContentViewer::_openSource(const QString& url) {
  switch (lesson_view::sourceKindOf(url)) {
    case lesson_view::SourceKind::Web: {
      const QUrl target(url);
      if (services_.openUrl)
        services_.openUrl(target);
      else
        QDesktopServices::openUrl(target);
      return;
    }
    case lesson_view::SourceKind::Code: {
      const auto root = services_.hostRoot ? services_.hostRoot() : std::nullopt;
      const auto target = lesson_view::resolveCodeSource(url, root);
      using Outcome = lesson_view::CodeSourceTarget::Outcome;
      switch (target.outcome) {
        case Outcome::Open:
          WorkspaceFileOpener::instance().open(target.path);
          return;
        case Outcome::NoRoot:
          message(tr("Open this project to view its code files."), kTopicMessageMs);
          return;
        case Outcome::Ignored:
          return;
        case Outcome::Refused:
          hvLog("TopicContentViewer") << "refused source outside the project:" << url;
          message(tr("Cannot open source: ") + url, kTopicMessageMs);
          return;
      }
      return;
    }
    case lesson_view::SourceKind::Other:
      message(tr("Cannot open source: ") + url, kTopicMessageMs);
      return;
  }
}

std::optional<AttachmentDraft> TopicContentViewer::_facetAttachment(const QString& facetKey) const {
  if (!topic_) return std::nullopt;
  return lesson_view::_facetAttachment(*topic_, facetKey, level_);
}

void TopicContentViewer::_askTovrin() {
  const QString title = topic_ ? topic_->title : title_;
  try {
    if (!services_.chat.askTovrin) throw std::runtime_error("no chat");
    services_.chat.askTovrin(lesson_view::askText(title, level_));
    message(tr("Opened Tovrin in chat — add your question and send."), kShortMessageMs);
  } catch (const std::exception& e) {
    hvLog("TopicContentViewer") << "ask failed:" << e.what();
    message(tr("Open the chat panel to ask Tovrin."), kTopicMessageMs);
  }
}

void TopicContentViewer::_addFacetToChat(const QString& facetKey) {
  const auto draft = _facetAttachment(facetKey);
  if (!draft) return;
  try {
    if (!services_.chat.addTovrinContext) throw std::runtime_error("no chat");
    if (!services_.chat.addTovrinContext(*draft)) {
      message(tr("Too many attachments (4)"), kTopicMessageMs);
      return;
    }
    message(tr("Added \"%1\" to Tovrin chat — add your question and send.").arg(_facetLabel(facetKey)),
            kShortMessageMs);
  } catch (const std::exception& e) {
    hvLog("TopicContentViewer") << "attach failed:" << e.what();
    message(tr("Open the chat panel to add this to Tovrin."), kTopicMessageMs);
  }
}

void TopicContentViewer::_delegateExport(const QString& kind) {
  const QString title = topic_ ? topic_->title : title_;
  try {
    if (!services_.chat.askTovrin) throw std::runtime_error("no chat");
    services_.chat.askTovrin(lesson_view::delegatePrompt(kind, title, level_));
    message(tr("Asked Tovrin to create the %1 — review and press send in the chat.").arg(kind), kExportMessageMs);
  } catch (const std::exception& e) {
    hvLog("TopicContentViewer") << "export hand-off failed:" << e.what();
    message(tr("Open the chat panel to generate this."), kTopicMessageMs);
  }
}

QCoro::Task<void> TopicContentViewer::_downloadMarkdown(bool allLevels) {
  QPointer<TopicContentViewer> self(this);
  QPointer<SnackBarHost> host = SnackBarHost::of(this);
  const QString topicId = topicId_;
  const QString level = level_;
  const QString title = topic_ ? topic_->title : title_;
  const QString suggested = lesson_view::exportFileName(title);
  const auto chooser = services_.chooseSavePath;
  const auto say = [host](const QString& text) {
    hvLog("TopicContentViewer") << "message:" << text;
    if (host) host->showMessage(text, SnackBarHost::kDefaultDurationMs);
  };
  try {
    QCoro::Task<QByteArray> fetch = TovrinApi::exportMarkdown(topicId, level, allLevels);
    const QByteArray bytes = co_await fetch;
    if (!self) co_return;
    const QString dialogTitle = tr("Save lesson as Markdown");
    QCoro::Task<std::optional<QString>> pick =
        chooser ? chooser(self.data(), dialogTitle, suggested) : nativeSavePath(self->window(), dialogTitle, suggested);
    const std::optional<QString> path = co_await pick;
    if (!path || path->isEmpty()) co_return;
    writeFileReplacing(*path, bytes);
    say(tr("Saved to ") + *path);
  } catch (const std::exception& e) {
    hvLog("TopicContentViewer") << "download failed:" << e.what();
    say(tr("Download failed: ") + QString::fromUtf8(e.what()));
  }
}

// ---- the download sheet ----

namespace {

/// The sheet that rises from the window's bottom edge with the export choices.
class DownloadSheet : public QDialog {
 public:
  DownloadSheet(const QString& title, const QString& level, bool isDark, QWidget* parent)
      : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), isDark_(isDark), level_(level) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setObjectName(QStringLiteral("download-sheet"));
    setAccessibleName(tr("Download \"%1\"").arg(title));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 24, 20, 16);
    col->setSpacing(6);
    auto* heading = lessonLabel(tr("Download \"%1\"").arg(title), this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.1);
    heading->setFont(hf);
    col->addWidget(heading);
    auto* switchRow = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(lessonLabel(tr("Include all 3 levels"), this));
    subtitle_ = lessonLabel(QString(), this);
    subtitle_->setObjectName(QStringLiteral("all-levels-subtitle"));
    setLessonTextColor(subtitle_, AppTheme::muted(isDark));
    texts->addWidget(subtitle_);
    switchRow->addLayout(texts, 1);
    allLevels_ = new SwitchButton(this);
    allLevels_->setObjectName(QStringLiteral("all-levels"));
    allLevels_->setAccessibleName(tr("Include all 3 levels"));
    switchRow->addWidget(allLevels_);
    col->addLayout(switchRow);
    connect(allLevels_, &QAbstractButton::toggled, this, [this] { updateSubtitle(); });
    updateSubtitle();
    col->addWidget(line(QFrame::HLine, this));
  }

  QPushButton* addChoice(const QString& objectName, LessonIcon icon, const QString& title, const QString& subtitle,
                         std::function<void(bool allLevels)> action) {
    auto* button = new _LessonButton(this);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    button->setAccessibleDescription(subtitle);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(12);
    auto* lead = new QLabel(button);
    lead->setPixmap(lessonIconPixmap(icon, 20, AppTheme::primary(isDark_)));
    row->addWidget(lead);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(lessonLabel(title, button));
    auto* sub = lessonLabel(subtitle, button);
    setLessonTextColor(sub, AppTheme::muted(isDark_));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    button->seal();
    layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
      const bool all = allLevels_->isChecked();
      accept();
      action(all);
    });
    return button;
  }

  void placeOver(QWidget* window) {
    const QRect area = window ? window->window()->geometry() : QRect(0, 0, 800, 600);
    const int w = std::min(area.width(), 520);
    setFixedWidth(w);
    adjustSize();
    const int h = std::min(sizeHint().height(), area.height());
    setGeometry(area.x() + (area.width() - w) / 2, area.bottom() + 1 - h, w, h);
  }

  void setVisible(bool visible) override {
    if (visible) showInsideWindow(this, InWindowPlacement::Bottom);
    QDialog::setVisible(visible);
  }

 protected:
  void paintEvent(QPaintEvent*) override { paintBottomSheet(this, isDark_); }

 private:
  void updateSubtitle() {
    subtitle_->setText(allLevels_->isChecked() ? tr("Beginner + Practitioner + Expert") : tr("Just %1").arg(level_));
  }

  bool isDark_;
  QString level_;
  QLabel* subtitle_;
  SwitchButton* allLevels_;
};

}  // namespace

QWidget* TopicContentViewer::_showDownloadSheet() {
  const QString title = topic_ ? topic_->title : title_;
  auto* sheet = new DownloadSheet(title, level_, isDark_, window());
  QPointer<TopicContentViewer> self(this);
  sheet->addChoice(QStringLiteral("export-markdown"), LessonIcon::Download, tr("Markdown (.md)"), tr("Download now"),
                   [self](bool all) {
                     if (self) {
                       [[maybe_unused]] auto t = self->_downloadMarkdown(all);
                     }
                   });
  sheet->addChoice(QStringLiteral("export-pdf"), LessonIcon::Document, tr("PDF"), tr("Generate via Tovrin"),
                   [self](bool) {
                     if (self) self->_delegateExport(QStringLiteral("PDF"));
                   });
  sheet->addChoice(QStringLiteral("export-image"), LessonIcon::BrokenImage, tr("Image"),
                   tr("Diagram + lesson image via Tovrin"), [self](bool) {
                     if (self) self->_delegateExport(QStringLiteral("image"));
                   });
  sheet->addChoice(QStringLiteral("export-video"), LessonIcon::Chat, tr("Video"),
                   tr("Narrated course video via Tovrin"), [self](bool) {
                     if (self) self->_delegateExport(QStringLiteral("video"));
                   });
  sheet->placeOver(window());
  sheet->open();
  return sheet;
}

}  // namespace hv
