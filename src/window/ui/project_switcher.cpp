#include "window/ui/project_switcher.h"

#include "core/error_text.h"
#include "core/log.h"
#include "platform/app_assets.h"
#include "platform/window_translucency.h"
#include "projects/project_cubit.h"
#include "projects/project_recent_store.h"
#include "projects/templates/agent_service_templates.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/line_icon.h"
#include "shared/ui/ws_ai_create_panel.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <utility>

namespace hv {

namespace {

constexpr int kPanelWidth = 320;
constexpr int kPanelMaxHeight = 460;
constexpr int kShadowMargin = 16;
constexpr int kAvatarSize = 20;
constexpr int kChipLabelMaxWidth = 180;

const QString kPlusIcon = QStringLiteral(R"(<path class="s" d="M12 5v14M5 12h14"/>)");
const QString kHomeIcon = QStringLiteral(R"(<path class="s" d="M4 11l8-7 8 7M6 9.5V20h12V9.5M10 20v-6h4v6"/>)");
const QString kHexagonIcon = QStringLiteral(R"(<path class="s" d="M12 3l7.8 4.5v9L12 21l-7.8-4.5v-9z"/>)");
const QString kArrowDownIcon = QStringLiteral(R"(<path class="s" d="M7 10l5 5 5-5"/>)");

bool isDarkFor(const QWidget* w) { return AppTheme::themeFor(w).isDark; }

/// Runs a container command whose outcome the container publishes itself; a failure
/// that still escapes is logged, never thrown into the event loop.
QCoro::Task<void> runLogged(QCoro::Task<void> task, QString what) {
  std::exception_ptr failure;
  try {
    co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) hvLog("ProjectSwitcher") << what << " failed: " << errorText(failure);
}

void start(QObject* owner, QCoro::Task<void> task, const QString& what) {
  QCoro::connect(runLogged(std::move(task), what), owner, [] {});
}

/// The project's avatar: a rounded square in the project's own colours with its letter.
void paintAvatar(QPainter& p, const QRectF& box, const Project& project, bool dark) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(AppTheme::noteCardColor(project.projectId, dark));
  p.setPen(QPen(withOpacity(AppTheme::noteBorderColor(project.projectId, dark), 0.6), 0.8));
  p.drawRoundedRect(box.adjusted(0.4, 0.4, -0.4, -0.4), 5, 5);
  QFont f = p.font();
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  // Fixed per brightness so the letter reads on every avatar fill.
  p.setPen(dark ? QColor::fromRgba(0xFFE2E4EA) : QColor::fromRgba(0xFF1E2128));
  p.drawText(box, Qt::AlignCenter, switcherAvatarLetter(project.name));
  p.restore();
}

ProjectSwitcherServices withDefaults(ProjectSwitcherServices s) {
  if (!s.canUseTemplates) s.canUseTemplates = [] { return canUseAgentServiceTemplates(); };
  if (!s.startFromTemplate) s.startFromTemplate = [](QPointer<QWidget> c) { return startProjectFromTemplate(c); };
  if (!s.lastOpened) {
    s.lastOpened = [](const QString& id) {
      ProjectRecentStore& store = ProjectRecentStore::instance();
      store._ensureLoaded();
      return store.lastOpened(id);
    };
  }
  return s;
}

/// Paints the rows of the panel's list.
class SwitcherRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    switch (static_cast<SwitcherListModel::Kind>(index.data(SwitcherListModel::KindRole).toInt())) {
      case SwitcherListModel::Kind::Divider:
        return {kPanelWidth, 9};
      case SwitcherListModel::Kind::Project:
        return {kPanelWidth, index.data(SwitcherListModel::DescriptionRole).toString().isEmpty() ? 36 : 46};
      case SwitcherListModel::Kind::Note:
        return {kPanelWidth, 40};
      case SwitcherListModel::Kind::Home:
        break;
    }
    return {kPanelWidth, 36};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool dark = isDarkFor(option.widget);
    const auto kind = static_cast<SwitcherListModel::Kind>(index.data(SwitcherListModel::KindRole).toInt());
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (kind == SwitcherListModel::Kind::Divider) {
      p->fillRect(QRect(r.left(), r.center().y(), r.width(), 1), AppTheme::border(dark));
      p->restore();
      return;
    }
    if (kind == SwitcherListModel::Kind::Note) {
      QFont f = option.font;
      f.setPixelSize(12);
      p->setFont(f);
      p->setPen(AppTheme::muted(dark));
      p->drawText(r.adjusted(14, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft,
                  p->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, r.width() - 28));
      p->restore();
      return;
    }
    const bool hot = option.state & (QStyle::State_MouseOver | QStyle::State_Selected);
    if (hot) {
      p->setPen(Qt::NoPen);
      p->setBrush(AppTheme::cardHover(dark));
      p->drawRoundedRect(QRectF(r).adjusted(6, 1, -6, -1), 6, 6);
    }
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected)) {
      p->setPen(QPen(AppTheme::primary(dark), 1.2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(r).adjusted(6.5, 1.5, -6.5, -1.5), 6, 6);
    }
    const QRectF iconBox(r.left() + 14, r.top() + (r.height() - kAvatarSize) / 2.0, kAvatarSize, kAvatarSize);
    const int textLeft = r.left() + 14 + kAvatarSize + 10;
    const int textWidth = r.right() - 14 - textLeft;
    QFont f = option.font;
    f.setPixelSize(13);
    if (kind == SwitcherListModel::Kind::Home) {
      p->drawPixmap(iconBox.adjusted(2, 2, -2, -2).toRect(), lineIconPixmap(kHomeIcon, 16, AppTheme::primary(dark)));
      p->setFont(f);
      p->setPen(AppTheme::onBg(dark));
      p->drawText(QRect(textLeft, r.top(), textWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                  index.data().toString());
      p->restore();
      return;
    }
    const auto* model = static_cast<const SwitcherListModel*>(index.model());
    const int projectRow = index.row() - 2;
    if (projectRow >= 0 && projectRow < model->projects().size())
      paintAvatar(*p, iconBox, model->projects().at(projectRow), dark);
    const QString description = index.data(SwitcherListModel::DescriptionRole).toString();
    p->setFont(f);
    p->setPen(AppTheme::onBg(dark));
    const QString name = p->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, textWidth);
    if (description.isEmpty()) {
      p->drawText(QRect(textLeft, r.top(), textWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    } else {
      p->drawText(QRect(textLeft, r.top() + 6, textWidth, 18), Qt::AlignVCenter | Qt::AlignLeft, name);
      QFont small = option.font;
      small.setPixelSize(11);
      p->setFont(small);
      p->setPen(AppTheme::muted(dark));
      p->drawText(QRect(textLeft, r.top() + 24, textWidth, 16), Qt::AlignVCenter | Qt::AlignLeft,
                  p->fontMetrics().elidedText(description.simplified(), Qt::ElideRight, textWidth));
    }
    p->restore();
  }
};

}  // namespace

