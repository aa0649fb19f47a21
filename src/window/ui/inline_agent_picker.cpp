#include "window/ui/inline_agent_picker.h"

#include "agents/agents_cubit.h"
#include "chat/chat_cubit.h"
#include "shared/ui/composer_icons.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "window/ui/panel_header.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

QList<AgentInfo> filterAgents(const QList<AgentInfo>& agents, const QString& query) {
  if (query.isEmpty()) return agents;
  QList<AgentInfo> out;
  for (const AgentInfo& a : agents) {
    const bool byLabel = a.label().toLower().contains(query);
    const bool byDescription = a.description && a.description->toLower().contains(query);
    if (byLabel || byDescription) out.push_back(a);
  }
  return out;
}

void AgentPickerModel::setAgents(QList<AgentInfo> agents, const QString& currentAgent) {
  beginResetModel();
  agents_ = std::move(agents);
  current_ = currentAgent;
  endResetModel();
}

int AgentPickerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : agents_.size(); }

QVariant AgentPickerModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= agents_.size()) return {};
  const AgentInfo& a = agents_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return a.label();
    case Qt::AccessibleTextRole:
      return a.agentName == current_ ? tr("%1, current agent").arg(a.label()) : a.label();
    case AgentNameRole:
      return a.agentName;
    case DescriptionRole:
      return a.description.value_or(QString());
    case CurrentRole:
      return a.agentName == current_;
    case InitialRole:
      return a.label().isEmpty() ? QStringLiteral("?") : a.label().left(1).toUpper();
    default:
      return {};
  }
}

namespace {

/// One compact agent row: the initial in a tinted circle, the label, the description on
/// one line, and a tick on the current agent.
class AgentRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool described = !index.data(AgentPickerModel::DescriptionRole).toString().isEmpty();
    return {option.rect.width(), described ? 48 : 38};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool dark = AppTheme::isDark(option.widget);
    const QRect row = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) p->fillRect(row, AppTheme::themeFor(option.widget).hoverOverlay);
    if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
      const FocusRingLook& ring = focusRingFor(option.widget);
      p->setPen(QPen(ring.color, ring.width));
      p->drawRoundedRect(QRectF(row).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
    }
    const QString name = index.data(AgentPickerModel::AgentNameRole).toString();
    const QColor color = AppTheme::agentColor(name);
    const QRectF circle(row.left() + 12, row.center().y() - 13, 26, 26);
    p->setPen(Qt::NoPen);
    p->setBrush(withOpacity(color, 0.18));
    p->drawEllipse(circle);
    QFont initialFont = option.font;
    initialFont.setPixelSize(11);
    initialFont.setBold(true);
    p->setFont(initialFont);
    p->setPen(color);
    p->drawText(circle, Qt::AlignCenter, index.data(AgentPickerModel::InitialRole).toString());

    const bool current = index.data(AgentPickerModel::CurrentRole).toBool();
    const int textLeft = row.left() + 48;
    const int textRight = row.right() - (current ? 36 : 12);
    const QString description = index.data(AgentPickerModel::DescriptionRole).toString();
    QFont labelFont = option.font;
    labelFont.setWeight(QFont::DemiBold);
    const QFontMetrics labelMetrics(labelFont);
    const int labelTop = description.isEmpty() ? row.center().y() - labelMetrics.height() / 2 : row.top() + 6;
    p->setFont(labelFont);
    p->setPen(current ? AppTheme::primary(dark) : AppTheme::onBg(dark));
    p->drawText(QRect(textLeft, labelTop, textRight - textLeft, labelMetrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                labelMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRight - textLeft));
    if (!description.isEmpty()) {
      QFont small = option.font;
      small.setPixelSize(12);
      const QFontMetrics smallMetrics(small);
      p->setFont(small);
      p->setPen(withOpacity(AppTheme::onBg(dark), 0.38));
      p->drawText(QRect(textLeft, labelTop + labelMetrics.height() + 2, textRight - textLeft, smallMetrics.height()),
                  Qt::AlignLeft | Qt::AlignVCenter,
                  smallMetrics.elidedText(description, Qt::ElideRight, textRight - textLeft));
    }
    if (current)
      p->drawPixmap(QRect(row.right() - 28, row.center().y() - 9, 18, 18),
                    composerPixmap(ComposerIcon::CheckCircle, 18, AppTheme::primary(dark)));
    p->restore();
  }
};

}  // namespace

