#include "shared/ui/text_field.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace hv {

namespace {
// Style sheets read dynamic properties when a widget is polished: polish again after a change.
void setStyleProperty(QWidget* w, const char* name, const QVariant& value) {
  if (w->property(name) == value) return;
  w->setProperty(name, value);
  w->style()->unpolish(w);
  w->style()->polish(w);
  w->update();
}
}  // namespace

TextField::TextField(const QString& label, QWidget* parent)
    : QWidget(parent), label_(new QLabel(label, this)), input_(new QLineEdit(this)), below_(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  label_->setProperty("hvRole", QStringLiteral("fieldLabel"));
  label_->setBuddy(input_);
  label_->setVisible(!label.isEmpty());
  below_->setWordWrap(true);
  layout->addWidget(label_);
  layout->addWidget(input_);
  layout->addWidget(below_);
  input_->installEventFilter(this);
  refresh();
}

QString TextField::text() const { return input_->text(); }
void TextField::setText(const QString& text) { input_->setText(text); }
void TextField::setPlaceholderText(const QString& hint) { input_->setPlaceholderText(hint); }

void TextField::setLabel(const QString& label) {
  label_->setText(label);
  label_->setVisible(!label.isEmpty());
}

void TextField::setHelpText(const QString& help) {
  help_ = help;
  refresh();
}

void TextField::setErrorText(const QString& error) {
  error_ = error;
  refresh();
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    setStyleProperty(label_, "hvFocused", event->type() == QEvent::FocusIn);
  }
  return QWidget::eventFilter(watched, event);
}

void TextField::refresh() {
  const bool error = !error_.isEmpty();
  setStyleProperty(input_, "hvError", error);
  setStyleProperty(below_, "hvRole", error ? QStringLiteral("fieldError") : QStringLiteral("fieldHelp"));
  below_->setText(error ? error_ : help_);
  below_->setVisible(!below_->text().isEmpty());
}

}  // namespace hv
