#include "shared/ui/in_window_dialog.h"
#include <QPainterPath>

#include "theme/app_theme.h"
#include "theme/reading_order.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QShortcut>

namespace hv {

namespace {

std::optional<bool> forcedInside;

// Material's scrim opacity: enough to set the dialog apart, not enough to hide the window.
constexpr qreal kVeilOpacity = 0.32;

/// The dimmed layer over a window that holds one dialog shown inside it.
class DialogVeil : public QWidget {
 public:
  DialogVeil(QWidget* host, QDialog* dialog, InWindowPlacement placement)
      : QWidget(host), host_(host), dialog_(dialog), hostId_(host), dialogId_(dialog), placement_(placement) {
    setObjectName(QStringLiteral("hvDialogVeil"));
    hide();
    setGeometry(host->rect());
    host->installEventFilter(this);
    dialog->installEventFilter(this);
    // The veil lives as long as its dialog.
    connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
    nameAfterTitle();
  }

  [[nodiscard]] QDialog* dialog() const { return dialog_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Compared by address: the events of a dialog or window being destroyed still come
    // through here, when it is no longer a QDialog or QWidget to cast to.
    if (watched == hostId_ && event->type() == QEvent::Resize) {
      setGeometry(host_->rect());
      place();
    } else if (watched == dialogId_ && qobject_cast<QDialog*>(watched)) {
      switch (event->type()) {
        case QEvent::ShowToParent:
          open();
          break;
        case QEvent::HideToParent:
          close();
          break;
        case QEvent::LayoutRequest:
          fit();
          break;
        case QEvent::Resize:
        case QEvent::Move:
          place();
          break;
        case QEvent::WindowTitleChange:
          nameAfterTitle();
          break;
        default:
          break;
      }
    } else if (event->type() == QEvent::Shortcut && isVisible() && isTopmost() && !shortcutIsInside(watched)) {
      // The window's own shortcuts wait while the dialog is open, as they would for a
      // window-modal dialog of its own.
      return true;
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    // A dialog that covers the window is its own veil.
    if (placement_ == InWindowPlacement::Fill) return;
    QColor veil = AppTheme::themeFor(this).colorScheme.scrim;
    veil.setAlphaF(kVeilOpacity);
    QPainter(this).fillRect(rect(), veil);
  }

  // The veil takes the pointer: nothing under it reacts while the dialog is open.
  void mousePressEvent(QMouseEvent*) override {}
  void mouseReleaseEvent(QMouseEvent*) override {}
  void mouseDoubleClickEvent(QMouseEvent*) override {}
  void mouseMoveEvent(QMouseEvent*) override {}
  void wheelEvent(QWheelEvent*) override {}
  // Keys the dialog leaves alone stop here rather than reach the window below.
  void keyPressEvent(QKeyEvent*) override {}
  void keyReleaseEvent(QKeyEvent*) override {}

 private:
  void open() {
    QWidget* focused = host_->focusWidget();
    if (focused && !dialog_->isAncestorOf(focused)) restoreFocus_ = focused;
    setGeometry(host_->rect());
    fit();
    raise();
    show();
    qApp->installEventFilter(this);
    QWidget* current = QApplication::focusWidget();
    if (current && dialog_->isAncestorOf(current)) return;
    // The widget the dialog asked for before it was shown, else its first in Tab order.
    QWidget* target = dialog_->focusWidget();
    if (!target || !target->isVisible() || !target->isEnabled()) target = firstFocusable();
    if (target) target->setFocus(Qt::TabFocusReason);
  }

  void close() {
    qApp->removeEventFilter(this);
    // Before the veil goes: hiding it with the focus inside would hand the focus to the
    // window's next control, the first one in the window's own order.
    QWidget* current = QApplication::focusWidget();
    if (restoreFocus_ && (!current || current == this || isAncestorOf(current))) {
      restoreFocus_->setFocus(Qt::OtherFocusReason);
    }
    hide();
    restoreFocus_.clear();
  }

  // A screen reader names a window by its title, a child widget only by its accessible
  // name: the dialog keeps the title it had as a window, unless it was named otherwise.
  void nameAfterTitle() {
    if (dialog_->accessibleName() == namedAs_) {
      namedAs_ = dialog_->windowTitle();
      dialog_->setAccessibleName(namedAs_);
    }
  }

  [[nodiscard]] QWidget* firstFocusable() const {
    const QList<QWidget*> order = readingOrder(dialog_);
    if (!order.isEmpty()) return order.first();
    return dialog_->focusPolicy() != Qt::NoFocus ? dialog_.data() : nullptr;
  }

  // A window of its own takes its layout's minimum size as its content grows; a child
  // widget does not, so the veil does it for the dialog.
  void fit() {
    if (!dialog_ || !dialog_->layout()) return;
    QSize want = dialog_->size().expandedTo(dialog_->minimumSizeHint()).expandedTo(dialog_->minimumSize());
    if (dialog_->hasHeightForWidth()) want.setHeight(std::max(want.height(), dialog_->heightForWidth(want.width())));
    want = want.boundedTo(dialog_->maximumSize());
    if (placement_ == InWindowPlacement::Fill) want = size();
    if (want != dialog_->size()) dialog_->resize(want);
    place();
  }

  void place() {
    if (!dialog_) return;
    const QSize own = dialog_->size();
    QPoint at;
    switch (placement_) {
      case InWindowPlacement::Centre:
        at = QPoint((width() - own.width()) / 2, (height() - own.height()) / 2);
        break;
      case InWindowPlacement::Fill:
        if (own != size()) dialog_->resize(size());
        break;
      case InWindowPlacement::Bottom:
        at = QPoint((width() - own.width()) / 2, height() - own.height());
        break;
    }
    // A dialog larger than the window keeps its top left corner in view.
    at = QPoint(std::max(0, at.x()), std::max(0, at.y()));
    if (dialog_->pos() != at) dialog_->move(at);
  }

  // Of several dialogs open over one window (one opened from another) only the last
  // shown one holds the keyboard.
  [[nodiscard]] bool isTopmost() const {
    const QObjectList& siblings = host_->children();
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
      auto* veil = dynamic_cast<DialogVeil*>(*it);
      if (veil && veil->isVisible()) return veil == this;
    }
    return false;
  }

