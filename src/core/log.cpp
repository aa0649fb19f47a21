#include "core/log.h"

#include <QMutex>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace hv {

namespace {

struct NamedCategory {
  std::string name;
  std::unique_ptr<QLoggingCategory> category;
};

}  // namespace

const QLoggingCategory& logCategory(const char* tag) {
  // A category keeps only a pointer to its name, so both live in the map until exit; Qt
  // applies the logging rules to each category as it is made and again on every change.
  static QMutex mutex;
  static std::map<std::string, NamedCategory, std::less<>> categories;
  const QMutexLocker lock(&mutex);
  const std::string_view key(tag ? tag : "");
  auto it = categories.find(key);
  if (it == categories.end()) {
    it = categories.emplace(std::string(key), NamedCategory{"hv." + std::string(key), nullptr}).first;
    it->second.category = std::make_unique<QLoggingCategory>(it->second.name.c_str());
  }
  return *it->second.category;
}

}  // namespace hv
