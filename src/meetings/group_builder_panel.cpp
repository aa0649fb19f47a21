#include "meetings/group_builder_panel.h"

#include "agents/agents_cubit.h"
#include "meetings/agent_drag.h"
#include "meetings/agent_group_cubit.h"
#include "meetings/groups_rules.h"
#include "meetings/meeting_icons.h"
#include "notes/ui/tag_widgets.h"
#include "shared/ui/card_dialog.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/switch_button.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

/// Reordering a member inside the members area: the row's index travels.
const QString kMemberMime = QStringLiteral("application/x-halvenor-group-member");

QColor groupBuilderPanelAlpha(QColor c, qreal a) {
  c.setAlphaF(a);
  return c;
}

/// `_SectionLabel`: the caption in bold small type, a hairline filling the row, then the
/// trailing text if given.
QWidget* sectionLabel(const QString& text, const QString& trailing, QWidget* parent, QLabel** captionOut = nullptr) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 10, 0, 2);
  h->setSpacing(8);
  auto* caption = new QLabel(text, row);
  QFont f = caption->font();
  f.setWeight(QFont::Bold);
  f.setPointSizeF(f.pointSizeF() * 0.9);
  caption->setFont(f);
  h->addWidget(caption);
  auto* line = new QFrame(row);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  h->addWidget(line, 1);
  if (!trailing.isEmpty()) {
    auto* t = new QLabel(trailing, row);
    QFont small = t->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    t->setFont(small);
    t->setStyleSheet(QStringLiteral("color:%1").arg(AppTheme::muted(AppTheme::isDark(parent)).name()));
    h->addWidget(t);
  }
  if (captionOut) *captionOut = caption;
  return row;
}

QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setBuddy(buddy);
  return l;
}

