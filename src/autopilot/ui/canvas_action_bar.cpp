#include "autopilot/ui/canvas_action_bar.h"

#include "autopilot/ui/canvas_gate_dialogs.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/switch_button.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

QLabel* actionBarPlain(const QString& text, const QColor& color, QWidget* parent, bool wrap = true) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrap);
  // A sheet of its own: a palette set by hand does not survive the application's sheet.
  label->setStyleSheet(QStringLiteral("QLabel{color:%1;}").arg(color.name()));
  return label;
}

/// A box tinted with a colour.
class TintBox : public QWidget {
 public:
  TintBox(QColor fill, std::optional<QColor> border, QWidget* parent) : QWidget(parent), fill_(fill), border_(border) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(border_ ? QPen(*border_, 1) : Qt::NoPen);
    p.setBrush(fill_);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }

 private:
  QColor fill_;
  std::optional<QColor> border_;
};

QPushButton* gateButton(const GateButton& b, bool isDark, const QColor& tone, QWidget* parent) {
  // "&" is a label's own character here, not a mnemonic ("Freeze spine & start …").
  auto* button = new QPushButton(QString(b.label).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
  button->setAccessibleName(b.label);
  button->setMinimumHeight(32);
  button->setCursor(Qt::PointingHandCursor);
  QFont f = button->font();
  f.setPointSizeF(f.pointSizeF() * 0.92);
  button->setFont(f);
  if (b.primary) {
    button->setDefault(false);
    button->setProperty("hvButtonKind", QStringLiteral("primary"));
    // The dark palette's tones are light: dark text reads on them, white on the light ones.
    const QColor text = isDark ? AppTheme::bg(true) : QColor(Qt::white);
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:%4;border:none;border-radius:6px;"
                       "padding:4px 14px;font-weight:500;}"
                       "QPushButton:disabled{background:%2;color:%3;}")
            .arg(tone.name(), AppTheme::cardHover(isDark).name(), AppTheme::faint(isDark).name(), text.name()));
  } else {
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %2;"
                       "border-radius:6px;padding:4px 14px;}"
                       "QPushButton:disabled{color:%3;}")
            .arg(tone.name(), withOpacity(tone, 0.5).name(QColor::HexArgb), AppTheme::faint(isDark).name()));
  }
  return button;
}

}  // namespace

