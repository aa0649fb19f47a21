#include "platform/secure_store.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace hv {

namespace {
SecureStore* g_secureStoreOverride = nullptr;

template <typename JobT>
QCoro::Task<void> runJob(JobT& job) {
  job.setAutoDelete(false);
  job.start();
  co_await qCoro(&job, &QKeychain::Job::finished);
}
}  // namespace

SecureStore& SecureStore::instance() {
  if (g_secureStoreOverride) return *g_secureStoreOverride;
  static KeychainSecureStore store;
  return store;
}

void SecureStore::setInstance(SecureStore* store) { g_secureStoreOverride = store; }

KeychainSecureStore::KeychainSecureStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
  auto job = std::make_unique<QKeychain::ReadPasswordJob>(service_);
  job->setKey(key);
  co_await runJob(*job);
  if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (job->error() != QKeychain::NoError)
    throw SecureStoreError("secure store read failed: " + job->errorString().toStdString());
  co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
  auto job = std::make_unique<QKeychain::WritePasswordJob>(service_);
  job->setKey(key);
  job->setTextData(value);
  co_await runJob(*job);
  if (job->error() != QKeychain::NoError)
    throw SecureStoreError("secure store write failed: " + job->errorString().toStdString());
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
  auto job = std::make_unique<QKeychain::DeletePasswordJob>(service_);
  job->setKey(key);
  co_await runJob(*job);
  if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
    throw SecureStoreError("secure store delete failed: " + job->errorString().toStdString());
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
  if (failAll) throw SecureStoreError("secure store unavailable");
  auto it = values.find(key);
  if (it == values.end()) co_return std::nullopt;
  // A copy: QCoro's return_value moves from an lvalue of another type, which would
  // empty the stored entry.
  co_return std::optional<QString>(*it);
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value) {
  if (failAll) throw SecureStoreError("secure store unavailable");
  writes << key + QLatin1Char('=') + value;
  values.insert(key, value);
  co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key) {
  if (failAll) throw SecureStoreError("secure store unavailable");
  values.remove(key);
  co_return;
}

}  // namespace hv
