#include "answer/answer_icons.h"

#include "shared/ui/line_icon.h"

namespace hv {

namespace {

// Outlines on a 24-unit grid, stroked (class "s") or filled (class "f").
QString body(AnswerIcon icon) {
  switch (icon) {
    case AnswerIcon::Video:
      return QStringLiteral(
          R"(<rect class="s" x="3" y="6.5" width="12.5" height="11" rx="2"/><path class="s" d="M15.5 10.5l5-3v9l-5-3z"/>)");
    case AnswerIcon::MusicNote:
      return QStringLiteral(
          R"(<circle class="s" cx="8" cy="17" r="3"/><path class="s" d="M11 17V4.5l7 2.5v4l-7-2.5"/>)");
    case AnswerIcon::PdfDocument:
      return QStringLiteral(
          R"(<path class="s" d="M6 3h8l4 4v14H6z"/><path class="s" d="M14 3v4h4"/><path class="s" d="M9 16v-4h1.5a1.3 1.3 0 0 1 0 2.6H9M14 12v4"/>)");
    case AnswerIcon::Document:
      return QStringLiteral(
          R"(<path class="s" d="M6 3h8l4 4v14H6z"/><path class="s" d="M14 3v4h4M9 12h6M9 15.5h6M9 19h4"/>)");
    case AnswerIcon::ZippedFolder:
      return QStringLiteral(
          R"(<path class="s" d="M3 6.5a1.5 1.5 0 0 1 1.5-1.5H9l2 2h8.5A1.5 1.5 0 0 1 21 8.5v9a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 17.5z"/><path class="s" d="M13 9v1.5M13 12v1.5M13 15v1.5"/>)");
    case AnswerIcon::Code:
      return QStringLiteral(R"(<path class="s" d="M8.5 7.5L4 12l4.5 4.5M15.5 7.5L20 12l-4.5 4.5M13.5 5.5l-3 13"/>)");
    case AnswerIcon::TableChart:
      return QStringLiteral(
          R"(<rect class="s" x="3.5" y="4.5" width="17" height="15" rx="1.5"/><path class="s" d="M3.5 9.5h17M3.5 14.5h17M9.5 9.5v10"/>)");
    case AnswerIcon::Article:
      return QStringLiteral(
          R"(<rect class="s" x="4" y="4" width="16" height="16" rx="2"/><path class="s" d="M8 9h8M8 12h8M8 15h5"/>)");
    case AnswerIcon::GenericFile:
      return QStringLiteral(R"(<path class="s" d="M6 3h8l4 4v14H6z"/><path class="s" d="M14 3v4h4"/>)");
    case AnswerIcon::Download:
      return QStringLiteral(R"(<path class="s" d="M12 4v11M7.5 10.5L12 15l4.5-4.5M5 19.5h14"/>)");
    case AnswerIcon::OpenInNew:
      return QStringLiteral(
          R"(<path class="s" d="M19 13.5V19a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1h5.5M14 4h6v6M20 4l-9 9"/>)");
    case AnswerIcon::Close:
      return QStringLiteral(R"(<path class="s" d="M6 6l12 12M18 6L6 18"/>)");
    case AnswerIcon::ChevronLeft:
      return QStringLiteral(R"(<path class="s" d="M14.5 6l-6 6 6 6"/>)");
    case AnswerIcon::ChevronRight:
      return QStringLiteral(R"(<path class="s" d="M9.5 6l6 6-6 6"/>)");
    case AnswerIcon::ZoomIn:
      return QStringLiteral(
          R"(<circle class="s" cx="10.5" cy="10.5" r="6"/><path class="s" d="M15 15l5 5M10.5 8v5M8 10.5h5"/>)");
    case AnswerIcon::Map:
      return QStringLiteral(
          R"(<path class="s" d="M3.5 6.5L9 4.5l6 2 5.5-2v13L15 19.5l-6-2-5.5 2z"/><path class="s" d="M9 4.5v13M15 6.5v13"/>)");
    case AnswerIcon::CheckCircle:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="8.5"/><path class="s" d="M8 12.3l2.7 2.7L16.2 9.5"/>)");
    case AnswerIcon::ErrorCircle:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="8.5"/><path class="s" d="M12 7.5v5.5"/><circle class="f" cx="12" cy="16.3" r="1.1"/>)");
    case AnswerIcon::Send:
      return QStringLiteral(R"(<path class="s" d="M4 4.5l16.5 7.5L4 19.5l2.5-7.5zM6.5 12h7"/>)");
    case AnswerIcon::TravelExplore:
      return QStringLiteral(
          R"(<circle class="s" cx="10.5" cy="10.5" r="7"/><path class="s" d="M3.5 10.5h14M10.5 3.5c-2.2 2-3 4.3-3 7s.8 5 3 7c2.2-2 3-4.3 3-7s-.8-5-3-7M15.5 15.5l5 5"/>)");
    case AnswerIcon::Copy:
      return QStringLiteral(
          R"(<rect class="s" x="8.5" y="8.5" width="11.5" height="11.5" rx="2"/><path class="s" d="M15.5 8.5V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v7.5a2 2 0 0 0 2 2h2.5"/>)");
    case AnswerIcon::Check:
      return QStringLiteral(R"(<path class="s" d="M4.5 12.5l5 5L19.5 7"/>)");
    case AnswerIcon::Book:
      return QStringLiteral(
          R"(<path class="s" d="M12 6.5C10 5 7 4.5 3.5 5v13.5c3.5-.5 6.5 0 8.5 1.5 2-1.5 5-2 8.5-1.5V5C17 4.5 14 5 12 6.5zM12 6.5V20"/>)");
  }
  return {};
}

}  // namespace

QPixmap answerIconPixmap(AnswerIcon icon, int size, const QColor& color) {
  return lineIconPixmap(body(icon), size, color);
}

QIcon answerIcon(AnswerIcon icon, int size, const QColor& color) { return lineIcon(body(icon), size, color); }

}  // namespace hv
