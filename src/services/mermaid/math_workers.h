#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace hv {

/// `text` as a JSON string literal, which is also a script string literal.
[[nodiscard]] QString scriptString(const QString& text);

/// The script (source of a function of no arguments, for BrowserPage::evaluate) that gives
/// the typesetter's page what mathWorkersStartScript calls.
[[nodiscard]] QString mathWorkersSetupScript();

/// The script that starts `count` dedicated Web Workers in the typesetter's page (after
/// mathWorkersSetupScript), each running `bundle` (the TeX typesetter's script, which
/// defines hvTex) from a Blob URL, and waits until each has typeset a first formula. It
/// answers "" once they all have; otherwise why not (a worker that failed to load, or not
/// all ready within `waitMs`), with every worker ended. It never throws in the page.
[[nodiscard]] QString mathWorkersStartScript(const QString& bundle, int count, int waitMs);

/// The script that typesets `formulas` ([tex, display]) on the workers the start script
/// left running and answers what hvTex answered for each, in order. The formulas go to the
/// page as a JSON literal, data, never code. A worker that fails (an exception of its own,
/// an unreadable message) fails the call, and every call after it.
[[nodiscard]] QString mathWorkersBatchScript(const QList<QPair<QString, bool>>& formulas);

/// The script that typesets `formulas` with the page's own hvTex, one after another on the
/// page's thread: where the workers could not start.
[[nodiscard]] QString mathPageBatchScript(const QList<QPair<QString, bool>>& formulas);

}  // namespace hv
