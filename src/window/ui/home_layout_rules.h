#pragma once

#include "models/project_models.h"
#include "projects/project_state.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace hv {

struct IndexingState;

/// The window's small rules, kept apart from the widgets so they can be tested alone.
namespace home_rules {

/// Width of a collapsed rail.
constexpr double kRailWidth = 44;
constexpr double kChatWidth = 360;
constexpr double kChatMinWidth = 280;
constexpr double kChatMaxShare = 0.7;
constexpr double kFilesWidth = 300;
constexpr double kFilesMinWidth = 220;
constexpr double kFilesMaxShare = 0.5;

/// The chat column after a divider drag of `delta` (positive to the right): dragging left
/// widens it, within [280, 70 % of the window]. When the window is so narrow that the
/// bounds cross, the width stays as it is.
[[nodiscard]] double chatWidthAfterDrag(double width, double delta, double windowWidth);
/// The files rail after a divider drag: dragging right widens it, within [220, 50 % of
/// the window]; crossed bounds keep the width.
[[nodiscard]] double filesWidthAfterDrag(double width, double delta, double windowWidth);

/// The open real project of a state: the open project unless it is the home project.
[[nodiscard]] std::optional<Project> openRealProject(const ProjectState& state);

/// The name a linked folder's project gets: the open real project's name; else the last
/// non-empty segment of the path split at "/" and "\"; else "Project".
[[nodiscard]] QString linkNameFor(const QString& hostPath, const std::optional<Project>& openReal);

/// The folder a drop links: the first item's path when it is a folder, else (a file, or
/// a kind that cannot be told) the folder that holds it; none without a first item or
/// with an empty path. The other items are ignored.
[[nodiscard]] std::optional<QString> folderForDrop(const QList<QUrl>& urls);

/// Open-project requests: the same id again within 3 whole seconds of the last request
/// is a repeat (the difference truncated to seconds is 0, 1 or 2); a different id in
/// between resets the comparison.
class OpenRequestFilter {
 public:
  /// True when the request should open the project (and then it is remembered).
  bool admit(const QString& projectId, const QDateTime& now);

 private:
  std::optional<QString> lastId_;
  std::optional<QDateTime> lastAt_;
};

/// Whether an open-project request's id may go to the service: not empty, and usable as
/// one path segment (not "." or ".."). Refused ids are logged and ignored.
[[nodiscard]] bool isAcceptableProjectId(const QString& projectId);

/// What the footer's indexing indicator shows.
struct IndexingLook {
  enum class Mark { None, Pulse, Ready, Failed };
  Mark mark = Mark::None;
  /// Beside the mark; empty for none.
  QString label;
  /// Tooltip and the snack bar's text.
  QString tooltip;
  /// The progress bar's value 0..1; none for no bar.
  std::optional<double> progress;
  /// How long the snack bar stays.
  int snackMs = 3000;
};
[[nodiscard]] IndexingLook indexingLook(const IndexingState& state);

}  // namespace home_rules

}  // namespace hv
