#include "agents_board/agent_detail_view.h"

#include "agents_board/agent_editor_parts.h"
#include "agents_board/agent_icons.h"
#include "core/readable_identifier.h"
#include "shared/ui/glyph_icons.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>

namespace hv {

namespace {

IconPainter badgeIcon(const AgentInfo& agent) {
  if (agent.agentType == QLatin1String("PLATFORM_SERVICE"))
    return [](int size, const QColor& c) { return agentIconPixmap(AgentIcon::Hub, size, c); };
  return [](int size, const QColor& c) { return glyphPixmap(GlyphIcon::SmartToy, size, c); };
}

/// A rounded square tinted with the agent's colour holding its icon.
class Badge : public QWidget {
 public:
  Badge(const AgentInfo& agent, int size, QWidget* parent)
      : QWidget(parent), icon_(badgeIcon(agent)), colour_(AppTheme::agentColor(agent.agentName)), size_(size) {
    setFixedSize(size, size);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(colour_, AppTheme::isDark(this) ? 0.22 : 0.15));
    p.drawRoundedRect(rect(), size_ / 4.0, size_ / 4.0);
    const int icon = size_ / 2;
    p.drawPixmap(QRect((size_ - icon) / 2, (size_ - icon) / 2, icon, icon), icon_(icon, colour_));
  }

 private:
  IconPainter icon_;
  QColor colour_;
  int size_;
};

}  // namespace

_DetailRow::_DetailRow(const QString& label, const QString& value, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(8);
  auto* l = new QLabel(label, this);
  l->setFixedWidth(90);
  l->setProperty("hvText", QStringLiteral("labelMedium"));
  l->setProperty("hvTone", QStringLiteral("muted"));
  QFont f = l->font();
  f.setWeight(QFont::DemiBold);
  l->setFont(f);
  row->addWidget(l, 0, Qt::AlignTop);
  auto* v = new QLabel(value, this);
  v->setTextFormat(Qt::PlainText);  // the agent's own fields
  v->setWordWrap(true);
  v->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  v->setProperty("hvText", QStringLiteral("bodyMedium"));
  v->setAccessibleName(label);
  row->addWidget(v, 1);
}

_AgentDetailView::_AgentDetailView(AgentInfo agent, std::function<void()> onBack, std::function<void()> onChat,
                                   std::function<void()> onEdit, QWidget* parent)
    : QWidget(parent), agent_(std::move(agent)) {
  setObjectName(QStringLiteral("AgentDetail"));
  setAccessibleName(agent_.label());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new _Bar(true, this);
  auto* hrow = header->row();
  auto* back = new _IconBtn([](int s, const QColor& c) { return glyphPixmap(GlyphIcon::ArrowBack, s, c); },
                            tr("Back to agents"), {}, header);
  back->setObjectName(QStringLiteral("AgentDetailBack"));
  connect(back, &QAbstractButton::clicked, this, [onBack] {
    if (onBack) onBack();
  });
  hrow->addWidget(back);
  const QColor tint = AppTheme::agentColor(agent_.agentName);
  hrow->addWidget(new _IconLabel([](int s, const QColor& c) { return glyphPixmap(GlyphIcon::SmartToy, s, c); }, 18,
                                 [tint](bool) { return tint; }, header));
  auto* title = new QLabel(agent_.label(), header);
  title->setTextFormat(Qt::PlainText);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  title->setProperty("hvText", QStringLiteral("titleSmall"));
  hrow->addWidget(title, 1);
  auto* chat = new QPushButton(tr("Chat"), header);
  chat->setObjectName(QStringLiteral("AgentDetailChat"));
  chat->setProperty("hvRole", QStringLiteral("filled"));
  chat->setFixedHeight(32);
  chat->setIcon(glyphIcon(GlyphIcon::ChatBubbleOutline, 14, QColor(Qt::white)));
  connect(chat, &QPushButton::clicked, this, [onChat] {
    if (onChat) onChat();
  });
  hrow->addWidget(chat);
  if (onEdit) {
    auto* edit = new QPushButton(tr("Edit"), header);
    edit->setObjectName(QStringLiteral("AgentDetailEdit"));
    edit->setProperty("hvRole", QStringLiteral("outlined"));
    edit->setFixedHeight(32);
    edit->setIcon(agentIcon(AgentIcon::Edit, 14, AppTheme::primary(AppTheme::isDark(this))));
    connect(edit, &QPushButton::clicked, this, onEdit);
    hrow->addWidget(edit);
  }
  column->addWidget(header);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, back, &QAbstractButton::click);

  const _ScrollColumn area = scrollColumn(tr("Agent details"), 16, 4, this);
  auto* scroll = area.scroll;
  auto* body = area.body;
  auto* col = area.column;
  auto* identity = new QFrame(body);
  identity->setProperty("hvRole", QStringLiteral("card"));
  auto* irow = new QHBoxLayout(identity);
  irow->setContentsMargins(14, 14, 14, 14);
  irow->setSpacing(12);
  irow->addWidget(new Badge(agent_, 56, identity));
  auto* names = new QVBoxLayout;
  auto* label = new QLabel(agent_.label(), identity);
  label->setTextFormat(Qt::PlainText);
  label->setFont(bold);
  label->setProperty("hvText", QStringLiteral("titleMedium"));
  label->setWordWrap(true);
  names->addWidget(label);
  auto* name = new QLabel(agent_.agentName, identity);
  name->setTextFormat(Qt::PlainText);
  name->setFont(QFont(AppTheme::monoFamily()));
  name->setProperty("hvTone", QStringLiteral("muted"));
  name->setTextInteractionFlags(Qt::TextSelectableByMouse);
  names->addWidget(name);
  irow->addLayout(names, 1);
  col->addWidget(identity);
  col->addSpacing(10);
  col->addWidget(new _DetailRow(tr("Type"), readableIdentifier(agent_.agentType), body));
  col->addWidget(new _DetailRow(tr("Service"), agent_.serviceOwner, body));
  if (agent_.description && !agent_.description->isEmpty())
    col->addWidget(new _DetailRow(tr("Description"), *agent_.description, body));
  col->addWidget(new _DetailRow(tr("Editable"), agent_.editable ? tr("Yes") : tr("No"), body));
  col->addStretch(1);
  column->addWidget(scroll, 1);
  setFocusProxy(chat);
}

}  // namespace hv
