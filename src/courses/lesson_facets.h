#pragma once

#include "courses/tovrin_models.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv::lesson_facets {

/// The audience levels, in order; matched exactly.
[[nodiscard]] const QStringList& levels();

/// The facets a generation asks for, in the order pending facets are listed.
[[nodiscard]] const QStringList& facetOrder();

/// How a facet is shown: its label, its icon and the level field that holds its text.
enum class FacetIcon { OpenBook, IllustratedBook, Code, TreeDiagram, Wrench, Toolbox, LightBulb, Question, Abc, Page };

[[nodiscard]] QString _facetLabel(const QString& facetKey);
[[nodiscard]] FacetIcon _facetIcon(const QString& facetKey);
/// "code_output" for code, "mermaid_diagram" for diagrams, "content" for the rest.
[[nodiscard]] QString levelFieldOf(const QString& facetKey);

/// One field of one level of a facet text: the first "audience_levels" entry whose
/// "audience" is `level` and whose `field` is a non-blank scalar gives it, untrimmed;
/// otherwise the block extraction decides. Text over the YAML limit gives none.
[[nodiscard]] std::optional<QString> _levelField(const QString& facetText, const QString& level, const QString& field);

/// The line-based reading of a facet text that is close to the layout but not valid
/// YAML: the field's indented block inside the level's entry, common indentation
/// removed, trimmed. None when the level, the field or any text is missing.
[[nodiscard]] std::optional<QString> _extractBlockScalar(const QString& facetText, const QString& level,
                                                         const QString& field);

/// Term -> definition from the glossary facet's "content" at `level` (a later repeat of
/// a term wins); empty when the facet or its content is missing.
[[nodiscard]] QMap<QString, QString> _glossaryFor(const OrderedTextMap& facets, const QString& level);

/// `text` with the reflow rules of its facet ("curiosity", "glossary", "analogies")
/// applied, so that the markdown renderer sees paragraphs and list items.
[[nodiscard]] QString _readable(const QString& text, const QString& facetKey);

}  // namespace hv::lesson_facets
