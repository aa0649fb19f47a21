#pragma once

#include "answer/answer_icons.h"
#include "transcript/answer_text.h"

#include <QColor>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QNetworkAccessManager;
class QStackedWidget;
class QToolButton;

namespace hv {

class ProgressRing;

/// The kind of a sandbox file by its lower-case extension: badge label, icon and accent
/// colour (none: the theme's primary colour).
[[nodiscard]] QString _labelFor(const QString& ext);
[[nodiscard]] AnswerIcon _iconFor(const QString& ext);
[[nodiscard]] std::optional<QColor> _colorFor(const QString& ext);

/// The "sandboxDownloadPath" setting of the app-wide settings container, for the cards
/// made without one of their own (the answers' cards); the app sets it once at start.
void setSandboxDownloadFolderSetting(std::function<std::optional<QString>()> setting);

/// A mailto URL keeps only its "subject" and "body" fields; any other URL is returned as it is.
[[nodiscard]] QUrl _withMailHeadersLimited(const QUrl& url);

/// Opens an address from model text with the desktop's browser, when it is http, https or
/// mailto (with only its subject and body, _withMailHeadersLimited); anything else opens
/// nothing and leaves a log line. True when it was handed over.
bool openAnswerLink(const QUrl& url);

/// A file the agent produced in the sandbox that is not an image: its name and kind, a
/// tap (or Enter) opens its address in the browser, and "Save to Downloads" saves it.
class _SandboxFileCard : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    /// The "sandboxDownloadPath" setting; none, or a function giving none, means it could
    /// not be read (the downloads folder of HOME is used).
    std::function<std::optional<QString>()> downloadFolderSetting;
    /// Null: the card's own.
    QNetworkAccessManager* network = nullptr;
  };

  _SandboxFileCard(_SandboxArtifact artifact, bool isDark, QWidget* parent = nullptr);
  _SandboxFileCard(_SandboxArtifact artifact, bool isDark, Options options, QWidget* parent = nullptr);
  ~_SandboxFileCard() override;

  [[nodiscard]] const _SandboxArtifact& artifact() const { return artifact_; }
  [[nodiscard]] bool downloading() const { return downloading_; }
  [[nodiscard]] QString badgeText() const;
  [[nodiscard]] QColor accent() const { return accent_; }
  [[nodiscard]] QToolButton* downloadButton() const { return downloadButton_; }

  /// Saves the file to the downloads folder; does nothing while a save runs.
  void _download();

 signals:
  /// A save ended: the saved path, or empty with the failure's description.
  void downloadFinished(const QString& path, const QString& failure);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QCoro::Task<void> runDownload();
  void setDownloading(bool on);
  void elideName();

  _SandboxArtifact artifact_;
  bool isDark_;
  Options options_;
  QColor accent_;
  bool downloading_ = false;
  bool hovered_ = false;
  QNetworkAccessManager* ownNetwork_ = nullptr;
  QLabel* name_;
  QLabel* badge_;
  QStackedWidget* saveSlot_;
  QToolButton* downloadButton_;
  ProgressRing* spinner_;
};

}  // namespace hv
