#pragma once

#include <QByteArray>
#include <QString>

namespace hv {

/// Why an SVG from outside is not drawn, or empty when it may be: it names something
/// outside itself (a local file or a web address in an href), or its elements, with what
/// each <use> repeats, would come to more than `maxShapes` shapes. Not SVG: empty.
[[nodiscard]] QString svgRefusal(const QByteArray& body, qint64 maxShapes);

}  // namespace hv
