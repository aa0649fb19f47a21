#pragma once

#include "chat/attachment_draft.h"
#include "courses/tovrin_models.h"
#include "diagrams/mermaid_renderer.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace hv {

class Clock;
class SnackBarHost;
class TimerHandle;
class _DiagramPane;
class _FacetRow;

/// What a lesson hands to the chat. Both select the course agent first.
struct LessonChat {
  /// Puts text into the chat input for the user to finish. Empty, or throwing: no chat.
  std::function<void(const QString& text)> askTovrin;
  /// Attaches a facet to the message being composed; false when the chat refused it
  /// (it holds the most attachments already). Empty, or throwing: no chat.
  std::function<bool(const AttachmentDraft& draft)> addTovrinContext;
};

/// What the lesson viewer uses of the window and the desktop.
struct TopicViewerServices {
  LessonChat chat;
  /// The open project's host folder, when a project with one is open.
  std::function<std::optional<QString>()> hostRoot;
  /// Opens a web link in the default browser (QDesktopServices when empty).
  std::function<void(const QUrl& url)> openUrl;
  /// The desktop's save dialog: the chosen path, none when cancelled (a native
  /// QFileDialog, which is the portal's where one runs, when empty).
  std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, QString title, QString suggestedName)>
      chooseSavePath;
  /// Where diagram pictures come from (the headless browser when empty).
  MermaidPngSource mermaidSource;
  /// The clock of the 4-second refresh (the system's when null).
  Clock* clock = nullptr;
};

/// One generated lesson: the facet rail, the three levels, the chosen facet (lesson with
/// its diagram beside it, diagram with repair, code, toolbox, the rest), its sources, and
/// the hand-off to the chat and the exports. While the service is still writing the topic
/// it is fetched again every 4 s.
class TopicContentViewer : public QWidget {
  Q_OBJECT
 public:
  TopicContentViewer(QString topicId, QString title, bool isDark, TopicViewerServices services,
                     QWidget* parent = nullptr);
  ~TopicContentViewer() override;

  static constexpr qint64 kPollMs = 4000;
  static constexpr int kRailWidth = 184;
  static constexpr int kSideDiagramMinWidth = 720;

  // ---- state, read by tests ----
  [[nodiscard]] const std::optional<TovrinTopic>& topic() const { return topic_; }
  [[nodiscard]] const std::optional<QString>& error() const { return error_; }
  [[nodiscard]] bool loading() const { return loading_; }
  [[nodiscard]] bool polling() const;
  [[nodiscard]] const QString& selectedFacet() const { return selectedFacet_; }
  [[nodiscard]] QString shownFacet() const;
  [[nodiscard]] const QString& level() const { return level_; }
  [[nodiscard]] const QMap<QString, QString>& diagramErrors() const { return diagramErrors_; }
  [[nodiscard]] const QSet<QString>& repairing() const { return repairing_; }
  /// The facet keys of the rail, in order.
  [[nodiscard]] QStringList railKeys() const;
  [[nodiscard]] QWidget* facetView() const { return facetView_; }
  /// The diagram pane on show (the lesson's side diagram or the diagrams facet), else null.
  [[nodiscard]] QWidget* diagramPane() const;

  // ---- intents ----
  void selectFacet(const QString& facetKey);
  void setLevel(const QString& level);
  void _load();
  void _refreshSilent();
  void _repairDiagram();
  void _openSource(const QString& url);
  void _askTovrin();
  void _addFacetToChat(const QString& facetKey);
  [[nodiscard]] std::optional<AttachmentDraft> _facetAttachment(const QString& facetKey) const;
  /// The download sheet; returned for tests (it deletes itself when closed).
  QWidget* _showDownloadSheet();
  QCoro::Task<void> _downloadMarkdown(bool allLevels);
  void _delegateExport(const QString& kind);
  /// A diagram of the current level failed to draw / drew.
  void diagramFailed(const QString& level, const QString& error);
  void diagramRendered(const QString& level);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void _ensurePoll();
  void render();
  void renderRail();
  void renderFacet();
  void renderBanner();
  void restyle();
  void message(const QString& text, int durationMs);
  QWidget* _facetView(const QString& key);
  QWidget* _facetBody(const QString& key, QWidget* parent);
  QWidget* _sourcesSection(const QString& key, QWidget* parent);
  _DiagramPane* _diagramPane(const QString& source, int height, QWidget* parent);
  QWidget* _missing(QWidget* parent) const;

  QString topicId_;
  QString title_;
  bool isDark_;
  TopicViewerServices services_;
  Clock& clock_;
  QPointer<SnackBarHost> snack_;

  std::optional<TovrinTopic> topic_;
  std::optional<QString> error_;
  bool loading_ = true;
  std::unique_ptr<TimerHandle> poll_;
  QString selectedFacet_ = QStringLiteral("content");
  QString level_ = QStringLiteral("Beginner");
  QMap<QString, QString> diagramErrors_;
  QSet<QString> repairing_;

  /// What the shown facet view was built from: rebuilt only when it changes.
  QString facetSignature_;
  QString railSignature_;

  QStackedWidget* pages_ = nullptr;
  QWidget* spinnerPage_ = nullptr;
  QWidget* errorPage_ = nullptr;
  QLabel* errorText_ = nullptr;
  QWidget* emptyPage_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QWidget* lessonPage_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QWidget* rail_ = nullptr;
  QVBoxLayout* railLayout_ = nullptr;
  QMap<QString, _FacetRow*> rows_;
  QButtonGroup* levels_ = nullptr;
  QToolButton* download_ = nullptr;
  QPushButton* ask_ = nullptr;
  QWidget* facetArea_ = nullptr;
  QVBoxLayout* facetHost_ = nullptr;
  QWidget* facetView_ = nullptr;
  QPointer<_DiagramPane> diagramPane_;
};

}  // namespace hv
