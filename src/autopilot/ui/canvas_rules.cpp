#include "autopilot/ui/canvas_rules.h"

#include "core/log.h"
#include "models/wire_values.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace hv {

namespace {

constexpr const char* kRulesTag = "AutopilotCanvasPanel";

/// The text of a key of an object; empty when absent, null or not an object.
QString rulesTextAt(const Json& obj, const char* key) {
  if (!obj.is_object()) return {};
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return {};
  return wire::textOf(*it);
}

/// `text` cut to at most `units` UTF-16 units, one fewer when the cut would split a pair.
QString cutUnits(const QString& text, int units) {
  if (units <= 0) return {};
  if (units >= text.size()) return text;
  int n = units;
  if (text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

}  // namespace

// ---- Rich text -------------------------------------------------------------------------

QList<CanvasBlock> splitCanvasBlocks(const QString& text, std::optional<int> maxChars) {
  static const QRegularExpression fence(QStringLiteral("```(\\w*)\\s*\\n([\\s\\S]*?)```"));
  QList<CanvasBlock> blocks;
  qsizetype cursor = 0;
  auto matches = fence.globalMatch(text);
  while (matches.hasNext()) {
    const auto m = matches.next();
    const QString before = text.mid(cursor, m.capturedStart() - cursor).trimmed();
    if (!before.isEmpty()) blocks.push_back({before, false});
    if (m.captured(1).toLower() == QLatin1String("mermaid")) {
      blocks.push_back({m.captured(2).trimmed(), true});
    } else {
      blocks.push_back({m.captured(0).trimmed(), false});
    }
    cursor = m.capturedEnd();
  }
  const QString rest = text.mid(cursor).trimmed();
  if (!rest.isEmpty()) blocks.push_back({rest, false});
  if (blocks.isEmpty() && !text.trimmed().isEmpty()) blocks.push_back({text.trimmed(), false});
  if (!maxChars) return blocks;

  QList<CanvasBlock> kept;
  qsizetype budget = std::max(0, *maxChars);
  for (const auto& block : blocks) {
    if (block.isDiagram) {
      kept.push_back(block);
    } else if (budget > 0) {
      if (block.text.size() > budget) {
        kept.push_back({cutUnits(block.text, static_cast<int>(budget)) + QStringLiteral("…"), false});
        budget = 0;
      } else {
        kept.push_back(block);
        budget -= block.text.size();
      }
    }
  }
  return kept;
}

bool canvasContentIsLong(const QString& text) { return text.size() > 420 || text.contains(QLatin1String("```")); }

QString canvasDiagramTitle(const QString& base, int index) {
  return index <= 0 ? base : QStringLiteral("%1 %2").arg(base).arg(index + 1);
}

QString diagramFirstLine(const QString& source) {
  const QString trimmed = source.trimmed();
  if (trimmed.isEmpty()) return {};
  return trimmed.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// ---- Raw records -----------------------------------------------------------------------

QString insetLabel(const QString& key) {
  static const QRegularExpression boundary(QStringLiteral("([a-z0-9])([A-Z])"));
  QString spaced = key;
  spaced.replace(boundary, QStringLiteral("\\1 \\2"));
  return spaced.toLower();
}

QString insetValueText(const Json& value) {
  if (value.is_array()) {
    QStringList lines;
    for (const auto& item : value) lines << QStringLiteral("• ") + wire::textOf(item);
    return lines.join(QLatin1Char('\n'));
  }
  if (value.is_object()) {
    QStringList lines;
    for (auto it = value.begin(); it != value.end(); ++it)
      lines << json::toQ(it.key()) + QStringLiteral(": ") + wire::textOf(it.value());
    return lines.join(QLatin1Char('\n'));
  }
  return wire::textOf(value);
}

QList<InsetField> insetFields(const Json& record) {
  static const QStringList storage{
      QStringLiteral("pk"),        QStringLiteral("sk"),        QStringLiteral("id"),        QStringLiteral("userId"),
      QStringLiteral("projectId"), QStringLiteral("createdAt"), QStringLiteral("updatedAt"), QStringLiteral("version")};
  QList<InsetField> out;
  if (!record.is_object()) return out;
  for (auto it = record.begin(); it != record.end(); ++it) {
    const QString key = json::toQ(it.key());
    if (storage.contains(key) || it.value().is_null()) continue;
    if (wire::textOf(it.value()).trimmed().isEmpty()) continue;
    InsetField f;
    f.key = key;
    f.label = insetLabel(key);
    f.text = insetValueText(it.value());
    if (it.value().is_string()) {
      const QString s = json::toQ(it.value().get_ref<const std::string&>());
      f.rich = s.contains(QLatin1String("```")) || s.size() > 200;
    }
    out.push_back(std::move(f));
  }
  return out;
}

// ---- Iteration timeline ----------------------------------------------------------------

QString CanvasIteration::key() const {
  return number ? QStringLiteral("it-%1").arg(*number) : QStringLiteral("earlier");
}
std::optional<std::int64_t> CanvasIteration::startedAt() const {
  return steps.isEmpty() ? std::nullopt : steps.first().createdAt;
}
std::optional<std::int64_t> CanvasIteration::endedAt() const {
  return steps.isEmpty() ? std::nullopt : steps.last().createdAt;
}

QList<CanvasIteration> groupIterations(const SharedList<RunStep>& steps) {
  QList<CanvasIteration> out;
  for (const auto& step : steps) {
    if (const auto mark = step.opensIteration()) {
      out.push_back({*mark, {}});
      continue;
    }
    if (out.isEmpty()) out.push_back({std::nullopt, {}});
    out.last().steps.push_back(step);
  }
  return out;
}

StepTally tallyOf(const CanvasIteration& it) {
  StepTally tally;
  for (const auto& s : it.steps) tally.add(s);
  return tally;
}

CanvasChip iterationChip(const CanvasIteration& it, bool latest, const RunState& run) {
  return iterationChip(tallyOf(it), latest, run);
}

CanvasChip iterationChip(const StepTally& tally, bool latest, const RunState& run) {
  if (latest && run.isActive()) return {QStringLiteral("executing"), CanvasTone::blue};
  if (tally.failed > 0)
    return {QStringLiteral("%1 done · %2 failed").arg(tally.done).arg(tally.failed), CanvasTone::red};
  if (tally.done > 0) return {QStringLiteral("%1 done").arg(tally.done), CanvasTone::green};
  if (latest && run.needsYou()) return {QStringLiteral("needs you"), CanvasTone::amber};
  return {QStringLiteral("%1 events").arg(tally.steps), CanvasTone::muted};
}

QString iterationTitle(const CanvasIteration& it) { return iterationTitle(it.number); }

QString iterationTitle(std::optional<int> number) {
  if (!number) return QStringLiteral("Earlier");
  if (*number == -1) return QStringLiteral("Iteration");
  return QStringLiteral("Iteration %1").arg(*number);
}

QString iterationSummary(const CanvasIteration& it) { return tallyOf(it).summary(); }

QString canvasClock(std::optional<std::int64_t> epochMs) {
  if (!epochMs) return {};
  static QHash<std::int64_t, QString> cache;
  const auto it = cache.constFind(*epochMs);
  if (it != cache.cend()) return *it;
  if (cache.size() > 4096) cache.clear();
  return *cache.insert(*epochMs, stepClock(epochMs));
}

QString iterationSpan(const CanvasIteration& it) { return iterationSpan(tallyOf(it)); }

QString iterationSpan(const StepTally& tally) {
  const auto start = tally.startedAt;
  if (!start) return {};
  QString span = canvasClock(start);
  const auto end = tally.endedAt;
  if (end && *end > *start) {
    const auto minutes = std::llround(static_cast<double>(*end - *start) / 60000.0);
    if (minutes > 0) span += QStringLiteral(" · %1 min").arg(minutes);
  }
  return span;
}

StepDot stepDot(const RunStep& step, bool liveRow) {
  if (step.state == CanvasStepState::failed) return {CanvasTone::red, StepSymbol::close};
  if (liveRow) return {CanvasTone::blue, StepSymbol::spinner};
  switch (stepKind(step)) {
    case StepKind::decision:
      return {CanvasTone::amber, StepSymbol::gavel};
    case StepKind::plan:
      return step.logType == QLatin1String("PLAN_COMPLETED") ? StepDot{CanvasTone::green, StepSymbol::check}
                                                             : StepDot{CanvasTone::blue, StepSymbol::play};
    case StepKind::board:
      return {CanvasTone::blue, StepSymbol::group};
    case StepKind::task:
      return {CanvasTone::muted, StepSymbol::check};
    case StepKind::loop:
      return {CanvasTone::green, StepSymbol::flag};
  }
  return {};
}

CanvasTone planStatusTone(const QString& status) {
  if (status == QLatin1String("completed")) return CanvasTone::green;
  static const QStringList blue{QStringLiteral("executing"), QStringLiteral("running"), QStringLiteral("ceo_approved"),
                                QStringLiteral("awaiting_approval")};
  static const QStringList red{QStringLiteral("failed"), QStringLiteral("ceo_rejected"),
                               QStringLiteral("execution_failed")};
  if (blue.contains(status)) return CanvasTone::blue;
  if (red.contains(status)) return CanvasTone::red;
  if (status == QLatin1String("parked") || status == QLatin1String("blocked")) return CanvasTone::amber;
  return CanvasTone::muted;
}

QList<CanvasChip> planChips(const Json& plan) {
  QList<CanvasChip> chips;
  const QString status = rulesTextAt(plan, "status");
  if (!status.isEmpty())
    chips.push_back({QString(status).replace(QLatin1Char('_'), QLatin1Char(' ')), planStatusTone(status)});
  if (plan.is_object()) {
    const auto attempts = plan.find("executionAttempts");
    if (attempts != plan.end() && attempts->is_number() && attempts->get<double>() > 0)
      chips.push_back({QStringLiteral("attempt ") + wire::textOf(*attempts), CanvasTone::muted});
    const auto files = plan.find("files");
    if (files != plan.end() && files->is_array() && !files->empty()) {
      const auto n = files->size();
      chips.push_back({n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n), CanvasTone::muted});
    }
  }
  return chips;
}

std::optional<Json> planOfStep(const RunStep& step, const QList<Json>& plans) {
  if (!step.planId) return std::nullopt;
  for (const auto& plan : plans)
    if (planIdOf(plan) == *step.planId) return plan;
  return std::nullopt;
}

// ---- Panel -----------------------------------------------------------------------------

CanvasPage canvasPage(const AutopilotCanvasState& state) {
  if (state.notFound) return CanvasPage::notFound;
  return state.loading ? CanvasPage::loading : CanvasPage::main;
}

CanvasTone runStatusTone(const QString& status) {
  if (status == QLatin1String("blocked") || status == QLatin1String("failed")) return CanvasTone::red;
  if (status == QLatin1String("awaiting_approval")) return CanvasTone::blue;
  if (status == QLatin1String("completed") || status == QLatin1String("running") ||
      status == QLatin1String("executing"))
    return CanvasTone::green;
  return CanvasTone::muted;
}

QString runStatusLabel(const QString& status) { return QString(status).replace(QLatin1Char('_'), QLatin1Char(' ')); }

QString iterationText(const RunState& run) {
  return run.iterationNumber >= 1 ? QStringLiteral("iteration %1").arg(run.iterationNumber) : QString();
}

double progressFraction(const RunState& run) {
  return std::clamp(static_cast<double>(run.progressPercent) / 100.0, 0.0, 1.0);
}

QString progressText(const RunState& run) {
  QString text = QStringLiteral("%1%").arg(run.progressPercent);
  if (run.milestonesTotal > 0)
    text += QStringLiteral(" · milestone %1/%2").arg(run.milestonesCompleted).arg(run.milestonesTotal);
  return text;
}

CanvasChip connectionChip(CanvasConnection connection) {
  switch (connection) {
    case CanvasConnection::connecting:
      return {QStringLiteral("connecting"), CanvasTone::muted};
    case CanvasConnection::live:
      return {QStringLiteral("live"), CanvasTone::green};
    case CanvasConnection::reconnecting:
      return {QStringLiteral("reconnecting"), CanvasTone::amber};
    case CanvasConnection::offline:
      return {QStringLiteral("offline"), CanvasTone::muted};
  }
  return {};
}

QList<Json> currentMilestonePlans(const AutopilotCanvasState& state) {
  const QString id = state.run.currentMilestoneId.value_or(QString());
  if (id.isEmpty()) return {};
  std::optional<QString> title;
  for (const auto& m : state.milestones) {
    if (rulesTextAt(m, "milestoneId") == id) {
      title = rulesTextAt(m, "title");
      break;
    }
  }
  QList<Json> out;
  for (const auto& plan : state.plans) {
    const QString ms = rulesTextAt(plan, "milestoneId");
    if (ms.isEmpty()) continue;
    if (ms == id || (title && ms == *title)) out.push_back(plan);
  }
  return out;
}

QString boardTabLabel(const AutopilotCanvasState& state) {
  const auto n = currentMilestonePlans(state).size();
  return n > 0 ? QStringLiteral("Milestone board · %1").arg(n) : QStringLiteral("Milestone board");
}

bool streamIsEmpty(const AutopilotCanvasState& state) {
  return !state.error && state.milestones.isEmpty() && !state.meeting && state.plans.isEmpty() &&
         state.steps.isEmpty() && state.earlierSteps.isEmpty() && !state.run.iterationSummary;
}

StageText stageText(CanvasStage stage) {
  switch (stage) {
    case CanvasStage::define:
      return {QStringLiteral("Define"),
              QStringLiteral("Vision, scope and tech stack — captured before the loop starts.")};
    case CanvasStage::feasibility:
      return {QStringLiteral("Feasibility"),
              QStringLiteral("One pass over required runtimes and tooling, plus the target OS.")};
    case CanvasStage::discuss:
      return {QStringLiteral("Discuss"),
              QStringLiteral("The advisory board meets. Architecture, scope, dependencies, sequencing and "
                             "definition-of-done are covered in one session.")};
    case CanvasStage::spine:
      return {QStringLiteral("Milestones"),
              QStringLiteral("Milestones are synthesised from the discussion, then wait for you to freeze them.")};
    case CanvasStage::build:
      return {QStringLiteral("Build"), QStringLiteral("One milestone at a time: the board plans it, you approve, the "
                                                      "coder writes and builds it.")};
    case CanvasStage::done:
      return {QStringLiteral("Done"), QStringLiteral("Every milestone completed.")};
  }
  return {};
}

std::optional<CanvasChip> focusStatus(CanvasStage focused, const AutopilotCanvasState& state) {
  if (state.stage == focused) {
    if (state.run.isFailed() || state.run.isBlocked())
      return CanvasChip{QStringLiteral("stopped here"), CanvasTone::red};
    return CanvasChip{QStringLiteral("in progress"), CanvasTone::blue};
  }
  if (static_cast<int>(focused) < static_cast<int>(state.stage))
    return CanvasChip{QStringLiteral("done"), CanvasTone::green};
  return std::nullopt;
}

QString defineSummary(const QString& key, const Json& value) {
  if (!value.is_object()) return wire::textOf(value);
  const auto pick = [&](std::initializer_list<const char*> keys) -> QString {
    for (const char* k : keys) {
      const auto it = value.find(k);
      if (it != value.end() && !it->is_null()) return wire::textOf(*it);
    }
    return QStringLiteral("—");
  };
  if (key == QLatin1String("vision")) return pick({"visionStatement", "problemStatement"});
  if (key == QLatin1String("techStack")) return pick({"summary", "techStackJson"});
  if (key == QLatin1String("scope")) {
    const auto count = [&](const char* k) -> qsizetype {
      const auto it = value.find(k);
      return it != value.end() && it->is_array() ? static_cast<qsizetype>(it->size()) : 0;
    };
    return QStringLiteral("in: %1 · out: %2").arg(count("inScope")).arg(count("outOfScope"));
  }
  return QStringLiteral("—");
}

QList<DefineCard> defineCards(const AutopilotCanvasState& state) {
  QList<DefineCard> cards;
  const std::pair<const char*, QString> keys[] = {{"vision", QStringLiteral("Vision")},
                                                  {"scope", QStringLiteral("Scope")},
                                                  {"techStack", QStringLiteral("Tech stack")}};
  if (state.define.is_object()) {
    for (const auto& [key, label] : keys) {
      const auto it = state.define.find(key);
      if (it == state.define.end() || it->is_null()) continue;
      DefineCard card{QString::fromLatin1(key), label, defineSummary(QString::fromLatin1(key), *it), std::nullopt};
      if (it->is_object()) card.record = *it;
      cards.push_back(std::move(card));
    }
  }
  if (!state.groups.isEmpty()) {
    QStringList names;
    for (const auto& g : state.groups) {
      const QString name = rulesTextAt(g, "name");
      names << (g.is_object() && g.contains("name") && !g["name"].is_null() ? name : QStringLiteral("group"));
    }
    cards.push_back(
        {QStringLiteral("groups"), QStringLiteral("Advisory board"), names.join(QStringLiteral(" · ")), std::nullopt});
  }
  if (state.feasibility)
    cards.push_back(
        {QStringLiteral("feasibility"), QStringLiteral("Feasibility report"), *state.feasibility, std::nullopt});
  return cards;
}

// ---- Insets ----------------------------------------------------------------------------

namespace {
QString titleOrId(const Json& plan) {
  const QString title = rulesTextAt(plan, "title");
  return !title.isEmpty() ? title : planIdOf(plan);
}
}  // namespace

InsetContent planInset(const Json& plan) {
  return {QStringLiteral("Plan"), titleOrId(plan), plan.is_object() ? plan : Json::object(), std::nullopt,
          std::nullopt};
}

InsetContent artifactInset(const Json& artifact) {
  const QString title = rulesTextAt(artifact, "title");
  const QString type = rulesTextAt(artifact, "artifactType");
  InsetContent spec;
  spec.title = !title.isEmpty() ? title : !type.isEmpty() ? type : QStringLiteral("artifact");
  if (!type.isEmpty()) spec.subtitle = type;
  spec.record = artifact.is_object() ? artifact : Json::object();
  return spec;
}

InsetContent definitionInset(const QString& label, const Json& record) {
  return {label, std::nullopt, record.is_object() ? record : Json::object(), std::nullopt, std::nullopt};
}

std::optional<InsetContent> planLogInset(const Json& plan) {
  const QString id = planIdOf(plan);
  if (id.isEmpty()) return std::nullopt;
  return InsetContent{QStringLiteral("Coder log"), titleOrId(plan), plan, std::nullopt, id};
}

InsetContent diagramInset(const QString& source, const QString& title) {
  return {title, QStringLiteral("diagram"), Json::object(), source, std::nullopt};
}

QList<RunStep> planLogSteps(const QList<Json>& logs) {
  QList<RunStep> steps;
  for (const auto& log : logs) {
    try {
      steps.push_back(RunStep::fromProgressLog(log));
    } catch (const std::exception& e) {
      hvLog(kRulesTag) << "AutopilotCanvasPanel: skipped a plan log entry:" << e.what();
    }
  }
  std::stable_sort(steps.begin(), steps.end(), [](const RunStep& a, const RunStep& b) {
    return a.createdAt.value_or(0) < b.createdAt.value_or(0);
  });
  return steps;
}

}  // namespace hv