// --- Brand mark ---------------------------------------------------------------------------

HvBrandMark::HvBrandMark(QWidget* parent) : QWidget(parent) {
  setFixedSize(14, 14);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HvBrandMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  static const QPixmap logo(AppAssets::path(QStringLiteral("assets/images/hv_logo_32x32.png")));
  if (!logo.isNull()) {
    p.drawPixmap(rect(), logo);
    return;
  }
  p.drawPixmap(rect(), lineIconPixmap(kHexagonIcon, 14, AppTheme::primary(isDarkFor(this))));
}

// --- Chip ---------------------------------------------------------------------------------

ProjectSwitcher::ProjectSwitcher(ProjectCubit& cubit, ProjectSwitcherServices services, QWidget* parent)
    : QAbstractButton(parent), cubit_(cubit), services_(withDefaults(std::move(services))) {
  setObjectName(QStringLiteral("ProjectSwitcher"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, &ProjectSwitcher::_open);
  connect(&cubit_, &CubitBase::changed, this, &ProjectSwitcher::render);
  render();
}

ProjectSwitcher::~ProjectSwitcher() {
  if (panel_) panel_->deleteLater();
}

std::optional<Project> ProjectSwitcher::_activeRealProject(const ProjectState& state) {
  const auto* loaded = std::get_if<ProjectDetailLoaded>(&state);
  if (!loaded || loaded->project.projectId == QLatin1String(kDefaultProjectId)) return std::nullopt;
  return loaded->project;
}

QString ProjectSwitcher::label() const { return project_ ? project_->name : QStringLiteral("HALVENOR"); }

void ProjectSwitcher::render() {
  project_ = _activeRealProject(cubit_.state());
  setAccessibleName(QStringLiteral("Project: %1").arg(label()));
  setToolTip(QStringLiteral("Switch project"));
  updateGeometry();
  update();
}

QSize ProjectSwitcher::sizeHint() const {
  QFont f = font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  const int text = std::min(QFontMetrics(f).horizontalAdvance(label()), kChipLabelMaxWidth);
  const int mark = project_ ? kAvatarSize : 14;
  // A few pixels of slack so the measured name is never cut by rounding.
  return {8 + mark + 7 + text + 4 + 2 + 14 + 6, 30};
}

void ProjectSwitcher::paintEvent(QPaintEvent*) {
  const bool dark = isDarkFor(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 3.5, -0.5, -3.5);
  if (underMouse() || isDown() || (panel_ && panel_->isVisible())) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::cardHover(dark));
    p.drawRoundedRect(box, 6, 6);
  }
  if (showsFocusIndicator(this)) {
    p.setPen(QPen(AppTheme::primary(dark), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 6, 6);
  }
  int x = 8;
  const int cy = height() / 2;
  if (project_) {
    paintAvatar(p, QRectF(x, cy - kAvatarSize / 2.0, kAvatarSize, kAvatarSize), *project_, dark);
    x += kAvatarSize;
  } else {
    static const QPixmap logo(AppAssets::path(QStringLiteral("assets/images/hv_logo_32x32.png")));
    const QRect mark(x, cy - 7, 14, 14);
    if (!logo.isNull()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawPixmap(mark, logo);
    } else {
      p.drawPixmap(mark, lineIconPixmap(kHexagonIcon, 14, AppTheme::primary(dark)));
    }
    x += 14;
  }
  x += 7;
  QFont f = font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  p.setFont(f);
  p.setPen(AppTheme::themeFor(this).colorScheme.onSurface);
  const int room = std::max(0, std::min(kChipLabelMaxWidth + 4, width() - x - 2 - 14 - 6));
  const QString text = p.fontMetrics().elidedText(label(), Qt::ElideRight, room);
  p.drawText(QRect(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
  x += std::min(room, p.fontMetrics().horizontalAdvance(text)) + 2;
  p.drawPixmap(QRect(x, cy - 7, 14, 14), lineIconPixmap(kArrowDownIcon, 14, AppTheme::iconMuted(dark)));
}

void ProjectSwitcher::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    _open();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void ProjectSwitcher::_open() {
  if (panel_) panel_->close();
  auto* panel = new SwitcherPanel(cubit_, this, services_, this);
  panel_ = panel;
  connect(panel, &QObject::destroyed, this, [this] { update(); });
  // 4 px under the chip's bottom-left corner, kept on the chip's screen.
  const int margin = panel->shadowMargin();
  QPoint at = mapToGlobal(QPoint(0, height() + 4)) - QPoint(margin, margin);
  if (const QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - panel->width())));
  }
  panel->move(at);
  panel->show();
  panel->searchField()->setFocus(Qt::PopupFocusReason);
  update();
}