void clearFlow(FlowLayout* flow) {
  while (QLayoutItem* item = flow->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

/// A chip-like push button ("Add topic", a topic, a template).
QPushButton* chipButton(const QIcon& icon, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(icon, text, parent);
  b->setCursor(Qt::PointingHandCursor);
  b->setProperty("hvChip", true);
  return b;
}

/// Asks for one line of text in a card dialog; none when cancelled or dismissed.
QCoro::Task<std::optional<QString>> askLine(QWidget* parent, QString title, QString hint, QString note,
                                            QString accessibleName) {
  QPointer<CardDialog> dialog = new CardDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->setTitle(title);
  auto* content = new QWidget();
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  auto* field = new QLineEdit(content);
  field->setObjectName(QStringLiteral("DialogField"));
  field->setPlaceholderText(hint);
  field->setAccessibleName(accessibleName);
  field->setMinimumWidth(300);
  col->addWidget(field);
  if (!note.isEmpty()) {
    auto* n = new QLabel(note, content);
    QFont small = n->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    n->setFont(small);
    n->setStyleSheet(QStringLiteral("color:%1").arg(AppTheme::muted(AppTheme::isDark(parent)).name()));
    col->addWidget(n);
  }
  dialog->setContent(content);
  QPushButton* cancel = dialog->addAction(QObject::tr("Cancel"), CardDialog::ActionKind::Text);
  QPushButton* add = dialog->addAction(QObject::tr("Add"), CardDialog::ActionKind::Primary);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(add, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
  add->setAutoDefault(false);
  dialog->open();
  field->setFocus();
  const int result = co_await dialogFinished(dialog.data());
  std::optional<QString> out;
  if (dialog && result == QDialog::Accepted) out = field->text();
  if (dialog) dialog->deleteLater();
  co_return out;
}

/// One member row: a badge in the agent's colour, the name, a drag handle and a remove
/// button. Alt+Up and Alt+Down on the row move the member.
class MemberRow : public QFrame {
 public:
  MemberRow(const QString& name, int index, QWidget* parent) : QFrame(parent), index_(index) {
    setObjectName(QStringLiteral("member-") + name);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(name);
    setAccessibleDescription(QObject::tr("Member %1. Alt+Up or Alt+Down moves it, Delete removes it").arg(index + 1));
    const bool dark = AppTheme::isDark(parent);
    const QColor color = AppTheme::agentColor(name);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(6, 3, 4, 3);
    h->setSpacing(8);
    auto* badge = new QLabel(this);
    QPixmap pix(QSize(24, 24) * 2);
    pix.setDevicePixelRatio(2);
    pix.fill(Qt::transparent);
    {
      QPainter p(&pix);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(groupBuilderPanelAlpha(color, 0.18));
      p.drawEllipse(QRectF(0, 0, 24, 24));
      p.drawPixmap(QRect(5, 5, 14, 14), meetingPixmap(MeetingIcon::Robot, 14, color));
    }
    badge->setPixmap(pix);
    h->addWidget(badge);
    auto* label = new QLabel(name, this);
    h->addWidget(label, 1);
    handle_ = new QLabel(this);
    handle_->setPixmap(meetingPixmap(MeetingIcon::DragHandle, 16, AppTheme::muted(dark)));
    handle_->setCursor(Qt::SizeAllCursor);
    handle_->setToolTip(QObject::tr("Drag to reorder"));
    h->addWidget(handle_);
    remove_ = new QToolButton(this);
    remove_->setAutoRaise(true);
    remove_->setIcon(meetingIcon(MeetingIcon::Close, 14, AppTheme::muted(dark)));
    remove_->setToolTip(QObject::tr("Remove %1").arg(name));
    remove_->setAccessibleName(QObject::tr("Remove %1").arg(name));
    h->addWidget(remove_);
    setStyleSheet(QStringLiteral("MemberRow, QFrame#%1{border:1px solid %2;border-radius:8px;}")
                      .arg(objectName(), AppTheme::border(dark).name()));
    handle_->installEventFilter(this);
  }

  QToolButton* removeButton() const { return remove_; }
  std::function<void(int delta)> onMove;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == handle_) {
      if (event->type() == QEvent::MouseButtonPress) {
        pressPos_ = static_cast<QMouseEvent*>(event)->position().toPoint();
      } else if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if ((at - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
          auto* drag = new QDrag(this);
          auto* data = new QMimeData();
          data->setData(kMemberMime, QByteArray::number(index_));
          drag->setMimeData(data);
          drag->setPixmap(grab());
          drag->exec(Qt::MoveAction);
          return true;
        }
      }
    }
    return QFrame::eventFilter(watched, event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->modifiers() == Qt::AltModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
      if (onMove) onMove(event->key() == Qt::Key_Up ? -1 : 1);
      return;
    }
    if (event->key() == Qt::Key_Delete) {
      remove_->click();
      return;
    }
    QFrame::keyPressEvent(event);
  }

 private:
  int index_;
  QLabel* handle_;
  QToolButton* remove_;
  QPoint pressPos_;
};

}  // namespace

// ---- _RoundsSpinner ------------------------------------------------------------------

_RoundsSpinner::_RoundsSpinner(int value, int min, int max, QWidget* parent)
    : QWidget(parent),
      value_(std::clamp(value, min, max)),
      min_(min),
      max_(max),
      minus_(new QToolButton(this)),
      label_(new QLabel(this)),
      plus_(new QToolButton(this)) {
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(4);
  minus_->setToolTip(tr("Fewer rounds"));
  minus_->setAccessibleName(tr("Fewer rounds"));
  plus_->setToolTip(tr("More rounds"));
  plus_->setAccessibleName(tr("More rounds"));
  QFont bold = label_->font();
  bold.setWeight(QFont::Bold);
  label_->setFont(bold);
  label_->setMinimumWidth(18);
  label_->setAlignment(Qt::AlignCenter);
  h->addWidget(minus_);
  h->addWidget(label_);
  h->addWidget(plus_);
  connect(minus_, &QToolButton::clicked, this, [this] {
    if (value_ > min_) emit changed(value_ - 1);
  });
  connect(plus_, &QToolButton::clicked, this, [this] {
    if (value_ < max_) emit changed(value_ + 1);
  });
  render();
}

void _RoundsSpinner::setValue(int value) {
  value_ = std::clamp(value, min_, max_);
  render();
}

