// Feeds arbitrary bytes, read as a JSON record, to the record inset's field rules. Besides
// the sanitizers' findings, it checks that the fields keep the record's order, leave out
// the storage keys and null values, label each key as insetLabel does, and mark as rich
// only strings that are long or hold a code fence.
#include "canvas/canvas_rules.h"
#include "core/json.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(quiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<hv::Json> record = hv::json::tryParse(bytes);
  if (!record) return 0;
  const auto fields = hv::insetFields(*record);
  if (!record->is_object()) {
    require(fields.isEmpty());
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
    require(it != record->end());
    require(!storage.contains(field.key));
    require(!it.value().is_null());
    require(field.label == hv::insetLabel(field.key));
    require(field.text == hv::insetValueText(it.value()));
    if (field.rich) {
      require(it.value().is_string());
      const QString s = hv::json::toQ(it.value().get_ref<const std::string&>());
      require(s.contains(QLatin1String("```")) || s.size() > 200);
    }
    ++it;
  }
  return 0;
}