// --- List model ---------------------------------------------------------------------------

SwitcherListModel::SwitcherListModel(QObject* parent) : QAbstractListModel(parent) {}

void SwitcherListModel::setProjects(QList<Project> projects, QString note) {
  beginResetModel();
  projects_ = std::move(projects);
  note_ = std::move(note);
  endResetModel();
}

SwitcherListModel::Kind SwitcherListModel::kindAt(int row) const {
  if (row == 0) return Kind::Home;
  if (projects_.isEmpty()) return Kind::Note;
  return row == 1 ? Kind::Divider : Kind::Project;
}

int SwitcherListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return projects_.isEmpty() ? 2 : 2 + static_cast<int>(projects_.size());
}

QVariant SwitcherListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Kind kind = kindAt(index.row());
  if (role == KindRole) return static_cast<int>(kind);
  const Project* project = kind == Kind::Project ? &projects_.at(index.row() - 2) : nullptr;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      if (kind == Kind::Home) return QStringLiteral("Halvenor — Home");
      if (kind == Kind::Note) return note_;
      if (project) return project->name;
      return {};
    case ProjectIdRole:
      return project ? project->projectId : QVariant();
    case DescriptionRole:
      return project ? project->description.value_or(QString()) : QVariant();
    default:
      return {};
  }
}

