#pragma once

#include <QString>
#include <QStringView>

class QTextDocument;

namespace hv::md {

/// Fills `doc` (new and empty) from `html` without Qt's HTML reader when the text is of the
/// forms the view writes itself: one <div> with an inline style around text, spans with a
/// style or a title, font colours, links, bold, italic, line breaks and pictures with their
/// size given, under a style sheet that at most colours links. The document comes out as
/// setHtml() makes it, in a fraction of the time (reading the styles was most of the cost of
/// building a long answer's texts). Anything else answers false and leaves the document
/// untouched: the caller then sets the HTML.
[[nodiscard]] bool readOwnRichText(QTextDocument* doc, QStringView html, const QString& styleSheet);

}  // namespace hv::md