CanvasActionBar::CanvasActionBar(bool isDark, QWidget* parent) : QWidget(parent), isDark_(isDark) {
  setAccessibleName(tr("Run needs you"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  hide();
}

void CanvasActionBar::setRun(const RunState& run, const QList<Json>& milestones, bool minimised) {
  Shown next;
  next.kind = canvasBar(run);
  if (next.kind == CanvasBar::action) {
    next.tone = barTone(run);
    next.title = barTitle(run);
    next.minimised = minimised;
    if (minimised) {
      next.buttons = minimisedButtons(run, milestones);
    } else {
      next.reason = barReason(run);
      next.note = unattendedNote(run);
      next.setup = envSetupLines(run);
      if (run.needsSpineApproval()) next.spine = spineGate(milestones);
      next.buttons = barButtons(run, milestones);
    }
  } else if (next.kind == CanvasBar::delivered) {
    next.tone = CanvasTone::green;
    next.title = QStringLiteral("Delivered — every milestone is complete");
    next.buttons = deliveredButtons(milestones);
  }
  kind_ = next.kind;
  if (built_ && next == shown_) {
    orderTabs();
    return;
  }
  shown_ = std::move(next);
  built_ = true;
  rebuild();
}

void CanvasActionBar::rebuild() {
  // Keep the keyboard where it was: the button with the same label takes the focus back,
  // else the first button of the new gate; without a bar, the anchor. Hiding a focused
  // widget would hand the focus to the next in the chain, a row of the stream, which
  // then scrolls into view and pins the canvas.
  QString focused;
  for (const auto& [b, w] : buttons_)
    if (w && w->hasFocus()) focused = b.label;
  QPointer<QWidget> old = content_;
  const bool hadFocus = old && old->isAncestorOf(QApplication::focusWidget());
  // The old widgets go once control returns to the event loop: the click that led here
  // may still be running in one of them (the minimise toggle).
  auto retire = [&old] {
    if (!old) return;
    old->hide();
    old->deleteLater();
  };
  content_ = nullptr;
  buttons_.clear();
  title_ = nullptr;
  minimise_ = nullptr;
  if (shown_.kind == CanvasBar::none) {
    if (hadFocus && tabAnchor_) tabAnchor_->setFocus(Qt::OtherFocusReason);
    retire();
    hide();
    return;
  }
  show();

  const QColor tone = AppTheme::canvasTone(shown_.tone, isDark_);
  content_ = new QWidget(this);
  layout()->addWidget(content_);
  QWidget* const self = content_;
  auto* column = new QVBoxLayout(self);
  column->setContentsMargins(16, shown_.minimised ? 6 : 12, 16, shown_.minimised ? 6 : 12);
  column->setSpacing(8);

  auto addButtons = [&](QBoxLayout* into, QWidget* holder) {
    for (const GateButton& b : shown_.buttons) {
      auto* button = gateButton(b, isDark_, tone, holder);
      connect(button, &QPushButton::clicked, this, [this, b] {
        if (isBusy(b.action)) return;
        emit actionRequested(b);
      });
      if (into) into->addWidget(button);
      buttons_.push_back({b, button});
    }
  };

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  title_ = actionBarPlain(shown_.title, tone, self, true);
  QFont medium = title_->font();
  medium.setWeight(QFont::Medium);
  title_->setFont(medium);
  titleRow->addWidget(title_, 1);
  if (shown_.kind == CanvasBar::action) {
    if (shown_.minimised) addButtons(titleRow, self);
    auto* toggle = new QToolButton(self);
    toggle->setAutoRaise(true);
    toggle->setIcon(
        QIcon(gateIcon(shown_.minimised ? GateIcon::chevronUp : GateIcon::chevronDown, 16, AppTheme::muted(isDark_))));
    toggle->setToolTip(shown_.minimised ? tr("Restore") : tr("Minimise"));
    toggle->setAccessibleName(toggle->toolTip());
    toggle->setFocusPolicy(Qt::StrongFocus);
    connect(toggle, &QToolButton::clicked, this, &CanvasActionBar::minimiseToggled);
    minimise_ = toggle;
    titleRow->addWidget(toggle, 0, Qt::AlignTop);
  }
  column->addLayout(titleRow);

  if (shown_.kind == CanvasBar::delivered) {
    column->addWidget(actionBarPlain(
        tr("Want more? Describe it and autopilot plans it on top of what is already built — the code, the "
           "milestones and the board all stay. Check the stream above first: if any module was never checked for "
           "behaviour, the run says so there."),
        AppTheme::onBg(isDark_), self));
  }
  if (!shown_.minimised) {
    if (shown_.reason && !shown_.reason->isEmpty()) {
      auto* reason = actionBarPlain(*shown_.reason, AppTheme::onBg(isDark_), self);
      reason->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
      column->addWidget(reason);
    }
    if (shown_.note) column->addWidget(actionBarPlain(*shown_.note, AppTheme::muted(isDark_), self));
    if (shown_.setup) {
      const auto& s = *shown_.setup;
      auto* box = new TintBox(withOpacity(AppTheme::canvasAmber(isDark_), 0.10), std::nullopt, self);
      box->setAccessibleName(tr("Proposed setup"));
      auto* lines = new QVBoxLayout(box);
      lines->setContentsMargins(10, 8, 10, 8);
      lines->setSpacing(4);
      if (s.install) lines->addWidget(actionBarPlain(*s.install, AppTheme::onBg(isDark_), box));
      if (s.eta) lines->addWidget(actionBarPlain(*s.eta, AppTheme::muted(isDark_), box));
      if (!s.commands.isEmpty()) {
        // Shown for the user to read; the client never runs them.
        auto* commands = actionBarPlain(s.commands.join(QLatin1Char('\n')), AppTheme::onBg(isDark_), box);
        QFont mono(AppTheme::monoFamily());
        mono.setPointSizeF(commands->font().pointSizeF() * 0.9);
        commands->setFont(mono);
        commands->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        lines->addWidget(commands);
      }
      if (s.trigger) lines->addWidget(actionBarPlain(*s.trigger, AppTheme::muted(isDark_), box));
      column->addWidget(box);
    }
    if (shown_.spine) {
      const auto& g = *shown_.spine;
      auto* box = new TintBox(withOpacity(AppTheme::canvasBlue(isDark_), 0.08), std::nullopt, self);
      box->setAccessibleName(tr("The spine"));
      auto* lines = new QVBoxLayout(box);
      lines->setContentsMargins(10, 8, 10, 8);
      lines->setSpacing(4);
      auto* heading = actionBarPlain(g.heading, AppTheme::onBg(isDark_), box);
      heading->setFont(medium);
      lines->addWidget(heading);
      for (const QString& title : g.rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* circle = new QLabel(box);
        circle->setPixmap(gateIcon(GateIcon::circle, 12, AppTheme::muted(isDark_)));
        circle->setFixedSize(12, 12);
        line->addWidget(circle);
        auto* text = new QLabel(box);
        text->setTextFormat(Qt::PlainText);
        text->setText(title);
        text->setMinimumWidth(0);
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        text->setToolTip(title);
        line->addWidget(text, 1);
        lines->addLayout(line);
      }
      if (!g.more.isEmpty()) lines->addWidget(actionBarPlain(g.more, AppTheme::muted(isDark_), box));
      if (!g.warning.isEmpty()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* icon = new QLabel(box);
        icon->setPixmap(gateIcon(GateIcon::rule, 14, AppTheme::canvasAmber(isDark_)));
        icon->setFixedSize(14, 14);
        line->addWidget(icon, 0, Qt::AlignTop);
        line->addWidget(actionBarPlain(g.warning, AppTheme::canvasAmber(isDark_), box), 1);
        lines->addLayout(line);
      }
      lines->addWidget(
          actionBarPlain(tr("Freezing stamps these and starts the build loop — one milestone at a time, in this "
                            "order. Edit them in the planner, or drag one to chat to discuss it, before you "
                            "freeze."),
                         AppTheme::muted(isDark_), box));
      column->addWidget(box);
    }
  }
  if (!shown_.minimised || shown_.kind == CanvasBar::delivered) {
    auto* row = new QWidget(self);
    auto* flow = new FlowLayout(row, 8, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    const qsizetype before = buttons_.size();
    addButtons(nullptr, row);
    for (qsizetype i = before; i < buttons_.size(); ++i) flow->addWidget(buttons_[i].second);
    column->addWidget(row);
  }
  applyBusy();
  orderTabs();
  QWidget* target = nullptr;
  for (const auto& [b, w] : buttons_)
    if (w && b.label == focused) target = w;
  if (!target && hadFocus) {
    for (const auto& [b, w] : buttons_)
      if (w && w->isEnabled() && !target) target = w;
    if (!target) target = minimise_;
  }
  if (target) target->setFocus(Qt::OtherFocusReason);
  retire();
  update();
}

void CanvasActionBar::orderTabs() {
  // Tab reaches the gate right after the anchor: the toggle first, then the buttons.
  QWidget* previous = tabAnchor_;
  auto chain = [&previous](QWidget* next) {
    if (!next) return;
    if (previous && previous->nextInFocusChain() != next) QWidget::setTabOrder(previous, next);
    previous = next;
  };
  chain(minimise_);
  for (const auto& [b, w] : buttons_) chain(w);
}

void CanvasActionBar::applyBusy() {
  for (const auto& [b, w] : buttons_) {
    if (!w) continue;
    const bool busy = busy_.contains(b.action);
    // A focused button that is disabled would hand the keyboard to the next widget, a row
    // of the stream: the bar holds it meanwhile and gives it back when the button returns.
    if (busy && w->hasFocus()) {
      heldFocus_ = b.label;
      setFocus(Qt::OtherFocusReason);
    }
    w->setEnabled(!busy);
  }
  if (heldFocus_.isEmpty() || !hasFocus()) return;
  for (const auto& [b, w] : buttons_) {
    if (w && w->isEnabled() && b.label == heldFocus_) {
      heldFocus_.clear();
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void CanvasActionBar::track(GateAction action, QCoro::Task<ActionOutcome> task) {
  if (!busy_.contains(action)) busy_.push_back(action);
  applyBusy();
  QCoro::connect(std::move(task), this, [this, action] {
    busy_.removeAll(action);
    applyBusy();
  });
}

QString CanvasActionBar::title() const { return title_ ? title_->text() : QString(); }

QPushButton* CanvasActionBar::button(const QString& label) const {
  for (const auto& [b, w] : buttons_)
    if (b.label == label) return w;
  return nullptr;
}

QStringList CanvasActionBar::buttonLabels() const {
  QStringList out;
  for (const auto& [b, w] : buttons_) out << b.label;
  return out;
}

QString CanvasActionBar::shownText() const {
  QStringList parts;
  if (!content_) return {};
  for (const QLabel* label : content_->findChildren<QLabel*>())
    if (!label->text().isEmpty()) parts << label->text();
  return parts.join(QLatin1Char('\n'));
}

void CanvasActionBar::paintEvent(QPaintEvent*) {
  if (shown_.kind == CanvasBar::none) return;
  QPainter p(this);
  const QColor tone = AppTheme::canvasTone(shown_.tone, isDark_);
  p.fillRect(rect(), withOpacity(tone, 0.07));
  p.fillRect(QRect(0, 0, width(), 1), withOpacity(tone, 0.40));
}

// ---- Unattended toggle -----------------------------------------------------------------

UnattendedToggle::UnattendedToggle(bool isDark, QWidget* parent)
    : QWidget(parent), isDark_(isDark), label_(new QPushButton(this)), switch_(new SwitchButton(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  label_->setFlat(true);
  label_->setCursor(Qt::PointingHandCursor);
  label_->setIconSize(QSize(16, 16));
  row->addWidget(label_);
  switch_->setCheckable(true);
  switch_->setOnColor(AppTheme::canvasBlue(isDark));
  switch_->setAccessibleName(tr("Unattended mode"));
  row->addWidget(switch_);
  connect(label_, &QPushButton::clicked, this, &UnattendedToggle::decisionsRequested);
  connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { emit switched(on); });
}

void UnattendedToggle::setRun(const RunState& run) {
  // The switch shows the run's value: a click that the service refused goes back.
  const QSignalBlocker block(switch_);
  switch_->setChecked(run.unattended);
  if (shown_ && shown_->unattended == run.unattended && shown_->unattendedDecisions == run.unattendedDecisions) return;
  shown_ = run;
  const bool on = run.unattended;
  const QColor color = on ? AppTheme::canvasBlue(isDark_) : AppTheme::muted(isDark_);
  label_->setText(unattendedLabel(run));
  label_->setIcon(QIcon(gateIcon(on ? GateIcon::robotFilled : GateIcon::robot, 16, color)));
  label_->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;padding:2px 4px;font-weight:%2;}")
                            .arg(color.name(), on ? QStringLiteral("500") : QStringLiteral("400")));
  label_->setAccessibleName(label_->text() + tr(", decisions"));
  const QString tip = unattendedTooltip(on);
  label_->setToolTip(tip);
  switch_->setToolTip(tip);
  setToolTip(tip);
}

}  // namespace hv
