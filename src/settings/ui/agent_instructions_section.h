#pragma once

#include "settings/personalization_api.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hv::settings_views {

/// The expand or collapse arrow of a card's header; paints its own focus ring.
class _ExpandArrow : public QAbstractButton {
  Q_OBJECT
 public:
  explicit _ExpandArrow(QWidget* parent = nullptr);
  void setExpanded(bool expanded);
  [[nodiscard]] QSize sizeHint() const override { return {28, 28}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool expanded_ = false;
};

/// Whether a card's editor holds something to save: the text, trimmed, differs from the
/// stored instructions, trimmed, or the switch differs from the stored flag.
[[nodiscard]] bool instructionsDirty(const AgentInstructionEntry& saved, const QString& text, bool enabled);

/// The user's instructions for one agent (or for all of them), edited and saved on
/// their own; the switch pauses them without deleting them.
class _AgentInstructionCard : public QFrame {
  Q_OBJECT
 public:
  _AgentInstructionCard(AgentInstructionEntry entry, int maxChars, QWidget* parent = nullptr);

  [[nodiscard]] const AgentInstructionEntry& saved() const { return saved_; }
  [[nodiscard]] bool isExpanded() const { return expanded_; }
  [[nodiscard]] bool isSaving() const { return saving_; }
  [[nodiscard]] bool isDirty() const;
  [[nodiscard]] QString status() const { return status_; }
  /// "Active" or "Paused" after the stored flag; empty when nothing is stored.
  [[nodiscard]] QString chipText() const;
  [[nodiscard]] QPlainTextEdit* editor() const { return text_; }
  [[nodiscard]] QAbstractButton* enabledSwitch() const { return switch_; }
  [[nodiscard]] QPushButton* saveButton() const { return save_; }
  /// "Clear"; hidden while nothing is stored.
  [[nodiscard]] QPushButton* clearButton() const { return clear_; }
  [[nodiscard]] QAbstractButton* expandButton() const { return expand_; }
  void setExpanded(bool expanded);

  /// Stores the instructions: `text` when given, else the editor's.
  QCoro::Task<void> _save(std::optional<QString> text = std::nullopt);

 signals:
  /// A save has settled.
  void settled();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void render();
  void renderPreview();
  void fitEditor();

  AgentInstructionEntry entry_;
  AgentInstructionEntry saved_;
  int maxChars_;
  bool enabled_;
  bool expanded_;
  bool saving_ = false;
  QString status_;
  QWidget* headerRow_ = nullptr;
  QLabel* chip_ = nullptr;
  QLabel* description_ = nullptr;
  _ExpandArrow* expand_ = nullptr;
  QWidget* body_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QLabel* counter_ = nullptr;
  QAbstractButton* switch_ = nullptr;
  QLabel* switchCaption_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* save_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QWidget* previewHost_ = nullptr;
};

/// The "Agent instructions" section: a card for all agents and one per agent.
class _AgentInstructionsSection : public QWidget {
  Q_OBJECT
 public:
  explicit _AgentInstructionsSection(QWidget* parent = nullptr);

  [[nodiscard]] QString errorText() const { return error_; }
  [[nodiscard]] int maxChars() const { return maxChars_; }
  /// The cards, the global one first; empty until loaded.
  [[nodiscard]] QList<_AgentInstructionCard*> cards() const { return cards_; }
  [[nodiscard]] QPushButton* retryButton() const { return retry_; }

  QCoro::Task<void> _load();

 signals:
  /// A load has settled.
  void settled();

 private:
  void render();

  std::optional<AgentInstructionEntry> global_;
  std::optional<QList<AgentInstructionEntry>> agents_;
  int maxChars_ = 4000;
  QString error_;
  QVBoxLayout* content_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QPushButton* retry_ = nullptr;
  QWidget* spinner_ = nullptr;
  QWidget* cardsHost_ = nullptr;
  QList<_AgentInstructionCard*> cards_;
};

}  // namespace hv::settings_views
