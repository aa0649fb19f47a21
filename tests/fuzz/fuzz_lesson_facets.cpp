// Feeds arbitrary model text to the course readers: the facet level field (YAML, then the
// line-based fallback), the glossary, the reflow rules, the course outline and the toolbox
// lines. The first
// byte picks the level and the facet; none of them may throw or crash.
#include "courses/course_outline.h"
#include "courses/lesson_facets.h"
#include "courses/toolbox_items.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using namespace hv::lesson_facets;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  const QString level = levels().at(data[0] % 3);
  const QString facet = facetOrder().at((data[0] / 3) % facetOrder().size());
  if (const auto value = _levelField(text, level, levelFieldOf(facet))) (void)_readable(*value, facet);
  (void)_readable(text, facet);
  (void)_glossaryFor({{QStringLiteral("glossary"), text}}, level);
  for (const auto& module : hv::course_outline::_parseOutline(text))
    for (const QString& title : module.topics) (void)hv::course_outline::_slug(title);
  for (const hv::_TbItem& item : hv::toolbox::_parse(text)) (void)hv::toolbox::exampleKey(level, item.title);
  return 0;
}