void _RoundsSpinner::render() {
  label_->setText(QString::number(value_));
  label_->setAccessibleName(tr("%1 rounds").arg(value_));
  minus_->setEnabled(value_ > min_);
  plus_->setEnabled(value_ < max_);
  const bool dark = AppTheme::isDark(this);
  const QColor on = AppTheme::onBg(dark);
  // A disabled box shows its icon at 30 %.
  minus_->setIcon(QIcon(meetingPixmap(MeetingIcon::Minus, 14, value_ > min_ ? on : groupBuilderPanelAlpha(on, 0.3))));
  plus_->setIcon(QIcon(meetingPixmap(MeetingIcon::Add, 14, value_ < max_ ? on : groupBuilderPanelAlpha(on, 0.3))));
}

// ---- _AgentChip ----------------------------------------------------------------------

_AgentChip::_AgentChip(AgentInfo agent, QWidget* parent)
    : QAbstractButton(parent), agent_(std::move(agent)), color_(AppTheme::agentColor(agent_.agentName)) {
  setObjectName(QStringLiteral("agent-") + agent_.agentName);
  setText(agentChipLabel(agent_.label()));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(agent_.label());
  setAccessibleDescription(tr("Adds %1 to the group").arg(agent_.agentName));
  if (agent_.description) setToolTip(*agent_.description);
}

QSize _AgentChip::sizeHint() const {
  const QFontMetrics fm(font());
  return {fm.horizontalAdvance(text()) + 16 + 14 + 14, fm.height() + 10};
}

