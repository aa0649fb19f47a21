#include "autopilot/ui/discussion_lane.h"

#include "autopilot/autopilot_canvas_cubit.h"
#include "autopilot/ui/canvas_icons.h"
#include "autopilot/ui/canvas_widgets.h"
#include "core/log.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace hv {

namespace {

constexpr const char* kDiscussionLaneTag = "DiscussionLane";
constexpr int kDiscussionLaneSide = 12;  // list edge to the lane's box
constexpr int kDiscussionLanePad = 12;   // box edge to content
constexpr int kGap = 10;                 // below the box
constexpr int kDiscussionLaneRadius = 8;

/// A label's colour. Set by a style sheet of its own: rows of the stream are polished
/// under the application's sheet, which does not keep a palette set by hand.
void tint(QLabel* label, const QColor& color) {
  label->setStyleSheet(QStringLiteral("QLabel{color:%1;}").arg(color.name()));
}

QLabel* plain(const QString& text, const QColor& color, QWidget* parent, bool wrap = false) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrap);
  tint(label, color);
  return label;
}

/// The small green dot of a live meeting.
class LiveDot : public QWidget {
 public:
  LiveDot(QColor color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(8, 8); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(QRectF(rect()));
  }

 private:
  QColor color_;
};

QFrame* rule(bool isDark, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette p = line->palette();
  p.setColor(QPalette::Window, AppTheme::border(isDark));
  line->setPalette(p);
  return line;
}

bool activates(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}

/// One row's share of the lane's bordered box: its rounded top on the head, its rounded
/// bottom on the row that ends it, and a line above every turn.
class LaneSegment : public QWidget {
 public:
  LaneSegment(bool isDark, bool top, bool bottom, QWidget* parent)
      : QWidget(parent), isDark_(isDark), top_(top), bottom_(bottom) {}

  [[nodiscard]] static QMargins contentMargins(bool top, bool bottom) {
    return {kDiscussionLaneSide + kDiscussionLanePad, top ? 8 : 8, kDiscussionLaneSide + kDiscussionLanePad,
            bottom ? 8 + kGap : 8};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int visibleBottom = bottom_ ? height() - kGap : height();
    p.setClipRect(QRect(0, 0, width(), visibleBottom));
    const qreal topY = top_ ? 0.5 : -2.0 * kDiscussionLaneRadius;
    const qreal bottomY = bottom_ ? visibleBottom - 0.5 : height() + 2.0 * kDiscussionLaneRadius;
    p.setPen(QPen(AppTheme::border(isDark_), 1));
    p.setBrush(AppTheme::cardBg(isDark_));
    p.drawRoundedRect(QRectF(kDiscussionLaneSide + 0.5, topY, width() - 2 * kDiscussionLaneSide - 1.0, bottomY - topY),
                      kDiscussionLaneRadius, kDiscussionLaneRadius);
    if (!top_) p.drawLine(QPointF(kDiscussionLaneSide + 1, 0.5), QPointF(width() - kDiscussionLaneSide - 1, 0.5));
    if (showsFocusIndicator(this)) {
      p.setPen(QPen(AppTheme::canvasBlue(isDark_), 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(kDiscussionLaneSide + 3, top_ ? 3 : 2, width() - 2 * kDiscussionLaneSide - 6,
                               visibleBottom - (top_ ? 6 : 4)),
                        6, 6);
    }
  }

  bool isDark_;
  bool top_;
  bool bottom_;
};

/// The agent's name on a pill of the palette's primary container.
class AgentChip : public QLabel {
 public:
  AgentChip(const QString& name, bool isDark, QWidget* parent) : QLabel(name, parent), isDark_(isDark) {
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    setFont(f);
  }
  [[nodiscard]] QSize sizeHint() const override {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 16, fm.height() + 6};
  }
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& pal = AppTheme::palette(isDark_);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.primaryContainer);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(pal.onPrimaryContainer);
    p.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  bool isDark_;
};

/// The message field: a tap or the focus pins the canvas.
class LaneField : public QLineEdit {
 public:
  LaneField(std::function<void()> onTouch, QWidget* parent) : QLineEdit(parent), onTouch_(std::move(onTouch)) {}

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    if (onTouch_) onTouch_();
  }
  void mousePressEvent(QMouseEvent* event) override {
    QLineEdit::mousePressEvent(event);
    if (onTouch_) onTouch_();
  }

 private:
  std::function<void()> onTouch_;
};

