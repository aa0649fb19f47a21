#pragma once

#include "core/json.h"
#include "theme/app_theme.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace hv::product {

// The product tab's reading of the service's capability report ("/ceo/capabilities"):
// proof statuses with their words and tones, scope coverage, measurement times and the
// texts of the headline, modules and vision sections.

/// The seven proof statuses in legend order.
[[nodiscard]] const QStringList& legendOrder();
/// The same in bar order ("NOT_MET" last).
[[nodiscard]] const QStringList& barOrder();

[[nodiscard]] QString _statusLabel(const QString& status);
[[nodiscard]] QString _statusHint(const QString& status);
[[nodiscard]] CanvasTone _statusTone(const QString& status);

[[nodiscard]] QString _coverageLabel(const QString& coverage);
[[nodiscard]] CanvasTone _coverageTone(const QString& coverage);

/// "d/M HH:mm" in local time of epoch milliseconds; empty for a value that is not a
/// number or whose whole part is below 1.
[[nodiscard]] QString _when(const Json& value);

/// One segment of the proof bar.
struct BarSegment {
  QString status;
  double count = 0;
  /// count × 100 rounded: the segment's share relative to the others.
  qint64 weight = 0;
  /// "{count} × {label}".
  QString tooltip;
};
/// The bar's segments in bar order; none when total is 0 or less or no count is above 0.
[[nodiscard]] QList<BarSegment> barSegments(const Json& counts, double total);

/// Nothing proven: `proven` is 0 while `total` is above 0.
[[nodiscard]] bool nothingProven(const Json& report);
/// The headline's paragraph.
[[nodiscard]] QString headlineParagraph(bool nothingProven);

/// The modules section's subtitle; empty when there are no modules (no section).
[[nodiscard]] QString modulesSubtitle(const Json& report);

/// What the vision section shows; `shown` false when there is no section.
struct VisionHead {
  bool shown = false;
  QString subtitle;
  /// The title is red when some scope item has no milestone behind it.
  bool uncovered = false;
};
[[nodiscard]] VisionHead visionHead(const Json& report);

/// One scope row's texts.
struct ScopeRow {
  QString label;
  QString detail;
  CanvasTone tone = CanvasTone::red;
  /// The detail line is muted (it names citations) rather than in the row's tone.
  bool detailMuted = false;
};
[[nodiscard]] ScopeRow scopeRow(const Json& item, bool creep);

/// "Citations pointing at scope items that no longer exist (…). They cover nothing."
[[nodiscard]] QString danglingLine(const Json& dangling);

/// The acceptance line of a feature; empty when it has none.
[[nodiscard]] QString acceptanceLine(const Json& feature);

}  // namespace hv::product
