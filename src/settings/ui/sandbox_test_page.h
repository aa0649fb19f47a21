#pragma once

#include "core/json.h"
#include "services/legacy_mcp/sandbox_test_client.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hv {

class Clock;

/// One parameter of a sandbox tool: its name, the example that pre-fills it and serves as
/// its hint, and whether the tool needs it.
struct SandboxToolParam {
  QString name;
  QString example;
  bool required = false;
};

/// A sandbox tool the tester knows, with its parameters in order.
struct SandboxTool {
  QString name;
  std::vector<SandboxToolParam> params;
};

/// A ready-made call: its button label, the tool and exactly the arguments sent.
struct SandboxQuickTest {
  QString label;
  QString tool;
  Json arguments;
};

/// The seven sandbox tools, in the order the tester lists them.
[[nodiscard]] const std::vector<SandboxTool>& sandboxToolCatalogue();
/// The seven quick tests, in order.
[[nodiscard]] const std::vector<SandboxQuickTest>& sandboxQuickTests();

struct SandboxTestPageOptions {
  /// The tool server's event-stream URL to start from.
  QString url = QStringLiteral("http://localhost:9090/sse");
  /// Time-outs of the calls; the real clock when none.
  Clock* clock = nullptr;
  qint64 boundMs = SandboxTestClient::kBoundMs;
};

/// A page for calling the sandbox's tools by hand: the server's URL and Connect, a tool
/// with its parameters and Execute, the quick tests, and the result with a copy button.
/// Nothing is stored; the back arrow or Escape closes it (closed()).
class SandboxTestPage : public QWidget {
  Q_OBJECT
 public:
  explicit SandboxTestPage(SandboxTestPageOptions options = {}, QWidget* parent = nullptr);

  [[nodiscard]] QLineEdit* urlField() const { return url_; }
  [[nodiscard]] QPushButton* connectButton() const { return connect_; }
  [[nodiscard]] QString statusText() const;
  [[nodiscard]] bool isConnected() const { return connected_; }
  [[nodiscard]] bool isBusy() const { return busy_; }
  [[nodiscard]] QComboBox* toolBox() const { return tool_; }
  [[nodiscard]] std::optional<QString> chosenTool() const { return chosen_; }
  /// The editor of a parameter of the chosen tool, or none.
  [[nodiscard]] QPlainTextEdit* paramField(const QString& name) const;
  [[nodiscard]] QPushButton* executeButton() const { return execute_; }
  [[nodiscard]] QList<QPushButton*> quickTestButtons() const { return quick_; }
  [[nodiscard]] QString resultText() const { return result_; }
  [[nodiscard]] QToolButton* copyButton() const { return copy_; }
  /// The URL of the client the next call uses.
  [[nodiscard]] QString clientUrl() const { return client_.url(); }

  void _selectTool(const QString& name);

 signals:
  void closed();
  /// A connect, run or quick test has ended.
  void runEnded();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QCoro::Task<void> _connect();
  QCoro::Task<void> _execute();
  QCoro::Task<void> _runQuickTest(int index);
  /// Runs `call` and shows its result or failure.
  QCoro::Task<void> _call(QString tool, Json arguments);
  void setBusy(bool busy);
  void setStatus(const QString& text, bool connected);
  void setResult(const QString& text);
  void restyle();

  SandboxTestPageOptions options_;
  SandboxTestClient client_;
  QLineEdit* url_ = nullptr;
  QPushButton* connect_ = nullptr;
  QLabel* status_ = nullptr;
  QComboBox* tool_ = nullptr;
  QWidget* params_ = nullptr;
  QVBoxLayout* paramsLayout_ = nullptr;
  QLabel* noParams_ = nullptr;
  QLabel* paramsCaption_ = nullptr;
  QPushButton* execute_ = nullptr;
  QList<QPushButton*> quick_;
  QToolButton* copy_ = nullptr;
  QFrame* resultBox_ = nullptr;
  QLabel* resultLabel_ = nullptr;
  QList<QLabel*> captions_;
  std::map<QString, QPlainTextEdit*> editors_;
  std::optional<QString> chosen_;
  QString result_;
  bool connected_ = false;
  bool busy_ = false;
};

}  // namespace hv