void _AgentChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (dragging_) p.setOpacity(0.3);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(r, r.height() / 2, r.height() / 2);
  p.fillPath(path, groupBuilderPanelAlpha(color_, underMouse() ? 0.22 : 0.13));
  const bool ring = showsFocusIndicator(this);
  p.setPen(QPen(ring ? color_ : groupBuilderPanelAlpha(color_, 0.4), ring ? 2 : 1));
  p.drawPath(path);
  // On the light palette the agent's colour is darkened so its label stays readable.
  const QColor ink = AppTheme::isDark(this) ? color_ : color_.darker(150);
  p.drawPixmap(QRect(8, (height() - 14) / 2, 14, 14), meetingPixmap(MeetingIcon::Robot, 14, ink));
  p.setPen(ink);
  p.drawText(QRect(26, 0, width() - 32, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void _AgentChip::mousePressEvent(QMouseEvent* event) {
  pressPos_ = event->position().toPoint();
  QAbstractButton::mousePressEvent(event);
}

void _AgentChip::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) ||
      (event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
    return QAbstractButton::mouseMoveEvent(event);
  setDown(false);
  auto* data = new QMimeData();
  setAgentPayload(*data, agent_);
  QPointer<_AgentChip> self(this);
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->setPixmap(grab());
  drag->setHotSpot(event->position().toPoint());
  dragging_ = true;
  update();
  drag->exec(Qt::CopyAction);
  if (!self) return;
  dragging_ = false;
  update();
}

// ---- GroupBuilderPanel ---------------------------------------------------------------

GroupBuilderPanel::GroupBuilderPanel(GroupBuilderArgs args, QWidget* parent) : QWidget(parent), args_(std::move(args)) {
  setObjectName(QStringLiteral("GroupBuilderPanel"));
  const bool dark = AppTheme::isDark(parent);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // Header.
  auto* header = new QWidget(this);
  auto* hh = new QHBoxLayout(header);
  hh->setContentsMargins(8, 6, 12, 6);
  back_ = new QToolButton(header);
  back_->setAutoRaise(true);
  back_->setIcon(meetingIcon(MeetingIcon::ArrowBack, 18, AppTheme::onBg(dark)));
  back_->setToolTip(tr("Back"));
  back_->setAccessibleName(tr("Back"));
  hh->addWidget(back_);
  title_ = new QLabel(header);
  QFont tf = title_->font();
  tf.setWeight(QFont::Bold);
  tf.setPointSizeF(tf.pointSizeF() * 1.1);
  title_->setFont(tf);
  hh->addWidget(title_, 1);
  save_ = new QPushButton(tr("Save Group"), header);
  save_->setObjectName(QStringLiteral("SaveGroup"));
  save_->setDefault(false);
  save_->setAutoDefault(false);
  save_->setProperty("hvRole", QStringLiteral("filled"));
  save_->setMinimumWidth(save_->sizeHint().width());
  saveSpinner_ = new ProgressRing(save_, 16);
  saveSpinner_->hide();
  hh->addWidget(save_);
  outer->addWidget(header);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Plain);
  outer->addWidget(rule);
  connect(back_, &QToolButton::clicked, this, [this] {
    if (args_.onBack) args_.onBack();
  });
  connect(save_, &QPushButton::clicked, this, &GroupBuilderPanel::_submit);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setAccessibleName(tr("Group form"));
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(6);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  const AgentGroup* g = args_.group ? &*args_.group : nullptr;
  name_ = new QLineEdit(g ? g->name : QString(), body);
  name_->setObjectName(QStringLiteral("GroupName"));
  name_->setAccessibleName(tr("Group name"));
  col->addWidget(fieldLabel(tr("Group name *"), name_, body));
  col->addWidget(name_);
  description_ = new QPlainTextEdit(g ? g->description.value_or(QString()) : QString(), body);
  description_->setObjectName(QStringLiteral("GroupDescription"));
  description_->setAccessibleName(tr("Description (optional)"));
  description_->setTabChangesFocus(true);
  description_->setFixedHeight(QFontMetrics(description_->font()).lineSpacing() * 2 + 16);
  col->addWidget(fieldLabel(tr("Description (optional)"), description_, body));
  col->addWidget(description_);

  auto* roundsRow = new QHBoxLayout();
  roundsRow->setSpacing(8);
  rounds_ = new _RoundsSpinner(g ? g->discussionRounds : 2, kMinRounds, kMaxRounds, body);
  roundsRow->addWidget(new QLabel(tr("Rounds:"), body));
  roundsRow->addWidget(rounds_);
  roundsRow->addSpacing(16);
  auto_ = new SwitchButton(body);
  auto_->setChecked(g && g->autoTrigger);
  auto_->setAccessibleName(tr("Auto-trigger"));
  roundsRow->addWidget(fieldLabel(tr("Auto-trigger:"), auto_, body));
  roundsRow->addWidget(auto_);
  roundsRow->addStretch(1);
  col->addLayout(roundsRow);
  connect(rounds_, &_RoundsSpinner::changed, this, [this](int v) { rounds_->setValue(v); });

  templatesBox_ = new QWidget(body);
  {
    auto* tc = new QVBoxLayout(templatesBox_);
    tc->setContentsMargins(0, 0, 0, 0);
    tc->addWidget(sectionLabel(tr("Templates"), QString(), templatesBox_));
    auto* flowHost = new QWidget(templatesBox_);
    templatesFlow_ = new FlowLayout(flowHost, 6, 6);
    tc->addWidget(flowHost);
  }
  col->addWidget(templatesBox_);

  col->addWidget(sectionLabel(tr("Available Agents"), QString(), body));
  search_ = new QLineEdit(body);
  search_->setObjectName(QStringLiteral("AgentSearch"));
  search_->setPlaceholderText(QStringLiteral("Search agents…"));
  search_->setAccessibleName(tr("Search agents"));
  search_->addAction(meetingIcon(MeetingIcon::Search, 16, AppTheme::muted(dark)), QLineEdit::LeadingPosition);
  col->addWidget(search_);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    query_ = text;
    renderAgents();
  });
  agentsSpinner_ = new ProgressRing(body, 20);
  col->addWidget(agentsSpinner_, 0, Qt::AlignHCenter);
  agentsBox_ = new QWidget(body);
  agentsFlow_ = new FlowLayout(agentsBox_, 6, 6);
  col->addWidget(agentsBox_);
  noAgents_ = new QLabel(body);
  noAgents_->setStyleSheet(QStringLiteral("color:%1").arg(AppTheme::muted(dark).name()));
  col->addWidget(noAgents_);

  col->addWidget(sectionLabel(QString(), tr("drag to reorder"), body, &membersCaption_));
  membersArea_ = new QWidget(body);
  membersArea_->setObjectName(QStringLiteral("MembersArea"));
  membersArea_->setAcceptDrops(true);
  membersArea_->installEventFilter(this);
  membersCol_ = new QVBoxLayout(membersArea_);
  membersCol_->setContentsMargins(4, 4, 4, 4);
  membersCol_->setSpacing(4);
  dropBox_ = new QLabel(membersArea_);
  dropBox_->setAlignment(Qt::AlignCenter);
  dropBox_->setFixedHeight(60);
  membersCol_->addWidget(dropBox_);
  col->addWidget(membersArea_);

  col->addWidget(sectionLabel(tr("Topic Templates (optional)"), tr("shown as chips in Start Discussion"), body));
  topicsBox_ = new QWidget(body);
  topicsFlow_ = new FlowLayout(topicsBox_, 6, 6);
  col->addWidget(topicsBox_);

  col->addWidget(sectionLabel(tr("Tags (optional)"), tr("leave empty to auto-generate"), body));
  tagsBox_ = new QWidget(body);
  tagsFlow_ = new FlowLayout(tagsBox_, 6, 6);
  col->addWidget(tagsBox_);
  col->addStretch(1);

  if (g) {
    members_ = g->memberAgentNames;
    savedTopics_ = g->savedTopics;
    tags_ = g->tags;
  }
  if (args_.agents) connect(args_.agents, &CubitBase::changed, this, &GroupBuilderPanel::renderAgents);
  render();
  name_->setFocus();
  // The agents load once the builder shows, unless someone asked already.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (args_.agents && std::holds_alternative<AgentsInitial>(args_.agents->state())) [[maybe_unused]]
          auto t = args_.agents->init();
      },
      Qt::QueuedConnection);
}