  [[nodiscard]] bool inside(const QObject* object) const {
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && (widget == dialog_ || dialog_->isAncestorOf(widget));
  }

  // Whether a shortcut belongs to the dialog, or to a window other than the one it covers.
  [[nodiscard]] bool shortcutIsInside(QObject* receiver) const {
    QList<QObject*> owners;
    if (auto* shortcut = qobject_cast<QShortcut*>(receiver)) {
      owners = {shortcut->parent()};
    } else if (auto* action = qobject_cast<QAction*>(receiver)) {
      owners = action->associatedObjects();
    } else {
      owners = {receiver};
    }
    bool coversAnOwner = false;
    for (QObject* owner : owners) {
      if (inside(owner)) return true;
      const auto* widget = qobject_cast<const QWidget*>(owner);
      if (widget && widget->window() == host_->window()) coversAnOwner = true;
    }
    return !coversAnOwner;
  }

  QWidget* host_;
  QPointer<QDialog> dialog_;
  const QObject* hostId_;
  const QObject* dialogId_;
  InWindowPlacement placement_;
  QPointer<QWidget> restoreFocus_;
  QString namedAs_;
};

}  // namespace

bool dialogsShowInsideWindow() {
  if (forcedInside) return *forcedInside;
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void setDialogsShowInsideWindow(std::optional<bool> inside) { forcedInside = inside; }

bool showInsideWindow(QDialog* dialog, InWindowPlacement placement) {
  if (!dialog || !dialog->isWindow() || !dialogsShowInsideWindow()) return false;
  QWidget* parent = dialog->parentWidget();
  if (!parent) return false;
  QWidget* host = parent->window();
  auto* veil = new DialogVeil(host, dialog, placement);
  // As a child of the window the dialog no longer goes with the widget that opened it:
  // it still should, as it did when that widget was its parent.
  if (parent != host) QObject::connect(parent, &QObject::destroyed, veil, &QObject::deleteLater);
  // A sub-window keeps Tab and Shift+Tab within itself.
  dialog->setParent(veil, Qt::SubWindow);
  return true;
}

void paintBottomSheet(QWidget* sheet, bool isDark) {
  QPainter p(sheet);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  const QRectF r = sheet->rect();
  path.addRoundedRect(r.adjusted(0, 0, 0, 16), 16, 16);
  p.setClipRect(r);
  p.fillPath(path, AppTheme::cardBg(isDark));
  p.setPen(QPen(AppTheme::border(isDark), 0.5));
  p.drawPath(path);
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(AppTheme::muted(isDark), 0.4));
  p.drawRoundedRect(QRectF(sheet->width() / 2.0 - 16, 8, 32, 4), 2, 2);
}

}  // namespace hv