/// A long turn folds and unfolds by a tap anywhere on it.
class TurnTile : public LaneSegment {
 public:
  TurnTile(bool isDark, bool bottom, std::function<void()> onTap, QWidget* parent)
      : LaneSegment(isDark, false, bottom, parent), onTap_(std::move(onTap)) {
    if (onTap_) {
      setFocusPolicy(Qt::StrongFocus);
      setCursor(Qt::PointingHandCursor);
      setProperty("hvAccessibleRole", static_cast<int>(QAccessible::Button));
    }
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onTap_) onTap_();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (activates(event) && onTap_) {
      onTap_();
      return;
    }
    LaneSegment::keyPressEvent(event);
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

DiscussionLane::DiscussionLane(QObject* parent) : QObject(parent) {}

void DiscussionLane::sync(const AutopilotCanvasState& state) {
  QString placement;
  if (state.meeting)
    placement =
        state.meeting->meetingId + (state.meeting->isLive() ? QStringLiteral(":live") : QStringLiteral(":ended"));
  if (placement == placement_) return;
  placement_ = placement;
  // A moved lane is a fresh one; what the user typed stays (it is theirs until sent).
  view_.collapsed = false;
  view_.expanded.clear();
}

void DiscussionLane::reset() {
  view_ = LaneView();
  draft_.clear();
  placement_.clear();
  refocusKey_.clear();
  refocusControl_.reset();
}

void DiscussionLane::pin() {
  if (cubit_) cubit_->pin();
}

void DiscussionLane::toggleCollapsed() {
  view_.collapsed = !view_.collapsed;
  refocusKey_ = laneHeadKey();
  refocusControl_.reset();
  emit changed();
  pin();
}

void DiscussionLane::toggleTurn(const QString& dedupeKey) {
  if (!view_.expanded.remove(dedupeKey)) view_.expanded.insert(dedupeKey);
  refocusKey_ = QStringLiteral("lane-turn:") + dedupeKey;
  emit changed();
  pin();
}

void DiscussionLane::fieldTouched() { pin(); }

void DiscussionLane::setBusy(LaneControl control, bool busy) {
  if (busy) {
    if (!view_.busy.contains(control)) view_.busy.push_back(control);
  } else {
    view_.busy.removeAll(control);
  }
  // The buttons change in place: the head keeps its widgets. A focused button that is
  // disabled would hand the keyboard to the next row (which scrolls into view): its box
  // holds it meanwhile and gives it back.
  auto button = buttons_.value(static_cast<int>(control));
  if (!button) return;
  QWidget* box = button->parentWidget();
  if (busy && button->hasFocus() && box) {
    heldFocus_ = control;
    box->setFocus(Qt::OtherFocusReason);
  }
  button->setEnabled(!busy);
  if (!busy && heldFocus_ == control) {
    heldFocus_.reset();
    if (box && box->hasFocus()) button->setFocus(Qt::OtherFocusReason);
  }
}

void DiscussionLane::runControl(LaneControl control) {
  if (!cubit_ || isBusy(control)) return;
  // Pause and Resume swap places once the meeting answers: the keyboard goes to the one
  // that takes the place of the pressed button.
  if (auto button = buttons_.value(static_cast<int>(control)); button && button->hasFocus()) {
    refocusKey_ = laneHeadKey();
    refocusControl_ = control == LaneControl::pause    ? LaneControl::resume
                      : control == LaneControl::resume ? LaneControl::pause
                                                       : control;
  }
  setBusy(control, true);
  QCoro::Task<ActionOutcome> task = [&]() {
    switch (control) {
      case LaneControl::pause:
        return cubit_->pauseMeeting();
      case LaneControl::resume:
        return cubit_->resumeMeeting();
      case LaneControl::stop:
        return cubit_->stopMeeting();
      case LaneControl::finalize:
        break;
    }
    return cubit_->finalizeMeeting();
  }();
  QCoro::connect(std::move(task), this, [this, control] { setBusy(control, false); });
}

void DiscussionLane::submit(const QString& fieldText) {
  const auto text = laneSubmitText(fieldText);
  if (!text || !cubit_) return;
  draft_.clear();
  if (field_) field_->clear();
  QPointer<AutopilotCanvasCubit> cubit = cubit_;
  QCoro::connect(cubit_->sendToMeeting(*text), this, [this, cubit, sent = *text](const ActionOutcome& error) {
    if (!cubit || !error) return;
    // The send failed: give the text back unless the user has started a new one.
    hvLog(kDiscussionLaneTag) << "DiscussionLane: send to the board failed; the text goes back into the field";
    if (!draft_.isEmpty()) return;
    draft_ = sent;
    if (field_ && field_->text().isEmpty()) field_->setText(sent);
  });
}

QWidget* DiscussionLane::makeRowWidget(const StreamRow& row, bool isDark, const OpenDiagram& openDiagram,
                                       QWidget* parent) {
  const bool refocus = !refocusKey_.isEmpty() && row.key == refocusKey_;
  if (refocus) refocusKey_.clear();
  auto focusSoon = [](QWidget* w) {
    QTimer::singleShot(0, w, [w] {
      if (w->isVisible()) w->setFocus(Qt::OtherFocusReason);
    });
  };

  if (row.laneTurn) {
    const LaneTurnRow& t = *row.laneTurn;
    std::function<void()> toggle;
    if (t.isLong) toggle = [this, key = t.dedupeKey] { toggleTurn(key); };
    auto* tile = new TurnTile(isDark, t.endsLane, toggle, parent);
    tile->setAccessibleName(t.agentName + (t.meta.isEmpty() ? QString() : QStringLiteral(", ") + t.meta));
    if (t.isLong) tile->setAccessibleDescription(t.expanded ? tr("Shows less") : tr("Shows the whole turn"));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(LaneSegment::contentMargins(false, t.endsLane));
    column->setSpacing(6);
    column->addWidget(
        new CanvasRichText({.text = t.content,
                            .isDark = isDark,
                            .maxChars = t.isLong && !t.expanded ? std::optional<int>(kLaneTurnBudget) : std::nullopt,
                            .onOpenDiagram = openDiagram,
                            .diagramTitle = t.diagramTitle},
                           tile));
    auto* under = new QWidget(tile);
    auto* flow = new FlowLayout(under, 8, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(new AgentChip(t.agentName, isDark, under));
    if (!t.meta.isEmpty()) flow->addWidget(plain(t.meta, AppTheme::muted(isDark), under));
    if (t.isLong) {
      auto* more = new CanvasLink(t.expanded ? tr("show less") : tr("show more"), isDark, under, toggle);
      // The tile itself takes the keyboard; the link is for the pointer.
      more->setFocusPolicy(Qt::NoFocus);
      flow->addWidget(more);
    }
    column->addWidget(under);
    if (refocus) focusSoon(tile);
    return tile;
  }

  const LaneHeadRow& h = row.laneHead ? *row.laneHead : LaneHeadRow{};
  auto* box = new LaneSegment(isDark, true, h.endsLane, parent);
  box->setAccessibleName(tr("Board discussion"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(LaneSegment::contentMargins(true, h.endsLane));
  column->setSpacing(8);

  auto* header = new CanvasTapArea(
      isDark, [this] { toggleCollapsed(); }, box);
  header->setAccessibleName(h.title + QStringLiteral(", ") + (h.live ? tr("live") : h.counts));
  header->setAccessibleDescription(h.collapsed ? tr("Opens the discussion") : tr("Folds the discussion"));
  auto* headLine = new QHBoxLayout(header);
  headLine->setContentsMargins(2, 2, 2, 2);
  headLine->setSpacing(8);
  auto* chevron = new QLabel(header);
  chevron->setPixmap(
      canvasIcon(h.collapsed ? CanvasIcon::chevronRight : CanvasIcon::expandMore, 16, AppTheme::muted(isDark)));
  chevron->setFixedSize(16, 16);
  headLine->addWidget(chevron);
  auto* title = new ElidedText(h.title, AppTheme::muted(isDark), header);
  tint(title, AppTheme::muted(isDark));
  headLine->addWidget(title, 1);
  if (h.live) {
    const QColor green = AppTheme::canvasGreen(isDark);
    headLine->addWidget(new LiveDot(green, header), 0, Qt::AlignVCenter);
    headLine->addWidget(plain(tr("live"), green, header));
  } else {
    headLine->addWidget(plain(h.counts, AppTheme::muted(isDark), header));
  }
  column->addWidget(header);
  if (refocus && !refocusControl_) focusSoon(header);

  const auto focusControl = refocusControl_;
  refocusControl_.reset();
  if (h.collapsed) {
    field_ = nullptr;
    buttons_.clear();
    return box;
  }

  column->addWidget(rule(isDark, box));
  auto* controls = new QHBoxLayout;
  controls->setSpacing(6);
  buttons_.clear();
  for (const LaneControl control : h.controls) {
    auto* button = new QPushButton(laneControlLabel(control), box);
    button->setStyleSheet(QStringLiteral("QPushButton{padding:3px 10px;border-radius:6px;font-weight:500;}"));
    button->setMinimumHeight(28);
    button->setEnabled(!isBusy(control));
    connect(button, &QPushButton::clicked, this, [this, control] { runControl(control); });
    controls->addWidget(button);
    buttons_.insert(static_cast<int>(control), button);
    if (refocus && focusControl == control) focusSoon(button);
  }
  auto* field = new LaneField([this] { fieldTouched(); }, box);
  field->setPlaceholderText(tr("say something to the board…"));
  field->setAccessibleName(tr("Message to the board"));
  QFont small = field->font();
  small.setPointSizeF(small.pointSizeF() * 0.92);
  field->setFont(small);
  field->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid %1;border-radius:6px;padding:3px 8px;}")
                           .arg(AppTheme::border(isDark).name()));
  field->setText(draft_);
  connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { setDraft(text); });
  connect(field, &QLineEdit::returnPressed, this, [this, field] { submit(field->text()); });
  controls->addWidget(field, 1);
  field_ = field;
  column->addLayout(controls);

  if (h.live) {
    column->addWidget(rule(isDark, box));
    auto* speaking = new QHBoxLayout;
    speaking->setSpacing(8);
    auto* ring = new ProgressRing(box, 12);
    ring->setColor(AppTheme::muted(isDark));
    speaking->addWidget(ring);
    speaking->addWidget(plain(tr("the board is speaking…"), AppTheme::muted(isDark), box));
    speaking->addStretch(1);
    column->addLayout(speaking);
  }
  if (h.emptyNote) column->addWidget(plain(*h.emptyNote, AppTheme::muted(isDark), box, true));
  return box;
}

}  // namespace hv