GroupBuilderPanel::~GroupBuilderPanel() = default;

void GroupBuilderPanel::setGroup(std::optional<AgentGroup> group) {
  // Bound to the group it opened with: a reload that lost the group (loading, failed)
  // must not turn an edit into a create, whose Save would duplicate the group.
  if (!args_.group || !group || group->groupId != args_.group->groupId) return;
  args_.group = std::move(group);
}

QString GroupBuilderPanel::titleText() const { return title_->text(); }
int GroupBuilderPanel::rounds() const { return rounds_->value(); }
bool GroupBuilderPanel::autoTrigger() const { return auto_->isChecked(); }

QStringList GroupBuilderPanel::templateNames() const {
  QStringList out;
  if (_isEditing()) return out;
  for (const GroupTemplate& t : groupTemplates()) out << t.name;
  return out;
}

QStringList GroupBuilderPanel::shownAgents() const { return shownAgents_; }
QString GroupBuilderPanel::noAgentsLine() const { return noAgents_->isHidden() ? QString() : noAgents_->text(); }
QList<_AgentChip*> GroupBuilderPanel::agentChips() const { return chips_; }

void GroupBuilderPanel::render() {
  title_->setText(_isEditing() ? tr("Edit Group") : tr("New Group"));
  renderTemplates();
  renderAgents();
  renderMembers();
  renderTopics();
  renderTags();
}

void GroupBuilderPanel::fixTabOrder() {
  // Rebuilt chips and rows join the end of the window's focus chain; put them back in
  // reading order.
  QList<QWidget*> order = {back_, save_, name_, description_, rounds_->minusButton(), rounds_->plusButton(), auto_};
  const auto addFlow = [&order](FlowLayout* flow) {
    for (int i = 0; i < flow->count(); ++i)
      if (QWidget* w = flow->itemAt(i)->widget()) {
        if (w->focusPolicy() & Qt::TabFocus)
          order << w;
        else
          for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->focusPolicy() & Qt::TabFocus) order << child;
      }
  };
  addFlow(templatesFlow_);
  order << search_;
  for (_AgentChip* chip : chips_) order << chip;
  for (int i = 0; i < membersCol_->count(); ++i) {
    QWidget* w = membersCol_->itemAt(i)->widget();
    if (!w || w == dropBox_) continue;
    order << w;
    for (QToolButton* b : w->findChildren<QToolButton*>()) order << b;
  }
  addFlow(topicsFlow_);
  addFlow(tagsFlow_);
  for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void GroupBuilderPanel::renderTemplates() {
  templatesBox_->setVisible(!_isEditing());
  if (templatesFlow_->count() > 0) return;
  const QColor primary = AppTheme::primary(AppTheme::isDark(this));
  const QList<GroupTemplate>& all = groupTemplates();
  for (int i = 0; i < all.size(); ++i) {
    auto* b = chipButton(meetingIcon(MeetingIcon::Sparkle, 14, primary), all[i].name, templatesBox_);
    b->setToolTip(templateTooltip(all[i]));
    connect(b, &QPushButton::clicked, this, [this, i] { applyTemplate(i); });
    templatesFlow_->addWidget(b);
  }
}

