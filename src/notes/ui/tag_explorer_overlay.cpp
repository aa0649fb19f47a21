#include "notes/ui/tag_explorer_overlay.h"

#include "shared/ui/glyph_icons.h"
#include "shared/ui/in_window_dialog.h"
#include "shared/ui/line_icon.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace hv {

namespace {

constexpr int kTagSheetHandleArea = 20;
constexpr int kTagSheetMaxWidth = 720;

const QString kTagLabelSvg = QStringLiteral(
    R"(<path class="s" d="M3 12V4a1 1 0 0 1 1-1h8l9 9-9 9-9-9z"/><circle class="s" cx="7.5" cy="7.5" r="1.5"/>)");
const QString kTagChevronSvg = QStringLiteral(R"(<path class="s" d="M9 6l6 6-6 6"/>)");

QIcon tagSectionIcon(const QString& type, const QColor& color) {
  if (type == QLatin1String("project")) return glyphIcon(GlyphIcon::Folder, 16, color);
  if (type == QLatin1String("group")) return glyphIcon(GlyphIcon::Person, 16, color);
  if (type == QLatin1String("plan")) return glyphIcon(GlyphIcon::Map, 16, color);
  if (type == QLatin1String("meeting")) return glyphIcon(GlyphIcon::ChatBubbleOutline, 16, color);
  if (type == QLatin1String("note")) return glyphIcon(GlyphIcon::StickyNote, 16, color);
  if (type == QLatin1String("agent")) return glyphIcon(GlyphIcon::SmartToy, 16, color);
  if (type == QLatin1String("progresslog")) return glyphIcon(GlyphIcon::Restart, 16, color);
  return lineIcon(kTagLabelSvg, 16, color);
}

QLabel* tagSheetLabel(const QString& text, const QColor& color, int pixelSize, int weight, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QFont f = label->font();
  f.setPixelSize(pixelSize);
  f.setWeight(QFont::Weight(weight));
  label->setFont(f);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  return label;
}

}  // namespace

QColor _tagColor(const QString& tag) {
  static constexpr std::array<QRgb, 10> kColors{0xFF5B8DEF, 0xFF4CAF50, 0xFFFF9800, 0xFFE91E63, 0xFF9C27B0,
                                                0xFF00BCD4, 0xFF8BC34A, 0xFFFF5722, 0xFF607D8B, 0xFF795548};
  quint64 sum = 0;
  for (const QChar c : tag) sum += c.unicode();
  return QColor::fromRgba(kColors[sum % kColors.size()]);
}

QString tagSectionHeading(const QString& entityType) {
  static const QHash<QString, QString> headings{{QStringLiteral("project"), QObject::tr("Projects")},
                                                {QStringLiteral("group"), QObject::tr("Groups")},
                                                {QStringLiteral("plan"), QObject::tr("Plans")},
                                                {QStringLiteral("meeting"), QObject::tr("Meetings")},
                                                {QStringLiteral("note"), QObject::tr("Notes")},
                                                {QStringLiteral("agent"), QObject::tr("Agents")},
                                                {QStringLiteral("progresslog"), QObject::tr("Progress Logs")}};
  return headings.value(entityType, entityType);
}

TagExplorerOverlay* TagExplorerOverlay::show(QWidget* context, const QString& name) {
  QWidget* window = context ? context->window() : nullptr;
  const bool dark = context ? AppTheme::isDark(context) : AppTheme::current().isDark;
  TagsCubit* tags = TagsCubit::of(context);
  auto* sheet = new TagExplorerOverlay(name, tags, dark, window);
  if (!tags) {
    // No container provided here (a tag outside the groups tab): the sheet uses one of its own.
    auto* own = new TagsCubit({}, {}, sheet);
    sheet->tags_ = own;
    QCoro::connect(sheet->_load(), sheet, [] {});
  }
  sheet->place();
  sheet->open();
  return sheet;
}

