#pragma once

#include "core/observable.h"
#include "models/skill_record.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QHBoxLayout;

namespace hv {

class SkillsCubit;
class WsAiCreatePanel;
class WsFilterChipWidget;

namespace skills {
class _FocusedSkillEditor;
class _SkillCard;
class _SkillDetailView;
}  // namespace skills

/// The number of card columns for a list `width` px wide: one per 240 px, 1 to 6.
[[nodiscard]] int skillColumnCount(int width);
/// Which skills (by index) go to each of `columns` columns: skill i to column i mod n.
[[nodiscard]] QList<QList<int>> dealSkillColumns(int count, int columns);

/// The board of the skills tab: a category strip over the skill cards, the error,
/// empty and first-skill views, the create form, and the skill viewer and editor in
/// place of the cards. It renders the skills container's state and keeps only which
/// view shows (creating, the viewed skill, the edited skill).
///
/// Keyboard: Tab walks the strip and the cards; Enter opens a card, Delete deletes it.
class _SkillsBoard : public QWidget {
  Q_OBJECT
 public:
  _SkillsBoard(Observable<int>* addTrigger, SkillsCubit* cubit, QWidget* parent = nullptr);
  ~_SkillsBoard() override;

  /// What shows: "create", "editor", "viewer", "error", "cards", "noMatch", "first", "progress".
  [[nodiscard]] QString bodyKind() const;
  [[nodiscard]] bool isCreating() const { return creating_; }
  [[nodiscard]] const std::optional<SkillRecord>& viewedSkill() const { return viewed_; }
  [[nodiscard]] const std::optional<SkillRecord>& editedSkill() const { return edited_; }
  [[nodiscard]] QWidget* categoryStrip() const { return strip_; }
  [[nodiscard]] QList<WsFilterChipWidget*> categoryChips() const { return chips_; }
  [[nodiscard]] QList<skills::_SkillCard*> cards() const { return cards_; }
  /// The cards of each column, top to bottom.
  [[nodiscard]] QList<QList<skills::_SkillCard*>> columns() const { return columnCards_; }
  [[nodiscard]] QLabel* errorLabel() const { return errorText_; }
  [[nodiscard]] QWidget* retryButton() const { return retry_; }
  [[nodiscard]] WsAiCreatePanel* createPanel() const { return create_; }
  [[nodiscard]] skills::_SkillDetailView* viewer() const { return viewer_; }
  [[nodiscard]] skills::_FocusedSkillEditor* editor() const { return editor_; }
  [[nodiscard]] QScrollArea* cardScroll() const { return scroll_; }
  /// The last notice of the container told to the user (a snack bar where there is a host).
  [[nodiscard]] const QString& lastNotice() const { return lastNotice_; }

  // What the cards, views and trigger do.
  void openCreate();
  void closeCreate();
  void openSkill(const SkillRecord& skill);
  void editSkill(const SkillRecord& skill);
  void closeViewer();
  void closeEditor();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void renderStrip();
  void renderCards(const QList<SkillRecord>& skills, bool force);
  void showNotice(const QString& text);
  QCoro::Task<void> deleteFromEditor(QString name);

  QPointer<Observable<int>> addTrigger_;
  QPointer<SkillsCubit> cubit_;
  bool isDark_ = false;

  bool creating_ = false;
  std::optional<SkillRecord> viewed_;
  std::optional<SkillRecord> edited_;
  quint64 shownNotice_ = 0;
  QString lastNotice_;

  QStackedWidget* pages_;
  QWidget* main_;
  QWidget* createHost_;
  WsAiCreatePanel* create_ = nullptr;
  QScrollArea* stripScroll_;
  QWidget* strip_;
  QHBoxLayout* stripRow_;
  QList<WsFilterChipWidget*> chips_;
  QStringList chipKeys_;
  QStackedWidget* body_;
  QWidget* progress_;
  QWidget* error_;
  QLabel* errorText_;
  QWidget* retry_;
  QWidget* noMatch_;
  QWidget* first_;
  QScrollArea* scroll_;
  QWidget* columnsHost_;
  QList<skills::_SkillCard*> cards_;
  QList<QList<skills::_SkillCard*>> columnCards_;
  QList<SkillRecord> shownSkills_;
  int shownColumns_ = 0;
  QWidget* viewHost_;
  skills::_SkillDetailView* viewer_ = nullptr;
  skills::_FocusedSkillEditor* editor_ = nullptr;
};

/// The skills tab of the workspace: the board over the container its creator provides,
/// opening the create form on each change of the add trigger.
class WorkspaceSkillsPanel : public QWidget {
  Q_OBJECT
 public:
  WorkspaceSkillsPanel(Observable<int>* addTrigger, SkillsCubit* cubit, QWidget* parent = nullptr);
  [[nodiscard]] _SkillsBoard* board() const { return board_; }

 private:
  _SkillsBoard* board_;
};

}  // namespace hv