void GroupBuilderPanel::applyTemplate(int index) {
  if (index < 0 || index >= groupTemplates().size()) return;
  const TemplateResult r = hv::applyTemplate(groupTemplates()[index], name_->text(), description_->toPlainText());
  if (name_->text().isEmpty()) name_->setText(r.name);
  if (description_->toPlainText().isEmpty()) description_->setPlainText(r.description);
  rounds_->setValue(r.rounds);
}

void GroupBuilderPanel::renderAgents() {
  const AgentsState state = args_.agents ? args_.agents->state() : AgentsState(AgentsInitial{});
  agentsSpinner_->setVisible(std::holds_alternative<AgentsLoading>(state));
  QList<AgentInfo> all;
  if (const auto* loaded = std::get_if<AgentsLoaded>(&state)) all = loaded->agents;
  const QList<AgentInfo> shown = availableAgents(all, members_, query_);
  QStringList names;
  for (const AgentInfo& a : shown) names << a.agentName;
  noAgents_->setText(noAgentsText(query_, !members_.isEmpty()));
  noAgents_->setVisible(shown.isEmpty() && !std::holds_alternative<AgentsLoading>(state));
  agentsBox_->setVisible(!shown.isEmpty());
  if (names == shownAgents_ && chips_.size() == shown.size()) return;
  shownAgents_ = names;
  // Chips being dragged stay until their drag ends; the rest are rebuilt.
  clearFlow(agentsFlow_);
  chips_.clear();
  for (const AgentInfo& a : shown) {
    auto* chip = new _AgentChip(a, agentsBox_);
    connect(chip, &QAbstractButton::clicked, this, [this, chip, name = a.agentName] {
      const bool hadFocus = chip->hasFocus();
      const int at = static_cast<int>(chips_.indexOf(chip));
      addMember(name);
      // The pressed chip is gone: the keyboard stays on the chip now in its place.
      if (hadFocus) {
        if (!chips_.isEmpty())
          chips_.at(std::min(at, static_cast<int>(chips_.size()) - 1))->setFocus(Qt::TabFocusReason);
        else
          search_->setFocus(Qt::TabFocusReason);
      }
    });
    chips_ << chip;
    agentsFlow_->addWidget(chip);
    chip->show();
  }
  fixTabOrder();
}

void GroupBuilderPanel::addMember(const QString& agentName) {
  if (agentName.isEmpty() || members_.contains(agentName)) return;
  members_ = appendUnique(members_, agentName);
  renderMembers();
  renderAgents();
}

void GroupBuilderPanel::removeMember(const QString& agentName) {
  members_.removeAll(agentName);
  renderMembers();
  renderAgents();
}

void GroupBuilderPanel::moveMember(int from, int to) {
  members_ = reorderMembers(members_, from, to);
  renderMembers();
}