Qt::ItemFlags SwitcherListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const Kind kind = kindAt(index.row());
  if (kind == Kind::Divider || kind == Kind::Note) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// --- Panel --------------------------------------------------------------------------------

SwitcherPanel::SwitcherPanel(ProjectCubit& cubit, QWidget* anchor, ProjectSwitcherServices services, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      cubit_(cubit),
      anchor_(anchor),
      services_(withDefaults(std::move(services))) {
  setObjectName(QStringLiteral("SwitcherPanel"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Without a compositor the shadow's see-through margin would come out black: the popup
  // is then the card alone, its corners cut by a window shape.
  seeThrough_ = translucentWindowsAvailable();
  if (seeThrough_) setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(QStringLiteral("Switch project"));
  const bool dark = isDarkFor(anchor ? anchor : this);

  auto* outer = new QVBoxLayout(this);
  const int margin = shadowMargin();
  outer->setContentsMargins(margin, margin, margin, margin);
  auto* card = new QFrame(this);
  card->setObjectName(QStringLiteral("SwitcherCard"));
  card->setStyleSheet(QStringLiteral("#SwitcherCard { background: %1; border: 0.5px solid %2; border-radius: 10px; }")
                          .arg(AppTheme::cardBg(dark).name(QColor::HexArgb),
                               withOpacity(AppTheme::themeFor(this).colorScheme.outline, 0.5).name(QColor::HexArgb)));
  // The shadow is painted by the panel itself (paintEvent): a graphics effect would
  // re-render and blur the whole card on every keystroke of the search.
  shadowAlpha_ = dark ? 0.40 : 0.15;
  card_ = card;
  card->setFixedWidth(kPanelWidth);
  outer->addWidget(card);

  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, 6, 0, 6);
  column->setSpacing(0);

  const QString entryStyle = QStringLiteral(
                                 "QPushButton { text-align: left; padding: 6px 14px; border: none; color: %1;"
                                 " font-weight: 600; font-size: 13px; background: transparent; border-radius: 6px; }"
                                 "QPushButton:hover, QPushButton:focus { background: %2; }")
                                 .arg(AppTheme::primary(dark).name(), AppTheme::cardHover(dark).name());
  newProject_ = new QPushButton(lineIcon(kPlusIcon, 16, AppTheme::primary(dark)), QStringLiteral("New Project"), card);
  newProject_->setObjectName(QStringLiteral("SwitcherNewProject"));
  newProject_->setStyleSheet(entryStyle);
  newProject_->setCursor(Qt::PointingHandCursor);
  connect(newProject_, &QPushButton::clicked, this, &SwitcherPanel::_newProject);
  column->addWidget(newProject_);

  // Two lines: the entry in the primary colour and a small subtitle in the outline colour.
  template_ = new QPushButton(card);
  template_->setObjectName(QStringLiteral("SwitcherNewFromTemplate"));
  template_->setAccessibleName(QStringLiteral("New from template…"));
  template_->setAccessibleDescription(QStringLiteral("Agentic service scaffold"));
  template_->setStyleSheet(entryStyle);
  template_->setCursor(Qt::PointingHandCursor);
  template_->setFixedHeight(46);
  {
    auto* row = new QHBoxLayout(template_);
    row->setContentsMargins(14, 4, 14, 4);
    row->setSpacing(8);
    auto* icon = new QLabel(template_);
    icon->setPixmap(glyphPixmap(GlyphIcon::Sparkle, 16, AppTheme::primary(dark)));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("New from template…"), template_);
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; font-size: 13px; background: transparent;")
                             .arg(AppTheme::primary(dark).name()));
    auto* subtitle = new QLabel(QStringLiteral("Agentic service scaffold"), template_);
    subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; background: transparent;")
                                .arg(AppTheme::themeFor(this).colorScheme.outline.name()));
    lines->addWidget(title);
    lines->addWidget(subtitle);
    row->addLayout(lines, 1);
    for (QLabel* l : {icon, title, subtitle}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  template_->hide();
  connect(template_, &QPushButton::clicked, this, &SwitcherPanel::_newFromTemplate);
  column->addWidget(template_);

  const auto divider = [&] {
    auto* line = new QFrame(card);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::border(dark).name()));
    column->addSpacing(4);
    column->addWidget(line);
    column->addSpacing(4);
  };
  divider();

  search_ = new QLineEdit(card);
  search_->setObjectName(QStringLiteral("SwitcherSearch"));
  search_->setPlaceholderText(QStringLiteral("Search projects…"));
  search_->setAccessibleName(QStringLiteral("Search projects"));
  search_->addAction(glyphIcon(GlyphIcon::Search, 16, AppTheme::iconMuted(dark)), QLineEdit::LeadingPosition);
  search_->setStyleSheet(QStringLiteral("QLineEdit { font-size: 13px; padding: 4px 6px; margin: 0 8px;"
                                        " border: none; background: transparent; color: %1; }")
                             .arg(AppTheme::onBg(dark).name()));
  search_->installEventFilter(this);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    query_ = text;
    rebuild();
  });
  column->addWidget(search_);
  divider();

  model_ = new SwitcherListModel(this);
  list_ = new QListView(card);
  list_->setObjectName(QStringLiteral("SwitcherList"));
  list_->setAccessibleName(QStringLiteral("Projects"));
  list_->setModel(model_);
  list_->setItemDelegate(new SwitcherRowDelegate(list_));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->setUniformItemSizes(false);
  // Long lists are laid out in batches, so a keystroke only waits for the rows on show.
  list_->setLayoutMode(QListView::Batched);
  list_->setBatchSize(60);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  list_->viewport()->setAutoFillBackground(false);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { activateRow(index.row()); });
  connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { activateRow(index.row()); });
  column->addWidget(list_, 1);

  rebuild();

  // The right to templates is asked once per opening; the entry appears when it is given.
  QPointer<SwitcherPanel> self(this);
  QCoro::connect(services_.canUseTemplates(), this, [self](bool allowed) {
    if (!self) return;
    self->canUseTemplates_ = allowed;
    self->template_->setVisible(allowed);
    self->rebuild();
    emit self->templatesChecked();
  });
}

