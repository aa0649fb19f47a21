#include "notes/note_text.h"

#include <QLocale>

namespace hv {

QString cutAtCharBoundary(const QString& text, qsizetype units) {
  if (units >= text.size()) return text;
  if (units <= 0) return {};
  if (text.at(units - 1).isHighSurrogate()) --units;
  return text.left(units);
}

QString notePreview(const NoteRecord& note) {
  QStringList lines;
  for (const NoteItem& item : note.items) {
    const QString value = item.obscured ? QStringLiteral("••••••••") : item.value;
    lines << (item.label ? *item.label + QStringLiteral(": ") + value : value);
  }
  const QString preview = lines.join(QLatin1Char('\n'));
  if (preview.size() <= kNotePreviewLimit) return preview;
  const qsizetype space = preview.lastIndexOf(QLatin1Char(' '), kNotePreviewLimit);
  const qsizetype cut = space > 0 ? space : kNotePreviewLimit;
  return cutAtCharBoundary(preview, cut).trimmed() + QStringLiteral("…");
}

QString noteDragTitle(const QString& title) {
  if (title.size() <= kNoteDragTitleLimit) return title;
  return cutAtCharBoundary(title, kNoteDragTitleLimit) + QStringLiteral("…");
}

QStringList parseNoteTags(const QString& text) {
  QStringList tags;
  for (const QString& piece : text.split(QLatin1Char(','))) {
    const QString tag = piece.trimmed().toLower();
    if (!tag.isEmpty()) tags << tag;
  }
  return tags;
}

QString summaryWarning(const NoteRecord& note) {
  const QString reason = note.summaryError.value_or(QString());
  return QStringLiteral("Saved without a summary: ") +
         (reason.isEmpty() ? QStringLiteral("the note agent failed.") : reason);
}

QString noteStamp(const QDateTime& time) {
  return QLocale::c().toString(time.toLocalTime(), QStringLiteral("MMM d, yyyy, HH:mm:ss"));
}

}  // namespace hv