void GroupBuilderPanel::renderMembers() {
  membersCaption_->setText(tr("Group Members (%1)").arg(members_.size()));
  const bool dark = AppTheme::isDark(this);
  const QColor primary = AppTheme::primary(dark);
  // Rows are rebuilt: the list is short and each row is keyed by its agent.
  for (int i = membersCol_->count() - 1; i >= 0; --i) {
    QWidget* w = membersCol_->itemAt(i)->widget();
    if (w && w != dropBox_) {
      // The row may be handling the key that got here: it goes once that returns.
      membersCol_->removeWidget(w);
      w->setObjectName(QString());
      w->hide();
      w->deleteLater();
    }
  }
  dropBox_->setVisible(members_.isEmpty());
  dropBox_->setText(dropHover_ ? tr("Drop here to add") : tr("Drop agents here, or click above to add"));
  dropBox_->setStyleSheet(QStringLiteral("QLabel{border:1px %1 %2;border-radius:10px;color:%3;background:%4;}")
                              .arg(dropHover_ ? QStringLiteral("solid") : QStringLiteral("dashed"),
                                   dropHover_ ? primary.name() : AppTheme::border(dark).name(),
                                   dropHover_ ? primary.name() : AppTheme::muted(dark).name(),
                                   dropHover_ ? groupBuilderPanelAlpha(primary, 0.08).name(QColor::HexArgb)
                                              : QStringLiteral("transparent")));
  membersArea_->setStyleSheet(
      !members_.isEmpty() && dropHover_
          ? QStringLiteral("#MembersArea{border:1px solid %1;border-radius:10px;background:%2;}")
                .arg(primary.name(), groupBuilderPanelAlpha(primary, 0.05).name(QColor::HexArgb))
          : QString());
  for (int i = 0; i < members_.size(); ++i) {
    const QString name = members_[i];
    auto* row = new MemberRow(name, i, membersArea_);
    row->onMove = [this, i](int delta) {
      const int to = delta < 0 ? i - 1 : i + 2;  // the list counts "to" before the removal
      if (i + delta < 0 || i + delta >= members_.size()) return;
      moveMember(i, to);
      const QString moved = members_.value(i + delta);
      if (auto* again = membersArea_->findChild<QWidget*>(QStringLiteral("member-") + moved)) again->setFocus();
    };
    connect(row->removeButton(), &QToolButton::clicked, this, [this, name] { removeMember(name); });
    membersCol_->addWidget(row);
    row->show();
  }
  fixTabOrder();
}

bool GroupBuilderPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != membersArea_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* e = static_cast<QDragMoveEvent*>(event);
      const bool agent = e->mimeData()->hasFormat(kAgentInfoMime);
      const bool member = e->mimeData()->hasFormat(kMemberMime);
      if (!agent && !member) return false;
      e->acceptProposedAction();
      if (agent && !dropHover_) {
        dropHover_ = true;
        renderMembers();
      }
      return true;
    }
    case QEvent::DragLeave:
      if (dropHover_) {
        dropHover_ = false;
        renderMembers();
      }
      return true;
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      dropHover_ = false;
      if (const auto agent = agentPayload(e->mimeData())) {
        e->acceptProposedAction();
        addMember(agent->agentName);
      } else if (e->mimeData()->hasFormat(kMemberMime)) {
        bool ok = false;
        const int from = e->mimeData()->data(kMemberMime).toInt(&ok);
        // The row under the drop point is where the member goes.
        int to = members_.size();
        const int y = e->position().toPoint().y();
        for (int i = 0; i < membersCol_->count(); ++i) {
          QWidget* w = membersCol_->itemAt(i)->widget();
          if (!w || w == dropBox_) continue;
          if (y < w->geometry().center().y()) {
            to = i - (dropBox_ ? 1 : 0);
            break;
          }
        }
        e->acceptProposedAction();
        if (ok) moveMember(from, std::max(0, to));
      }
      renderMembers();
      return true;
    }
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void GroupBuilderPanel::addTopic(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || savedTopics_.contains(t)) return;
  savedTopics_ << t;
  renderTopics();
}

void GroupBuilderPanel::removeTopic(const QString& text) {
  savedTopics_.removeAll(text);
  renderTopics();
}