int SwitcherPanel::shadowMargin() const { return seeThrough_ ? kShadowMargin : 0; }

void SwitcherPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (seeThrough_) return;
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 10, 10);
  setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void SwitcherPanel::paintEvent(QPaintEvent*) {
  if (!card_ || !seeThrough_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // A soft shadow 6 px down: stacked rounded rectangles that fade out over 16 px.
  const QRectF box = QRectF(card_->geometry()).translated(0, 6);
  constexpr int kSteps = 8;
  for (int i = kSteps; i >= 1; --i) {
    const double spread = 16.0 * i / kSteps;
    const double alpha = shadowAlpha_ * (1.0 - double(i) / (kSteps + 1)) / kSteps * 2.0;
    p.setBrush(QColor(0, 0, 0, int(255 * alpha)));
    p.drawRoundedRect(box.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2), 10 + spread / 2, 10 + spread / 2);
  }
}

void SwitcherPanel::rebuild() {
  const std::optional<Project>& home = cubit_.defaultProject();
  const std::optional<QString> homeId = home ? std::optional<QString>(home->projectId) : std::nullopt;
  QList<Project> listed = switcherProjects(cubit_.cachedProjects(), homeId, query_, services_.lastOpened);
  const QString note = listed.isEmpty() ? switcherEmptyNote(query_) : QString();
  model_->setProjects(std::move(listed), note);
  // At most 460 px in all; the list takes what the entries above leave.
  int rows = 0;
  for (int i = 0; i < model_->rowCount(); ++i) {
    rows += list_->sizeHintForIndex(model_->index(i, 0)).height();
    if (rows > kPanelMaxHeight) break;
  }
  const int above = 6 + newProject_->sizeHint().height() + (canUseTemplates_ ? template_->sizeHint().height() : 0) + 9 +
                    search_->sizeHint().height() + 9 + 6;
  list_->setFixedHeight(std::clamp(rows + 4, 40, kPanelMaxHeight - above));
  adjustSize();
}