TagExplorerOverlay::TagExplorerOverlay(QString name, TagsCubit* tags, bool isDark, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      name_(std::move(name)),
      tags_(tags),
      isDark_(isDark),
      body_(new QStackedWidget(this)),
      list_(new QWidget(this)),
      listCol_(new QVBoxLayout(list_)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(true);
  setObjectName(QStringLiteral("tagExplorer"));
  setAccessibleName(tr("Items tagged %1").arg(name_));

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, kTagSheetHandleArea, 0, 0);
  col->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(20, 0, 12, 8);
  header->setSpacing(8);
  const QColor color = _tagColor(name_);
  auto* icon = new QLabel(this);
  icon->setPixmap(lineIconPixmap(kTagLabelSvg, 18, color));
  header->addWidget(icon);
  auto* title = tagSheetLabel(QLatin1Char('#') + name_, color, 17, QFont::Bold, this);
  title->setObjectName(QStringLiteral("tagExplorerTitle"));
  header->addWidget(title, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("tagExplorerClose"));
  close->setIcon(glyphIcon(GlyphIcon::Close, 18, AppTheme::muted(isDark)));
  close->setIconSize(QSize(18, 18));
  close->setAutoRaise(true);
  close->setToolTip(tr("Close"));
  close->setAccessibleName(tr("Close"));
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close);
  col->addLayout(header);
  auto* line = new QFrame(this);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background:%1;").arg(AppTheme::border(isDark).name()));
  col->addWidget(line);

  auto* spinnerPage = new QWidget(body_);
  auto* spinnerCol = new QVBoxLayout(spinnerPage);
  spinnerCol->addWidget(new ProgressRing(spinnerPage, 24), 0, Qt::AlignCenter);
  body_->addWidget(spinnerPage);
  auto* empty = tagSheetLabel(tr("No entities with this tag."), AppTheme::muted(isDark), 13, QFont::Normal, body_);
  empty->setObjectName(QStringLiteral("tagExplorerEmpty"));
  empty->setAlignment(Qt::AlignCenter);
  body_->addWidget(empty);
  auto* scroll = new QScrollArea(body_);
  scroll->setObjectName(QStringLiteral("tagExplorerList"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setStyleSheet(QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:transparent;}"));
  listCol_->setContentsMargins(20, 12, 20, 20);
  listCol_->setSpacing(2);
  scroll->setWidget(list_);
  body_->addWidget(scroll);
  col->addWidget(body_, 1);
  setFocusPolicy(Qt::StrongFocus);

  if (tags_) QCoro::connect(_load(), this, [] {});
}

QString TagExplorerOverlay::bodyKind() const {
  switch (body_->currentIndex()) {
    case 0:
      return QStringLiteral("loading");
    case 1:
      return QStringLiteral("empty");
    default:
      return QStringLiteral("list");
  }
}

QCoro::Task<void> TagExplorerOverlay::_load() {
  QPointer<TagExplorerOverlay> self(this);
  loading_ = true;
  body_->setCurrentIndex(0);
  std::optional<TagContents> contents;
  if (QPointer<TagsCubit> tags = tags_) {
    QCoro::Task<std::optional<TagContents>> call = tags->getByTag(name_);
    contents = co_await std::move(call);
  }
  if (!self) co_return;
  loading_ = false;
  render(contents);
}

void TagExplorerOverlay::render(const std::optional<TagContents>& contents) {
  headings_.clear();
  entries_.clear();
  if (!contents || contents->empty()) {
    body_->setCurrentIndex(1);
    return;
  }
  const QColor muted = AppTheme::muted(isDark_);
  const QColor onBg = AppTheme::onBg(isDark_);
  for (const auto& [type, entries] : *contents) {
    auto* head = new QWidget(list_);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 10, 0, 4);
    headRow->setSpacing(8);
    auto* icon = new QLabel(head);
    icon->setPixmap(tagSectionIcon(type, AppTheme::primary(isDark_)).pixmap(16, 16));
    headRow->addWidget(icon);
    const QString heading = tagSectionHeading(type);
    headRow->addWidget(tagSheetLabel(heading, onBg, 13, QFont::DemiBold, head), 1);
    head->setAccessibleName(heading);
    listCol_->addWidget(head);
    headings_ << heading;
    for (const TagEntry& entry : entries) {
      const QString title = entry.entityLabel.value_or(entry.entityId);
      auto* tile = new QWidget(list_);
      tile->setFocusPolicy(Qt::TabFocus);
      tile->setAccessibleName(title);
      tile->setAccessibleDescription(entry.entityId);
      auto* row = new QHBoxLayout(tile);
      row->setContentsMargins(4, 4, 0, 4);
      row->setSpacing(8);
      auto* chevron = new QLabel(tile);
      chevron->setPixmap(lineIconPixmap(kTagChevronSvg, 14, muted));
      row->addWidget(chevron, 0, Qt::AlignTop);
      auto* texts = new QVBoxLayout;
      texts->setSpacing(0);
      auto* titleLabel = tagSheetLabel(title, onBg, 13, QFont::Normal, tile);
      titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      titleLabel->setToolTip(title);
      texts->addWidget(titleLabel);
      texts->addWidget(tagSheetLabel(entry.entityId, muted, 11, QFont::Normal, tile));
      row->addLayout(texts, 1);
      listCol_->addWidget(tile);
      entries_ << title + QLatin1Char('|') + entry.entityId;
    }
    listCol_->addSpacing(8);
  }
  listCol_->addStretch(1);
  body_->setCurrentIndex(2);
}

