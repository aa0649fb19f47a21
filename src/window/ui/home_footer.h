#pragma once

#include "window/ui/home_layout_rules.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QProgressBar;
class QVariantAnimation;

namespace hv {

class ProjectIndexingCubit;

/// An 8 px dot in the warning colour whose opacity runs 0.4 → 1.0 → 0.4, 900 ms each way,
/// while it is shown.
class PulsingDot : public QWidget {
  Q_OBJECT
 public:
  explicit PulsingDot(QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override { return {8, 8}; }
  [[nodiscard]] bool isPulsing() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QVariantAnimation* pulse_;
  double opacity_ = 0.4;
};

/// The footer's code-index indicator: a mark, a label and a progress bar after the
/// indexing container. Hover shows the tooltip; a click (or Return) shows the same text
/// in a snack bar.
class IndexingIndicator : public QAbstractButton {
  Q_OBJECT
 public:
  explicit IndexingIndicator(ProjectIndexingCubit& indexing, QWidget* parent = nullptr);

  [[nodiscard]] const home_rules::IndexingLook& look() const { return look_; }
  [[nodiscard]] QString labelText() const;
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void render();
  void showSnack();

  ProjectIndexingCubit& indexing_;
  home_rules::IndexingLook look_;
  PulsingDot* dot_;
  QLabel* icon_;
  QLabel* label_;
  QProgressBar* bar_;
};

/// The 26 px footer: the product mark in the middle, the indexing indicator at the right.
class FooterBar : public QWidget {
  Q_OBJECT
 public:
  explicit FooterBar(ProjectIndexingCubit& indexing, QWidget* parent = nullptr);
  static constexpr int kHeight = 26;
  [[nodiscard]] IndexingIndicator* indicator() const { return indicator_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  IndexingIndicator* indicator_;
};

}  // namespace hv
