#pragma once

#include <QDialog>

#include <optional>

class QLabel;

namespace hv {

/// The definition of a glossary term as a modal sheet along the bottom of the window: a
/// drag handle, a book icon with the term, and the definition. Escape, a click outside or
/// dragging the handle down closes it.
class _GlossarySheet : public QDialog {
  Q_OBJECT
 public:
  _GlossarySheet(const QString& term, const QString& definition, bool isDark, QWidget* parent = nullptr);

  [[nodiscard]] QString term() const;
  [[nodiscard]] QString definition() const;

  /// Places the sheet along the bottom of its parent's window.
  void placeOver(QWidget* window);

  /// Where the display places windows itself (Wayland) the sheet is shown inside its
  /// parent's window, along its bottom edge.
  void setVisible(bool visible) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  bool isDark_;
  QLabel* term_;
  QLabel* definition_;
  int dragFrom_ = -1;
};

/// Opens the definition sheet over the window of `context` and answers it (it deletes
/// itself when closed). The brightness is the context's unless given.
_GlossarySheet* _showGlossaryDefinition(QWidget* context, const QString& term, const QString& definition,
                                        std::optional<bool> isDark = std::nullopt);

}  // namespace hv
