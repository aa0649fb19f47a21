// Feeds arbitrary bytes, read as a JSON record, to the record inset's field rules. Besides
// the sanitizers' findings, it checks that the fields keep the record's order, leave out
// the storage keys and null values, label each key as insetLabel does, and mark as rich
// only strings that are long or hold a code fence.
#include "autopilot/ui/canvas_rules.h"
#include "core/json.h"
#include "fuzz_support.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(hv::fuzz::quietMessages);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<hv::Json> record = hv::json::tryParse(bytes);
  if (!record) return 0;
  const auto fields = hv::insetFields(*record);
  if (!record->is_object()) {
    hv::fuzz::require(fields.isEmpty());
    // Any value still has a text.
    (void)hv::insetValueText(*record);
    return 0;
  }
  static const QStringList storage{
      QStringLiteral("pk"),        QStringLiteral("sk"),        QStringLiteral("id"),        QStringLiteral("userId"),
      QStringLiteral("projectId"), QStringLiteral("createdAt"), QStringLiteral("updatedAt"), QStringLiteral("version")};
  auto it = record->begin();
  for (const auto& field : fields) {
    // The record's order: skip the keys left out until this field's.
    while (it != record->end() && hv::json::toQ(it.key()) != field.key) ++it;
    hv::fuzz::require(it != record->end());
    hv::fuzz::require(!storage.contains(field.key));
    hv::fuzz::require(!it.value().is_null());
    hv::fuzz::require(field.label == hv::insetLabel(field.key));
    hv::fuzz::require(field.text == hv::insetValueText(it.value()));
    if (field.rich) {
      hv::fuzz::require(it.value().is_string());
      const QString s = hv::json::toQ(it.value().get_ref<const std::string&>());
      hv::fuzz::require(s.contains(QLatin1String("```")) || s.size() > 200);
    }
    ++it;
  }
  return 0;
}
