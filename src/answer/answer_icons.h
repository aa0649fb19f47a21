#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace hv {

/// Line icons of answer attachments (file kinds, download, open, slideshow controls) and
/// of the answer cards (plan, send, result, web search).
enum class AnswerIcon {
  Video,
  MusicNote,
  PdfDocument,
  Document,
  ZippedFolder,
  Code,
  TableChart,
  Article,
  GenericFile,
  Download,
  OpenInNew,
  Close,
  ChevronLeft,
  ChevronRight,
  ZoomIn,
  Map,
  CheckCircle,
  ErrorCircle,
  Send,
  TravelExplore,
  Copy,
  Check,
  Book,
};

[[nodiscard]] QPixmap answerIconPixmap(AnswerIcon icon, int size, const QColor& color);
[[nodiscard]] QIcon answerIcon(AnswerIcon icon, int size, const QColor& color);

}  // namespace hv
