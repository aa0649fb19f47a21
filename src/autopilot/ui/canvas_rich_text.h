#pragma once

#include "autopilot/ui/canvas_rules.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace hv {

/// Opens a diagram in full: its mermaid source and its title.
using OpenDiagram = std::function<void(const QString& source, const QString& title)>;

/// A clickable card standing for one mermaid diagram of a text: an icon, the title, the
/// source's first line and "open".
class DiagramCard : public QWidget {
  Q_OBJECT
 public:
  DiagramCard(QString source, QString title, bool isDark, QWidget* parent = nullptr);

  [[nodiscard]] const QString& source() const { return source_; }
  [[nodiscard]] const QString& title() const { return title_; }
  [[nodiscard]] QSize sizeHint() const override;

 signals:
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString source_;
  QString title_;
  QString firstLine_;
  bool isDark_;
};

/// Agent-written text as markdown prose in which mermaid fences become diagram cards,
/// optionally cut to a budget of prose characters. Shows nothing for blank text.
class CanvasRichText : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString text;
    bool isDark = false;
    std::optional<int> maxChars;
    OpenDiagram onOpenDiagram;
    QString diagramTitle;
  };
  explicit CanvasRichText(Options options, QWidget* parent = nullptr);

  [[nodiscard]] static QList<CanvasBlock> splitBlocks(const QString& text, std::optional<int> maxChars) {
    return splitCanvasBlocks(text, maxChars);
  }
  [[nodiscard]] const QList<CanvasBlock>& blocks() const { return blocks_; }

 private:
  QList<CanvasBlock> blocks_;
};

}  // namespace hv
