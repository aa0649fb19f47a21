#pragma once

#include "theme/text_style.h"

#include <QColor>
#include <QMargins>

#include <array>

namespace hv::md {

/// The look of a rendered document, element by element. Colours come from the caller's
/// theme (AppTheme); the engine holds no colours of its own.
struct MarkdownStyleSheet {
  TextStyle paragraph;
  double paragraphLineHeight = 1.62;
  std::array<TextStyle, 6> headings;
  std::array<double, 6> headingLineHeights{1.6, 1.6, 1.6, 1.6, 1.6, 1.6};
  std::array<int, 6> headingSpaceAbove{};  ///< added to the block spacing above a heading
  std::array<int, 6> headingSpaceBelow{};  ///< added to the block spacing below a heading
  TextStyle emphasis;                      ///< laid over the surrounding text
  TextStyle strong;                        ///< laid over the surrounding text
  TextStyle strike;                        ///< laid over the surrounding text (the line through is always drawn)
  TextStyle inlineCode;
  QColor link;

  TextStyle codeBlock;  ///< the code text of a fence
  QColor codeBlockFill;
  QColor codeBlockBorder;
  int codeBlockPadding = 12;
  int codeBlockRadius = 6;

  TextStyle quote;
  double quoteLineHeight = 0;  ///< 0: the paragraph's
  QColor quoteFill;
  QColor quoteBorder;  ///< the left border
  int quoteBorderWidth = 3;
  QMargins quotePadding{12, 4, 8, 4};

  TextStyle bullet;
  int listIndent = 4;  ///< before the bullet column
  int bulletGap = 8;   ///< between bullet and text
  QColor rule;

  TextStyle tableHead;
  TextStyle tableBody;
  QColor tableBorder;
  int cellPaddingH = 10;
  int cellPaddingV = 6;

  int blockSpacing = 10;
};

}  // namespace hv::md