void SwitcherPanel::activateRow(int row) {
  switch (model_->kindAt(row)) {
    case SwitcherListModel::Kind::Home:
      _goHome();
      return;
    case SwitcherListModel::Kind::Project:
      _select(model_->projects().at(row - 2).projectId);
      return;
    default:
      return;
  }
}

bool SwitcherPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int count = model_->rowCount();
    int row = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
    const auto step = [&](int delta) {
      for (int next = row + delta; next >= 0 && next < count; next += delta) {
        if (model_->flags(model_->index(next, 0)) & Qt::ItemIsSelectable) {
          list_->setCurrentIndex(model_->index(next, 0));
          return;
        }
      }
    };
    switch (key->key()) {
      case Qt::Key_Down:
        step(1);
        return true;
      case Qt::Key_Up:
        step(-1);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Enter opens the highlighted row, or the first project when none is.
        if (row < 0) row = model_->projects().isEmpty() ? 0 : 2;
        activateRow(row);
        return true;
      default:
        break;
    }
  }
  return QFrame::eventFilter(watched, event);
}

void SwitcherPanel::closePanel() { close(); }

void SwitcherPanel::_select(const QString& projectId) {
  ProjectCubit& cubit = cubit_;
  closePanel();
  start(&cubit, cubit.selectProject(projectId), QStringLiteral("opening ") + projectId);
}

void SwitcherPanel::_goHome() {
  ProjectCubit& cubit = cubit_;
  closePanel();
  start(&cubit, cubit.closeProject(), QStringLiteral("going home"));
}

void SwitcherPanel::_newProject() {
  ProjectCubit& cubit = cubit_;
  QPointer<QWidget> anchor = anchor_;
  closePanel();
  if (!anchor) return;
  auto* dialog = new QDialog(anchor->window());
  dialog->setObjectName(QStringLiteral("NewProjectDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("New Project"));
  // Only the width is capped: the description field grows as the user types (up to ten
  // lines), and the dialog grows with it so its Create button stays in view.
  dialog->setMaximumWidth(520);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  QPointer<QDialog> guard(dialog);
  QPointer<ProjectCubit> cubitGuard(&cubit);
  auto* panel = new WsAiCreatePanel(
      {.hint = QStringLiteral("A mobile app for tracking gym sessions, built with Qt and a PostgreSQL backend…"),
       .submitLabel = QStringLiteral("Create Project"),
       .subtitle = QStringLiteral("Describe your project — AI will set up name, tech stack, and goals."),
       .onSubmit = [cubitGuard](QString description) -> QCoro::Task<void> {
         if (!cubitGuard) throw std::runtime_error("The project window was closed.");
         co_await cubitGuard->createProjectWithAi(std::move(description));
       },
       .onClose =
           [guard] {
             if (guard) guard->accept();
           }},
      dialog);
  layout->addWidget(panel);
  dialog->resize(520, dialog->sizeHint().height());
  dialog->open();
}

void SwitcherPanel::_newFromTemplate() {
  QPointer<ProjectCubit> cubit(&cubit_);
  QPointer<QWidget> anchor = anchor_;
  auto flow = services_.startFromTemplate;
  closePanel();
  auto run = [](QPointer<ProjectCubit> cubit, QPointer<QWidget> anchor,
                std::function<QCoro::Task<std::optional<Project>>(QPointer<QWidget>)> flow) -> QCoro::Task<void> {
    const std::optional<Project> created = co_await flow(anchor);
    if (!created || !cubit) co_return;
    const QString id = created->projectId;
    co_await cubit->loadProjects();
    if (!cubit) co_return;
    co_await cubit->selectProject(id);
  };
  if (cubit) start(cubit.data(), run(cubit, anchor, std::move(flow)), QStringLiteral("the template flow"));
}

}  // namespace hv
