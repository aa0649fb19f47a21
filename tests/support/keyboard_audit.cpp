#include "keyboard_audit.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

namespace hv::test {

namespace {

bool reachable(QWidget* w, QWidget* root) {
  return (w == root || root->isAncestorOf(w)) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

QImage grabAround(QWidget* w) {
  QApplication::processEvents();
  QWidget* window = w->window();
  const QRect area = QRect(w->mapTo(window, QPoint(0, 0)), w->size()).adjusted(-6, -6, 6, 6);
  return window->grab(area.intersected(window->rect())).toImage();
}

}  // namespace

QList<QWidget*> tabOrder(QWidget* root) {
  QList<QWidget*> order;
  QWidget* start = root;
  QWidget* w = root;
  do {
    if (reachable(w, root) && !order.contains(w)) order.append(w);
    w = w->nextInFocusChain();
  } while (w && w != start);
  return order;
}

QString accessibleName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(QAccessible::Name) : QString();
}

QString describe(const QWidget* widget) {
  const QString id =
      widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
  const QString name = accessibleName(const_cast<QWidget*>(widget));
  return name.isEmpty() ? id : QStringLiteral("%1 \"%2\"").arg(id, name);
}

QList<KeyboardFinding> auditKeyboard(QWidget* root) {
  QList<KeyboardFinding> findings;
  for (QWidget* w : tabOrder(root)) {
    if (accessibleName(w).trimmed().isEmpty()) findings.append({describe(w), QStringLiteral("no accessible name")});
    // Focus elsewhere first: the window itself takes it.
    w->window()->setFocus(Qt::OtherFocusReason);
    w->clearFocus();
    const QImage before = grabAround(w);
    w->setFocus(Qt::TabFocusReason);
    const QImage after = grabAround(w);
    if (before == after) findings.append({describe(w), QStringLiteral("focus does not show")});
  }
  return findings;
}

QString report(const QList<KeyboardFinding>& findings) {
  QStringList lines;
  for (const KeyboardFinding& f : findings) lines << f.control + QStringLiteral(": ") + f.problem;
  return lines.join(QLatin1Char('\n'));
}

QString screenProblems(QWidget* root, const QStringList& order) {
  QStringList names;
  for (QWidget* w : tabOrder(root)) names << accessibleName(w);
  if (names.mid(0, order.size()) != order) return QStringLiteral("Tab order: ") + names.join(QStringLiteral(" | "));
  return report(auditKeyboard(root));
}

void saveScreenshot(QWidget* widget, const QString& name) {
  const QString dir = qEnvironmentVariable("HV_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  QApplication::processEvents();
  widget->window()->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace hv::test
