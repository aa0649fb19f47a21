#include "shared/ui/progress_card_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hv {

namespace {
constexpr int kContentWidth = 400;
constexpr int kBarSteps = 1000;

QLabel* mutedLabel(const char* textRole, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setProperty("hvText", QString::fromLatin1(textRole));
  label->setProperty("hvTone", QStringLiteral("muted"));
  return label;
}
}  // namespace

ProgressCardDialog::ProgressCardDialog(ProgressDialogTexts texts, QWidget* parent) : CardDialog(parent) {
  setObjectName(QStringLiteral("ProgressCardDialog"));
  setTitle(texts.title);
  auto* content = new QWidget;
  content->setFixedWidth(kContentWidth);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  step_ = new QLabel(content);
  step_->setTextFormat(Qt::PlainText);
  step_->setWordWrap(true);
  step_->setProperty("hvRole", QStringLiteral("dialogContent"));
  bar_ = new QProgressBar(content);
  bar_->setTextVisible(false);
  bar_->setRange(0, 0);
  if (texts.stepBelowBar) {
    column->addWidget(bar_);
    column->addWidget(step_);
  } else {
    column->addWidget(step_);
    column->addWidget(bar_);
  }
  detail_ = mutedLabel("bodySmall", content);
  detail_->hide();
  column->addWidget(detail_);
  auto* footnote = mutedLabel("labelSmall", content);
  footnote->setText(texts.footnote);
  footnote->setVisible(!texts.footnote.isEmpty());
  column->addWidget(footnote);
  setContent(content);

  QPushButton* close = addAction(texts.closeLabel, ActionKind::Text);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void ProgressCardDialog::setStep(const QString& step) { step_->setText(step); }

void ProgressCardDialog::setFraction(std::optional<double> fraction) {
  if (fraction) fraction = std::clamp(*fraction, 0.0, 1.0);
  fraction_ = fraction;
  if (fraction) {
    bar_->setRange(0, kBarSteps);
    bar_->setValue(static_cast<int>(*fraction * kBarSteps));
  } else {
    bar_->setRange(0, 0);
  }
}

void ProgressCardDialog::setDetail(const QString& detail) {
  detail_->setText(detail);
  detail_->setVisible(!detail.isEmpty());
}

QString ProgressCardDialog::step() const { return step_->text(); }

QString ProgressCardDialog::detail() const { return detail_->text(); }

}  // namespace hv
