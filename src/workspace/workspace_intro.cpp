#include "workspace/workspace_intro.h"

#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"
#include "workspace/workspace_tabs.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv {

namespace {

/// The 72-pixel rounded square with the primary gradient and a white sparkle.
class IntroBadge : public QWidget {
 public:
  IntroBadge(bool isDark, QWidget* parent) : QWidget(parent), isDark_(isDark) {
    setFixedSize(72, 72);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    QColor glow = AppTheme::primary(isDark);
    glow.setAlphaF(0.35);
    shadow->setColor(glow);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    setGraphicsEffect(shadow);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    const QColor primary = AppTheme::primary(isDark_);
    QColor faded = primary;
    faded.setAlphaF(0.6);
    g.setColorAt(0, primary);
    g.setColorAt(1, faded);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(rect(), 20, 20);
    workspaceIcon(WorkspaceIcon::Sparkle, 34, Qt::white).paint(&p, QRect(19, 19, 34, 34));
  }

 private:
  bool isDark_;
};

QLabel* text(const QString& s, const QColor& color, int px, int weight, QWidget* parent) {
  auto* l = new QLabel(s, parent);
  l->setTextFormat(Qt::PlainText);  // the error view shows the service's message
  l->setWordWrap(true);
  QFont f = l->font();
  f.setPixelSize(px);
  f.setWeight(static_cast<QFont::Weight>(weight));
  l->setFont(f);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}

}  // namespace

_WelcomeIntroScreen::_WelcomeIntroScreen(bool isDark, std::function<void()> onStart, QWidget* parent)
    : QWidget(parent), start_(new QPushButton(this)) {
  setAccessibleName(tr("Welcome"));
  auto* outer = new QHBoxLayout(this);
  outer->addStretch(1);
  auto* card = new QWidget(this);
  card->setMaximumWidth(420);
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  outer->addWidget(card, 20, Qt::AlignVCenter);
  outer->addStretch(1);
  auto* col = new QVBoxLayout(card);
  col->setSpacing(10);
  col->addWidget(new IntroBadge(isDark, card), 0, Qt::AlignHCenter);
  col->addSpacing(8);
  auto* title = text(tr("Welcome to Halvenor"), AppTheme::onBg(isDark), 24, QFont::Bold, card);
  QFont tf = title->font();
  tf.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
  title->setFont(tf);
  title->setAlignment(Qt::AlignHCenter);
  col->addWidget(title);
  auto* lead = text(tr("Your AI-powered workspace for planning, executing, and tracking projects — together with "
                       "your team of AI agents."),
                    AppTheme::muted(isDark), 14, QFont::Normal, card);
  lead->setAlignment(Qt::AlignHCenter);
  col->addWidget(lead);
  col->addSpacing(12);
  const struct {
    WorkspaceIcon icon;
    QString label;
    QString description;
  } features[] = {
      {WorkspaceIcon::Plans, tr("AI-Powered Planning"),
       tr("Create structured plans with objectives. Let agents execute them step by step.")},
      {WorkspaceIcon::Groups, tr("Board Meetings"),
       tr("Run agent group discussions that synthesise proposals and decisions into plans.")},
      {WorkspaceIcon::Timeline, tr("Live Timeline"),
       tr("Every action is logged — see exactly what happened, when, and why.")},
  };
  for (const auto& f : features) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    auto* tile = new QLabel(card);
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    QColor tint = AppTheme::primary(isDark);
    tint.setAlphaF(0.10);
    tile->setStyleSheet(QStringLiteral("background:%1;border-radius:9px;").arg(tint.name(QColor::HexArgb)));
    tile->setPixmap(workspaceIcon(f.icon, 18, AppTheme::primary(isDark)).pixmap(18, 18));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout();
    words->setSpacing(2);
    words->addWidget(text(f.label, AppTheme::onBg(isDark), 13, QFont::Bold, card));
    words->addWidget(text(f.description, AppTheme::muted(isDark), 12, QFont::Normal, card));
    row->addLayout(words, 1);
    col->addLayout(row);
  }
  col->addSpacing(14);
  start_->setObjectName(QStringLiteral("getStarted"));
  start_->setText(tr("Get Started"));
  start_->setIcon(workspaceIcon(WorkspaceIcon::Rocket, 18, Qt::white));
  start_->setMinimumHeight(44);
  start_->setDefault(true);
  start_->setCursor(Qt::PointingHandCursor);
  QFont bf = start_->font();
  bf.setPixelSize(15);
  bf.setWeight(QFont::DemiBold);
  start_->setFont(bf);
  start_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:10px;}"
                                       "QPushButton:focus{border:2px solid %2;}")
                            .arg(AppTheme::primary(isDark).name(), AppTheme::onBg(isDark).name()));
  connect(start_, &QPushButton::clicked, this, [onStart = std::move(onStart)] {
    if (onStart) onStart();
  });
  col->addWidget(start_);
  auto* note = text(tr("Your default workspace will be created automatically."), AppTheme::muted(isDark), 11,
                    QFont::Normal, card);
  note->setAlignment(Qt::AlignHCenter);
  col->addWidget(note);
  setFocusProxy(start_);
}

QWidget* makeWorkspaceSpinner(bool, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setAccessibleName(QObject::tr("Loading"));
  auto* l = new QVBoxLayout(w);
  l->addWidget(new ProgressRing(w, 28), 0, Qt::AlignCenter);
  return w;
}

WorkspaceErrorView makeWorkspaceErrorView(WorkspaceErrorOptions options, QWidget* parent) {
  WorkspaceErrorView out;
  out.view = new QWidget(parent);
  auto* col = new QVBoxLayout(out.view);
  col->addStretch(1);
  auto* icon = new QLabel(out.view);
  icon->setPixmap(workspaceIcon(WorkspaceIcon::Error, 40, AppTheme::warning(options.isDark)).pixmap(40, 40));
  col->addWidget(icon, 0, Qt::AlignHCenter);
  out.message = text(options.message, AppTheme::onBg(options.isDark), 12, QFont::Normal, out.view);
  out.message->setAlignment(Qt::AlignHCenter);
  out.message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  col->addWidget(out.message);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  out.retry = new QPushButton(workspaceIcon(WorkspaceIcon::Sync, 16, AppTheme::primary(options.isDark)),
                              QObject::tr("Retry"), out.view);
  out.retry->setDefault(true);
  QObject::connect(out.retry, &QPushButton::clicked, out.view, [f = options.onRetry] {
    if (f) f();
  });
  row->addWidget(out.retry);
  if (options.onClose) {
    out.close = new QPushButton(workspaceIcon(WorkspaceIcon::Close, 16, AppTheme::muted(options.isDark)),
                                QObject::tr("Close"), out.view);
    QObject::connect(out.close, &QPushButton::clicked, out.view, [f = options.onClose] { f(); });
    row->addWidget(out.close);
  }
  row->addStretch(1);
  col->addLayout(row);
  col->addStretch(1);
  out.view->setFocusProxy(out.retry);
  return out;
}

}  // namespace hv
