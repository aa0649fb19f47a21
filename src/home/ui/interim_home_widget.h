#pragma once

#include <QWidget>

class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;

namespace hv {

class ChatCubit;
class TranscriptModel;

/// The signed-in home until the full main window exists: the transcript over a simple
/// composer, so the whole send road can be used by hand. Enter sends, Shift+Enter adds
/// a line, the button stops a running answer.
class InterimHomeWidget : public QWidget {
  Q_OBJECT
 public:
  explicit InterimHomeWidget(ChatCubit& chat, QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void send();

  ChatCubit& chat_;
  TranscriptModel* model_;
  QListView* list_;
  QLabel* status_;
  QPlainTextEdit* input_;
  QPushButton* button_;
};

}  // namespace hv
