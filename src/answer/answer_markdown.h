#pragma once

#include "answer/answer_links.h"
#include "shared/markdown/inline_syntax.h"
#include "shared/markdown/markdown_style.h"
#include "transcript/answer_text.h"

#include <QString>

#include <optional>

namespace hv {

class NetworkImageLoader;

/// The style sheet of answer prose for a brightness: the reading face for paragraphs, the
/// display face for the top headings, the interface face for tables and small headings.
[[nodiscard]] md::MarkdownStyleSheet answerStyleSheet(bool isDark);

/// The emoji of a GitHub short name ("tada" → 🎉), or none for an unknown name.
[[nodiscard]] std::optional<QString> emojiForName(const QString& name);

/// ":name:" becomes the emoji of that name; an unknown name stays as typed.
[[nodiscard]] md::InlineSyntax EmojiInlineSyntax();

/// Whole-word, case-insensitive occurrences of a glossary term become links to
/// "hvgloss:" and the matched text, escaped as a URI component.
[[nodiscard]] md::InlineSyntax _GlossaryInlineSyntax(const AnswerGlossary& glossary);

/// The widget for an image of answer markdown: a sandbox path without a scheme is fetched
/// from the sandbox, a file: URI is read from disk (within the loader's limits), anything
/// else goes through the shared image loader.
[[nodiscard]] QWidget* buildAnswerImage(const QString& uri, int sandboxPort, const SandboxLinks& links, bool isDark,
                                        NetworkImageLoader* loader);

}  // namespace hv
