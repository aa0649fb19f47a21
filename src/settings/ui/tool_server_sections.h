#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace hv {
class SettingsCubit;
class McpVoicePanel;
}  // namespace hv

namespace hv::settings_views {

/// The user's own MCP servers: one row per custom server with a URL, each with its
/// voice panel, and a form that adds a server by name and URL. Rows are kept while their
/// servers stay, so a panel keeps what it discovered when the list changes.
class _CustomServersSection : public QWidget {
  Q_OBJECT
 public:
  explicit _CustomServersSection(SettingsCubit* settings, QWidget* parent = nullptr);
  [[nodiscard]] QLineEdit* nameField() const { return name_; }
  [[nodiscard]] QLineEdit* urlField() const { return url_; }
  [[nodiscard]] QPushButton* addButton() const { return add_; }
  /// The voice panel of a server, by its id.
  [[nodiscard]] McpVoicePanel* voicePanel(const QString& id) const;

 private:
  void sync();
  void addServer();
  QPointer<SettingsCubit> settings_;
  QVBoxLayout* rows_ = nullptr;
  QWidget* empty_ = nullptr;
  std::map<QString, QWidget*> rowById_;
  QLineEdit* name_ = nullptr;
  QLineEdit* url_ = nullptr;
  QPushButton* add_ = nullptr;
};

/// The sandbox's tools: "Tool Tester" opens the tester page on the local sandbox's server.
class _SandboxToolsSection : public QWidget {
  Q_OBJECT
 public:
  explicit _SandboxToolsSection(QWidget* parent = nullptr);
  [[nodiscard]] QPushButton* testerButton() const { return tester_; }
  /// The tool server of the local sandbox.
  static constexpr const char* kSandboxSseUrl = "http://localhost:9090/sse";

 private:
  QPushButton* tester_ = nullptr;
};

}  // namespace hv::settings_views
