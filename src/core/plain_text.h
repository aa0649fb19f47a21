#pragma once

#include <QString>

namespace hv {

/// `text` without the invisible controls that reorder the characters around them (U+061C,
/// U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069). A file name or a title from a model
/// or a web page written with them reads as something it is not ("report\u202Efdp.exe"
/// shows as "reportexe.pdf"); shown without them, it reads in the order it is stored.
[[nodiscard]] QString withoutBidiControls(QString text);

/// `text` with every unpaired surrogate replaced by U+FFFD; the same string, not copied,
/// when there is none. A regular expression checks its whole subject for such code units on
/// every match unless told it is valid, which made each pass with many matches quadratic;
/// text made valid once can be matched without the check.
[[nodiscard]] QString withValidUtf16(QString text);

}  // namespace hv
