#pragma once

#include "core/json.h"
#include "diagrams/mermaid_renderer.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hv {

/// Reads a plan's log objects (AutopilotCanvasApi::planLogs in the app).
using PlanLogsSource = std::function<QCoro::Task<QList<Json>>(QString projectId, QString planId)>;

/// The coder log of one plan: requested once when the body is made, then its steps
/// oldest first, each with its time, a check or an error mark and its text.
class PlanLogInsetBody : public QWidget {
  Q_OBJECT
 public:
  PlanLogInsetBody(QString projectId, QString planId, bool isDark, PlanLogsSource source, QWidget* parent = nullptr);

  [[nodiscard]] const QString& planId() const { return planId_; }
  [[nodiscard]] bool isLoading() const { return loading_; }
  /// The texts of the rows shown, top to bottom.
  [[nodiscard]] QStringList rowTexts() const { return rowTexts_; }

 signals:
  void loaded();

 private:
  void show(const QList<Json>& logs);

  QString planId_;
  bool isDark_;
  bool loading_ = true;
  QVBoxLayout* column_;
  QStringList rowTexts_;
};

/// A mermaid diagram in full, with its last render error above it and a switch to its
/// source.
class DiagramInsetBody : public QWidget {
  Q_OBJECT
 public:
  DiagramInsetBody(QString source, bool isDark, MermaidPngSource png, QWidget* parent = nullptr);

  [[nodiscard]] bool showsSource() const { return showSource_; }
  [[nodiscard]] std::optional<QString> error() const { return error_; }
  [[nodiscard]] MermaidRenderer* renderer() const { return renderer_; }
  [[nodiscard]] QPushButton* toggle() const { return toggle_; }

  static constexpr int kBoxHeight = 420;

 private:
  void setError(std::optional<QString> error);
  void flip();

  QString source_;
  bool isDark_;
  bool showSource_ = false;
  std::optional<QString> error_;
  QLabel* errorLabel_;
  QPushButton* toggle_;
  QStackedWidget* box_;
  QPlainTextEdit* sourceView_;
  MermaidRenderer* renderer_;
};

}  // namespace hv
