#include "notes/board_notes.h"

namespace hv {

namespace {

/// Where the label rule splits: the first colon, unless it opens the content.
qsizetype labelColon(const QString& content) {
  const qsizetype colon = content.indexOf(QLatin1Char(':'));
  return colon > 0 ? colon : -1;
}

}  // namespace

QString noteLabel(const QString& content) {
  const qsizetype colon = labelColon(content);
  if (colon < 0) return {};
  QString label = content.left(colon);
  label.remove(QStringLiteral("📝"));
  return label.trimmed();
}

QString noteBody(const QString& content) {
  const qsizetype colon = labelColon(content);
  return colon < 0 ? content : content.mid(colon + 1).trimmed();
}

NoteKind _canonicalType(const QString& label) {
  const QString upper = label.toUpper();
  if (upper.contains(QLatin1String("RISK"))) return NoteKind::risk;
  if (upper.contains(QLatin1String("QUESTION")) || upper == QLatin1String("Q")) return NoteKind::question;
  if (upper.contains(QLatin1String("INSIGHT"))) return NoteKind::insight;
  if (upper.contains(QLatin1String("ASSUMPTION"))) return NoteKind::assumption;
  return NoteKind::note;
}

QString noteChipText(NoteKind kind) {
  switch (kind) {
    case NoteKind::risk:
      return QStringLiteral("⚠️ RISK");
    case NoteKind::question:
      return QStringLiteral("❓ QUESTION");
    case NoteKind::insight:
      return QStringLiteral("💡 INSIGHT");
    case NoteKind::assumption:
      return QStringLiteral("🔲 ASSUMPTION");
    case NoteKind::note:
      break;
  }
  return QStringLiteral("📝 NOTE");
}

QColor noteKindColour(NoteKind kind) {
  switch (kind) {
    case NoteKind::risk:
      return QColor::fromRgba(material::red);
    case NoteKind::question:
      return QColor::fromRgba(material::blue);
    case NoteKind::insight:
      return QColor::fromRgba(material::teal);
    case NoteKind::assumption:
      return QColor::fromRgba(material::orange);
    case NoteKind::note:
      break;
  }
  return QColor::fromRgba(material::purple);
}

QString noteTabPrefix(NoteKind kind) {
  switch (kind) {
    case NoteKind::risk:
      return QStringLiteral("⚠️ Risks (");
    case NoteKind::question:
      return QStringLiteral("❓ Questions (");
    case NoteKind::insight:
      return QStringLiteral("💡 Insights (");
    case NoteKind::assumption:
      return QStringLiteral("🔲 Assumptions (");
    case NoteKind::note:
      break;
  }
  return QStringLiteral("📝 Notes (");
}

PriorityBadge priorityBadge(const QString& priority) {
  const QString upper = priority.toUpper();
  if (upper == QLatin1String("HIGH")) return {QStringLiteral("HIGH"), QColor::fromRgba(material::red)};
  if (upper == QLatin1String("LOW")) return {QStringLiteral("LOW"), QColor::fromRgba(material::grey)};
  return {QStringLiteral("MED"), QColor::fromRgba(material::amber)};
}

}  // namespace hv