InlineAgentPicker::InlineAgentPicker(AgentsCubit& agents, ChatCubit& chat, HomeCubit& home, QString currentAgent,
                                     std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      agents_(agents),
      chat_(chat),
      home_(home),
      currentAgent_(std::move(currentAgent)),
      onClose_(std::move(onClose)),
      search_(new QLineEdit(this)),
      model_(new AgentPickerModel(this)),
      list_(new QListView(this)),
      none_(new QLabel(tr("No agents found"), this)) {
  setObjectName(QStringLiteral("InlineAgentPicker"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  QFrame* header = panelHeaderBar(this);
  header->setObjectName(QStringLiteral("pickerHeader"));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(12, 8, 8, 8);
  auto* icon = new QLabel(header);
  headerRow->addWidget(icon);
  auto* title = new QLabel(tr("Switch Agent"), header);
  title->setProperty("hvText", QStringLiteral("titleSmall"));
  title->setProperty("hvTone", QStringLiteral("primary"));
  headerRow->addWidget(title, 1);
  auto* close = new QToolButton(header);
  close->setToolTip(tr("Close"));
  close->setAutoRaise(true);
  headerRow->addWidget(close);
  layout->addWidget(header);
  layout->addWidget(panelHeaderDivider(this));

  search_->setPlaceholderText(tr("Search agents…"));
  search_->setAccessibleName(tr("Search agents"));
  QAction* lens = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
  // The glyphs are pictures in the theme's colours: made again for the other look.
  auto paintGlyphs = [this, icon, close, lens] {
    const bool dark = AppTheme::isDark(this);
    icon->setPixmap(composerPixmap(ComposerIcon::ManageAccounts, 16, AppTheme::primary(dark)));
    close->setIcon(composerIcon(ComposerIcon::Close, 16, AppTheme::muted(dark)));
    lens->setIcon(composerIcon(ComposerIcon::Search, 16, AppTheme::muted(dark)));
  };
  paintGlyphs();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, paintGlyphs);
  search_->setClearButtonEnabled(true);
  auto* searchBox = new QVBoxLayout;
  searchBox->setContentsMargins(10, 8, 10, 6);
  searchBox->addWidget(search_);
  layout->addLayout(searchBox);

  list_->setModel(model_);
  list_->setItemDelegate(new AgentRowDelegate(list_));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setAccessibleName(tr("Agents"));
  list_->installEventFilter(this);
  layout->addWidget(list_, 1);
  none_->setAlignment(Qt::AlignCenter);
  none_->setProperty("hvTone", QStringLiteral("muted"));
  layout->addWidget(none_, 1);
  search_->installEventFilter(this);

  connect(close, &QToolButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    query_ = text.toLower();
    render();
  });
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { pick(index.row()); });
  connect(&agents_, &CubitBase::changed, this, &InlineAgentPicker::render);
  render();
}

bool InlineAgentPicker::showsNoAgents() const { return !none_->isHidden(); }

void InlineAgentPicker::render() {
  const auto* loaded = std::get_if<AgentsLoaded>(&agents_.state());
  const QList<AgentInfo> listed = filterAgents(loaded ? loaded->agents : QList<AgentInfo>{}, query_);
  model_->setAgents(listed, currentAgent_);
  list_->setVisible(!listed.isEmpty());
  none_->setVisible(listed.isEmpty());
}

void InlineAgentPicker::pick(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  const AgentInfo agent = model_->agent(row);
  agents_.selectAgent(agent, home_);
  chat_.switchAgent(agent.agentName);
  if (onClose_) onClose_();
}

void InlineAgentPicker::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Ready to type a filter as soon as the picker shows.
  QTimer::singleShot(0, search_, [field = search_] { field->setFocus(Qt::OtherFocusReason); });
}

bool InlineAgentPicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape) {
    if (onClose_) onClose_();
    return true;
  }
  if (watched == search_ && key->key() == Qt::Key_Down && model_->rowCount() > 0) {
    list_->setFocus(Qt::TabFocusReason);
    list_->setCurrentIndex(model_->index(0));
    return true;
  }
  if (watched == list_ &&
      (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
    pick(list_->currentIndex().row());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace hv
