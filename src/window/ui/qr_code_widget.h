#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace hv {

/// Draws the QR code of a text (the share link) on a white rounded field, with the
/// quiet zone a scanner needs. Black on white in every theme: phones read that best.
class QrCodeWidget : public QWidget {
  Q_OBJECT
 public:
  explicit QrCodeWidget(QWidget* parent = nullptr);

  void setText(const QString& text);
  [[nodiscard]] const QString& text() const { return text_; }
  /// The code's modules, one pixel each (black = dark module); null when there is no code.
  [[nodiscard]] const QImage& modules() const { return modules_; }

  /// The modules of `text` as a one-pixel-per-module image; null when it cannot be encoded.
  [[nodiscard]] static QImage encode(const QString& text);

  [[nodiscard]] QSize sizeHint() const override { return {200, 200}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QImage modules_;
};

}  // namespace hv
