#include "window/ui/home_footer.h"

#include "projects/project_indexing_cubit.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVariantAnimation>

namespace hv {

namespace {
constexpr int kPulseMs = 900;
constexpr int kMarkSize = 13;
constexpr int kBarWidth = 72;
constexpr int kBarHeight = 4;

QFont labelFont(const QWidget* w) {
  QFont f = w->font();
  f.setPointSizeF(8.6);  // label-small at 11.5 px
  return f;
}
}  // namespace

PulsingDot::PulsingDot(QWidget* parent) : QWidget(parent), pulse_(new QVariantAnimation(this)) {
  setFixedSize(8, 8);
  pulse_->setStartValue(0.4);
  pulse_->setEndValue(1.0);
  pulse_->setDuration(kPulseMs);
  pulse_->setEasingCurve(QEasingCurve::InOutQuad);
  connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    opacity_ = v.toDouble();
    update();
  });
  // Forth and back: the direction turns at each end.
  connect(pulse_, &QVariantAnimation::finished, this, [this] {
    pulse_->setDirection(pulse_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                            : QAbstractAnimation::Forward);
    pulse_->start();
  });
}

bool PulsingDot::isPulsing() const { return pulse_->state() == QAbstractAnimation::Running; }

void PulsingDot::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  pulse_->start();
}

void PulsingDot::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  pulse_->stop();
}

void PulsingDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor c = AppTheme::warningOf(this);
  c.setAlphaF(opacity_);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(rect());
}

IndexingIndicator::IndexingIndicator(ProjectIndexingCubit& indexing, QWidget* parent)
    : QAbstractButton(parent),
      indexing_(indexing),
      dot_(new PulsingDot(this)),
      icon_(new QLabel(this)),
      label_(new QLabel(this)),
      bar_(new QProgressBar(this)) {
  setObjectName(QStringLiteral("IndexingIndicator"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(6);
  row->addWidget(dot_, 0, Qt::AlignVCenter);
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  row->addWidget(label_, 0, Qt::AlignVCenter);
  row->addSpacing(2);
  row->addWidget(bar_, 0, Qt::AlignVCenter);
  label_->setFont(labelFont(this));
  bar_->setFixedSize(kBarWidth, kBarHeight);
  bar_->setTextVisible(false);
  bar_->setRange(0, 100);
  bar_->setAccessibleName(QStringLiteral("Indexing progress"));
  connect(this, &QAbstractButton::clicked, this, &IndexingIndicator::showSnack);
  connect(&indexing_, &CubitBase::changed, this, &IndexingIndicator::render);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &IndexingIndicator::render);
  render();
}

QString IndexingIndicator::labelText() const { return label_->isHidden() ? QString() : label_->text(); }

QSize IndexingIndicator::sizeHint() const { return layout()->sizeHint(); }

void IndexingIndicator::render() {
  look_ = home_rules::indexingLook(indexing_.state());
  using Mark = home_rules::IndexingLook::Mark;
  setVisible(look_.mark != Mark::None);
  dot_->setVisible(look_.mark == Mark::Pulse);
  const bool dark = AppTheme::isDark(this);
  icon_->setVisible(look_.mark == Mark::Ready || look_.mark == Mark::Failed);
  if (look_.mark == Mark::Ready)
    icon_->setPixmap(glyphPixmap(GlyphIcon::CheckCircle, kMarkSize, AppTheme::successOf(this), devicePixelRatioF()));
  if (look_.mark == Mark::Failed)
    icon_->setPixmap(glyphPixmap(GlyphIcon::ErrorOutline, kMarkSize, AppTheme::dangerOf(this), devicePixelRatioF()));
  label_->setText(look_.label);
  label_->setVisible(!look_.label.isEmpty());
  QPalette labelPalette = label_->palette();
  labelPalette.setColor(QPalette::WindowText, AppTheme::muted(dark));
  label_->setPalette(labelPalette);
  bar_->setVisible(look_.progress.has_value());
  if (look_.progress) bar_->setValue(qRound(*look_.progress * 100));
  QColor track = AppTheme::onBg(dark);
  track.setAlphaF(0.12);
  bar_->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:2px;}"
                                     "QProgressBar::chunk{background:%2;border-radius:2px;}")
                          .arg(track.name(QColor::HexArgb), AppTheme::warningOf(this).name(QColor::HexArgb)));
  setToolTip(look_.tooltip);
  setAccessibleName(look_.tooltip);
  updateGeometry();
}

void IndexingIndicator::showSnack() {
  if (look_.tooltip.isEmpty()) return;
  SnackBarHost* host = SnackBarHost::of(this);
  if (!host) host = new SnackBarHost(window());
  host->showMessage(look_.tooltip, look_.snackMs);
}

void IndexingIndicator::paintEvent(QPaintEvent*) {
  if (!showsFocusIndicator(this)) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(AppTheme::primary(AppTheme::isDark(this)), 1.2));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

FooterBar::FooterBar(ProjectIndexingCubit& indexing, QWidget* parent)
    : QWidget(parent), indicator_(new IndexingIndicator(indexing, this)) {
  setObjectName(QStringLiteral("FooterBar"));
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 12, 0);
  auto* mark = new QLabel(QStringLiteral("Halvenor"), this);
  mark->setFont(labelFont(this));
  mark->setAlignment(Qt::AlignCenter);
  mark->setObjectName(QStringLiteral("FooterMark"));
  // The mark stays centred: a stretch on each side, the indicator over the right one.
  row->addStretch(1);
  row->addWidget(mark);
  row->addStretch(1);
  row->addWidget(indicator_, 0, Qt::AlignVCenter);
}

void FooterBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AppTheme::surface(AppTheme::isDark(this)));
}

}  // namespace hv
