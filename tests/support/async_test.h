#pragma once

#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace hv::test {

namespace detail {
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* error, bool* done,
                        QEventLoop* loop) {
  try {
    *result = co_await std::move(task);
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
  loop->quit();
}

inline QCoro::Task<void> driveVoid(QCoro::Task<void> task, std::exception_ptr* error, bool* done, QEventLoop* loop) {
  try {
    co_await std::move(task);
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
  loop->quit();
}
}  // namespace detail

/// Runs the event loop until `task` ends; returns its value or rethrows its failure.
/// (QCoro::waitFor never returns when the task throws.)
template <typename T>
T await(QCoro::Task<T>&& task) {
  QEventLoop loop;
  std::optional<T> result;
  std::exception_ptr error;
  bool done = false;
  auto runner = detail::drive<T>(std::move(task), &result, &error, &done, &loop);
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

inline void await(QCoro::Task<void>&& task) {
  QEventLoop loop;
  std::exception_ptr error;
  bool done = false;
  auto runner = detail::driveVoid(std::move(task), &error, &done, &loop);
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
}

}  // namespace hv::test
