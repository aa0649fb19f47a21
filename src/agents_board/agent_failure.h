#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <exception>

namespace hv {

/// The text a user sees for a failure: an ApiException's message, else what() of a
/// standard exception, else "unknown error".
[[nodiscard]] QString failureText(const std::exception_ptr& error);

/// Asks "Delete Agent?" over `parent`, naming `label` in quotes; true only for Delete
/// (Cancel and dismissing answer false).
QCoro::Task<bool> confirmAgentDelete(QWidget* parent, QString label);

}  // namespace hv
