#pragma once

#include "models/note_record.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace hv {

/// A card's preview is cut after this many UTF-16 code units.
inline constexpr int kNotePreviewLimit = 120;
/// A dragged note's chip shows this many code units of its title.
inline constexpr int kNoteDragTitleLimit = 40;

/// `text`'s first `units` code units, one fewer when the cut would split a surrogate
/// pair, so the result is always whole characters.
[[nodiscard]] QString cutAtCharBoundary(const QString& text, qsizetype units);

/// A card's preview: one line per item ("label: value", or the value alone), an obscured
/// value shown as eight bullets. Longer than 120 code units, it is cut at the last space
/// at or before 120 (at 120 when that space is the first character or there is none),
/// trimmed and ended with "…".
[[nodiscard]] QString notePreview(const NoteRecord& note);

/// The title a dragged note carries: its first 40 code units and "…" when longer.
[[nodiscard]] QString noteDragTitle(const QString& title);

/// Tags typed in the editor: split at every ",", each piece trimmed and lower-cased,
/// empty pieces dropped, order and duplicates kept.
[[nodiscard]] QStringList parseNoteTags(const QString& text);

/// "Saved without a summary: " with the note's error (or "the note agent failed.").
[[nodiscard]] QString summaryWarning(const NoteRecord& note);

/// A note's creation time as "MMM d, yyyy, HH:mm:ss", local time.
[[nodiscard]] QString noteStamp(const QDateTime& time);

}  // namespace hv
