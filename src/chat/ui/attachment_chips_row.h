#pragma once

#include "chat/attachment_draft.h"
#include "models/project_context_ref.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

namespace hv {

class ComposerChip;
class FlowLayout;

/// The context references and attachment drafts that go with the next message, as
/// removable chips: references first, then drafts, each in list order, wrapping onto
/// further lines. Takes no space when both lists are empty.
class AttachmentChipsRow : public QWidget {
  Q_OBJECT
 public:
  explicit AttachmentChipsRow(QWidget* parent = nullptr);

  /// Shows these lists (rebuilds the chips).
  void setItems(const QList<ProjectContextRef>& contextRefs, const QList<AttachmentDraft>& attachments);

  [[nodiscard]] int chipCount() const { return static_cast<int>(chips_.size()); }
  /// The chip at `index` (references first, then drafts).
  [[nodiscard]] ComposerChip* chipAt(int index) const { return chips_.value(index); }

  /// The label of a context-reference chip: "plan: Roadmap".
  [[nodiscard]] static QString contextRefLabel(const ProjectContextRef& ref);
  /// The label of a draft's chip: its name, or name + " — " + reason when rejected.
  [[nodiscard]] static QString attachmentLabel(const AttachmentDraft& draft);
  /// The 18-pixel thumbnail of an image draft, or a null pixmap when it has none.
  [[nodiscard]] static QPixmap thumbnailOf(const AttachmentDraft& draft, qreal devicePixelRatio = 2.0);

 signals:
  /// The close button of the reference chip at `index` of the references was clicked.
  void removeContextRef(int index);
  /// The close button of the draft chip at `index` of the drafts was clicked.
  void removeAttachment(int index);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();
  QList<ProjectContextRef> refs_;
  QList<AttachmentDraft> attachments_;
  QList<ComposerChip*> chips_;
  FlowLayout* layout_ = nullptr;
};

}  // namespace hv
