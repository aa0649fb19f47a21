#pragma once

// How much of a document the engine shows as formatted markdown. Text comes from models and
// services, so any size and shape can arrive; these bounds keep one answer from crashing the
// app, blocking it or eating its memory. Past a bound the content is still shown, in a
// cheaper form, and nothing of it is dropped from the text the user can copy.

namespace hv::md {

/// Block containers (quotes, lists, list items) kept nested. Every pass over the tree
/// (comparing, rendering, reading it out, destroying it) recurses, and 100,000 levels
/// overflowed the stack; a widget per level besides. No reader follows more than a few
/// levels, and in the chat panel's width eight levels of list indents already leave little
/// room for the text: deeper containers are dropped and their blocks join the deepest one
/// kept (four lists in lists, or quotes and lists mixed to eight levels).
inline constexpr int kMaxBlockNesting = 8;

/// Spans (emphasis, strong, strike-through, links, images) kept nested inside one block,
/// for the same reason; deeper spans keep their text without their formatting.
inline constexpr int kMaxSpanNesting = 16;

/// Top-level blocks shown formatted. Each is laid out and kept on its own; 200,000 short
/// paragraphs took minutes. The text after the last one is shown as plain text.
inline constexpr int kMaxBlocks = 3000;

/// Blocks inside one quote or list item shown formatted. A top-level block is built in one
/// go, so its inner blocks are too: 2,000 lines quoted ever deeper, flattened into one quote,
/// held the UI thread for a quarter of a second. Later inner blocks are shown as plain text.
inline constexpr int kMaxInnerBlocks = 200;
/// Characters of one paragraph, heading or table shown formatted. Laying a block out is
/// linear but not cheap (a 10 MB line blocked the app for seconds), and it is laid out again
/// for every width; a longer block is shown as plain text, a part at a time (see
/// kPlainTextPart).
inline constexpr int kMaxBlockChars = 50000;

/// Characters of one code block shown as code (highlighted, with its header and copy
/// button), about a thousand lines. Code is set and laid out whole: 5 MB of it blocked the
/// app for minutes, and 200,000 characters still held it for a quarter of a second. A
/// longer block is shown as plain monospace text, a part at a time.
inline constexpr int kMaxCodeChars = 40000;

/// Table rows and columns shown as a table; a larger table is shown as plain text, its
/// cells separated by tabs (100,000 rows held the UI thread for minutes).
inline constexpr int kMaxTableRows = 500;
inline constexpr int kMaxTableColumns = 50;

/// Characters of plain text laid out at once where a block is too large to format: the
/// rest waits behind "Show more", one part per press.
inline constexpr int kPlainTextPart = 20000;
/// Lines of such a part: each line is a paragraph of its own to lay out, and 20,000
/// characters of short lines (10,000 of them) took a fifth of a second.
inline constexpr int kPlainTextPartLines = 400;
/// Tabs of such a part: text is shaped a run at a time and each tab ends a run, so a wide
/// table shown as text (10,000 tabs in 20,000 characters) took 50 ms to lay out.
inline constexpr int kPlainTextPartTabs = 2000;

/// Pictures (images, typeset formulas) per document: each is a widget with a picture of
/// its own, and 5,000 formulas or 2,000 images held the app for seconds and hundreds of
/// megabytes. Later ones are shown as their source text (images as links).
inline constexpr int kMaxImages = 100;
/// Links and images kept as such in one top-level block. Each is a format of its own in its
/// text and a run of its own to shape: a paragraph of 2,000 images (1,900 of them links past
/// kMaxImages) took 45 ms to set and lay out. Later ones are shown as their source text.
inline constexpr int kMaxLinksPerBlock = 500;
inline constexpr int kMaxElementsPerTag = 500;

}  // namespace hv::md