void TagExplorerOverlay::setHeightFactor(double factor) {
  factor_ = std::clamp(factor, kMinHeight, kMaxHeight);
  place();
}

void TagExplorerOverlay::place() {
  QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
  const QRect area = window ? (isWindow() ? window->geometry() : window->rect())
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                : QRect(0, 0, 800, 600));
  const int w = std::min(area.width(), kTagSheetMaxWidth);
  const int h = std::max(120, int(area.height() * factor_));
  setFixedSize(w, h);
  move(area.x() + (area.width() - w) / 2, area.bottom() + 1 - h);
}

void TagExplorerOverlay::setVisible(bool visible) {
  if (visible) showInsideWindow(this, InWindowPlacement::Bottom);
  QDialog::setVisible(visible);
}

void TagExplorerOverlay::paintEvent(QPaintEvent*) { paintBottomSheet(this, isDark_); }

void TagExplorerOverlay::mousePressEvent(QMouseEvent* event) {
  dragFrom_ = event->position().y() < kTagSheetHandleArea ? int(event->globalPosition().y()) : -1;
  dragFactor_ = factor_;
  QDialog::mousePressEvent(event);
}

void TagExplorerOverlay::mouseMoveEvent(QMouseEvent* event) {
  if (dragFrom_ >= 0) {
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const int total = window ? window->height() : 800;
    const double moved = (dragFrom_ - event->globalPosition().y()) / std::max(1, total);
    setHeightFactor(dragFactor_ + moved);
    return;
  }
  QDialog::mouseMoveEvent(event);
}

void TagExplorerOverlay::mouseReleaseEvent(QMouseEvent* event) {
  dragFrom_ = -1;
  QDialog::mouseReleaseEvent(event);
}

void TagExplorerOverlay::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers().testFlag(Qt::ControlModifier) &&
      (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    setHeightFactor(factor_ + (event->key() == Qt::Key_Up ? 0.1 : -0.1));
    return;
  }
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    if (auto* scroll = body_->findChild<QScrollArea*>()) {
      QScrollBar* bar = scroll->verticalScrollBar();
      bar->setValue(bar->value() + (event->key() == Qt::Key_Up ? -40 : 40));
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

}  // namespace hv