void GroupBuilderPanel::renderTopics() {
  clearFlow(topicsFlow_);
  const bool dark = AppTheme::isDark(this);
  for (const QString& topic : savedTopics_) {
    auto* b = chipButton(meetingIcon(MeetingIcon::Close, 12, AppTheme::muted(dark)), topic, topicsBox_);
    b->setLayoutDirection(Qt::RightToLeft);  // the close icon after the text
    b->setToolTip(tr("Remove topic"));
    b->setAccessibleName(tr("Remove topic %1").arg(topic));
    connect(b, &QPushButton::clicked, this, [this, topic] { removeTopic(topic); });
    topicsFlow_->addWidget(b);
    b->show();
  }
  auto* add = chipButton(meetingIcon(MeetingIcon::Add, 12, AppTheme::primary(dark)), tr("Add topic"), topicsBox_);
  add->setObjectName(QStringLiteral("AddTopic"));
  connect(add, &QPushButton::clicked, this, &GroupBuilderPanel::askTopic);
  addTopic_ = add;
  topicsFlow_->addWidget(add);
  add->show();
  fixTabOrder();
}

void GroupBuilderPanel::askTopic() {
  QCoro::connect(
      askLine(this, tr("Add Topic Template"), QStringLiteral("e.g. Plan the next sprint"), QString(), tr("Topic")),
      this, [this](std::optional<QString> text) {
        if (text) addTopic(*text);
      });
}

void GroupBuilderPanel::addTag(const QString& typed) {
  const QString tag = normaliseTag(typed);
  if (tag.isEmpty() || tags_.contains(tag)) return;
  tags_ << tag;
  renderTags();
}

void GroupBuilderPanel::removeTag(const QString& tag) {
  tags_.removeAll(tag);
  renderTags();
}

void GroupBuilderPanel::renderTags() {
  clearFlow(tagsFlow_);
  for (const QString& tag : tags_)
    tagsFlow_->addWidget(new TagChip(
        tag, [this, tag] { removeTag(tag); }, tagsBox_));
  auto* add =
      chipButton(meetingIcon(MeetingIcon::Add, 12, AppTheme::primary(AppTheme::isDark(this))), tr("Add tag"), tagsBox_);
  add->setObjectName(QStringLiteral("AddTag"));
  connect(add, &QPushButton::clicked, this, &GroupBuilderPanel::askTag);
  addTag_ = add;
  tagsFlow_->addWidget(add);
  add->show();
  fixTabOrder();
}

void GroupBuilderPanel::askTag() {
  QCoro::connect(askLine(this, tr("Add Tag"), QStringLiteral("e.g. auth, sprint, backend"),
                         QStringLiteral("lowercase, hyphens ok"), tr("Tag")),
                 this, [this](std::optional<QString> text) {
                   if (text) addTag(*text);
                 });
}

void GroupBuilderPanel::showMessage(const QString& text) {
  if (SnackBarHost* host = SnackBarHost::of(this)) host->showMessage(text, 4000);
  emit messageShown(text);
}

void GroupBuilderPanel::_submit() {
  if (saving_) return;
  if (const auto error = groupFormError(name_->text(), members_)) {
    showMessage(*error);
    return;
  }
  if (!args_.groups) return;
  saving_ = true;
  save_->setEnabled(false);
  save_->setText(QString());
  saveSpinner_->move((save_->width() - saveSpinner_->width()) / 2, (save_->height() - saveSpinner_->height()) / 2);
  saveSpinner_->show();
  const GroupForm form{.name = name_->text(),
                       .description = description_->toPlainText(),
                       .members = members_,
                       .rounds = rounds_->value(),
                       .autoTrigger = auto_->isChecked(),
                       .savedTopics = savedTopics_,
                       .tags = tags_};
  QCoro::Task<std::optional<AgentGroup>> task =
      args_.group ? args_.groups->updateGroup(args_.group->groupId, updateBody(form, *args_.group))
                  : args_.groups->createGroup(createBody(form, args_.projectId));
  QCoro::connect(std::move(task), this, [this](std::optional<AgentGroup> saved) {
    saving_ = false;
    save_->setEnabled(true);
    save_->setText(tr("Save Group"));
    saveSpinner_->hide();
    emit saveFinished(saved.has_value());
    // A failed save leaves everything as it was, Save usable again.
    if (saved && args_.onSaved) args_.onSaved(*saved);
  });
}

}  // namespace hv
