#pragma once

#include <QDialog>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace hv {

/// A modal dialog in the theme's look: a rounded card with an outline and a shadow, a
/// serif title, a text or any content widget, and its actions on the right. Where the
/// display places windows itself (Wayland) it is shown inside its parent's window, centred
/// over a dimmed veil (see showInsideWindow).
class CardDialog : public QDialog {
  Q_OBJECT
 public:
  /// How an action looks: the main one filled, others outlined or as text; a destructive
  /// answer filled in the error colour.
  enum class ActionKind { Primary, Secondary, Text, Danger };

  explicit CardDialog(QWidget* parent = nullptr);

  /// An icon above the title; a null pixmap hides it.
  void setIcon(const QPixmap& icon);
  void setTitle(const QString& title);
  /// Body text (wrapped); hidden when empty.
  void setText(const QString& text);
  /// Puts `content` below the text (the dialog takes ownership).
  void setContent(QWidget* content);
  /// Adds an action button at the right end; connect its clicked() to accept(), reject() or more.
  QPushButton* addAction(const QString& label, ActionKind kind);

 public:
  void setVisible(bool visible) override;

 protected:
  /// Tab follows the card's reading order (the content's controls, then the actions) and
  /// wraps within the card.
  bool focusNextPrevChild(bool next) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void addShadow();
  void restyleShadow();

  bool seeThrough_ = true;
  QFrame* card_;
  QLabel* icon_;
  QLabel* title_;
  QLabel* text_;
  QVBoxLayout* body_;
  QHBoxLayout* actions_;
};

}  // namespace hv
