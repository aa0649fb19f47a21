#include "courses/course_outline.h"

#include "courses/course_yaml.h"

#include <QSet>

namespace hv::course_outline {

namespace {

bool plainAsciiAlnum(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }

}  // namespace

QString _slug(const QString& title) {
  const QString lower = title.trimmed().toLower();
  QString out;
  out.reserve(lower.size());
  bool pendingDash = false;
  for (const QChar c : lower) {
    if (plainAsciiAlnum(c)) {
      if (pendingDash && !out.isEmpty()) out += u'-';
      pendingDash = false;
      out += c;
    } else {
      pendingDash = true;
    }
  }
  return out.isEmpty() ? QStringLiteral("untitled") : out;
}

QString slugOf(const TovrinTopic& topic) { return topic.slug ? *topic.slug : _slug(topic.title); }

QList<OutlineModule> _parseOutline(const std::optional<QString>& outlineYaml) {
  QList<OutlineModule> out;
  if (!outlineYaml || outlineYaml->trimmed().isEmpty()) return out;
  const auto root = course_yaml::load(*outlineYaml, "course outline");
  if (!root) return out;
  const YAML::Node modules = course_yaml::child(*root, "modules");
  if (!modules.IsDefined() || !modules.IsSequence()) return out;
  for (const YAML::Node& module : modules) {
    if (!module.IsDefined() || !module.IsMap()) continue;
    OutlineModule m;
    m.title = course_yaml::scalarText(course_yaml::child(module, "title")).value_or(QStringLiteral("Module"));
    const YAML::Node topics = course_yaml::child(module, "topics");
    if (topics.IsDefined() && topics.IsSequence()) {
      for (const YAML::Node& topic : topics) {
        if (course_yaml::isString(topic)) {
          m.topics << QString::fromStdString(topic.Scalar());
        } else if (topic.IsMap()) {
          if (auto title = course_yaml::scalarText(course_yaml::child(topic, "title"))) m.topics << *title;
        }
      }
    }
    out << m;
  }
  return out;
}

QList<TovrinTopic> courseTopics(const QList<TovrinTopic>& topics, const QString& courseId) {
  QList<TovrinTopic> out;
  for (const TovrinTopic& t : topics)
    if (t.courseId && *t.courseId == courseId) out << t;
  return out;
}

std::optional<TovrinTopic> matchPlanned(const QList<TovrinTopic>& courseTopics, const QString& plannedTitle) {
  const QString slug = _slug(plannedTitle);
  std::optional<TovrinTopic> best;
  for (const TovrinTopic& candidate : courseTopics) {
    if (slugOf(candidate) != slug) continue;
    if (!best) {
      best = candidate;
      continue;
    }
    if (candidate.hasParts() != best->hasParts()) {
      if (candidate.hasParts()) best = candidate;
      continue;
    }
    if (candidate.updatedAt.value_or(0) > best->updatedAt.value_or(0)) best = candidate;
  }
  return best;
}

QList<TovrinTopic> unplannedTopics(const QList<TovrinTopic>& courseTopics, const QList<OutlineModule>& outline) {
  QSet<QString> planned;
  for (const OutlineModule& m : outline)
    for (const QString& title : m.topics) planned.insert(_slug(title));
  QList<TovrinTopic> out;
  for (const TovrinTopic& t : courseTopics)
    if (!planned.contains(slugOf(t))) out << t;
  return out;
}

bool isGenerating(const TovrinTopic& topic) {
  return topic.status && (*topic.status == QLatin1String("queued") || *topic.status == QLatin1String("running"));
}

}  // namespace hv::course_outline
