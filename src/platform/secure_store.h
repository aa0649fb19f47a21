#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace hv {

/// A failure of the secure store (locked keyring, no Secret Service, ...).
class SecureStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The platform's secure credential store. Reads of a missing key give none;
/// other failures throw SecureStoreError.
class SecureStore {
 public:
  virtual ~SecureStore() = default;
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<void> write(QString key, QString value) = 0;
  /// Removing a missing key is not an error.
  virtual QCoro::Task<void> remove(QString key) = 0;

  static SecureStore& instance();
  static void setInstance(SecureStore* store);
};

/// The Secret Service (gnome-keyring, KWallet) through qtkeychain, under the service
/// name "halvenor".
class KeychainSecureStore final : public SecureStore {
 public:
  explicit KeychainSecureStore(QString service = QStringLiteral("halvenor"));
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<void> write(QString key, QString value) override;
  QCoro::Task<void> remove(QString key) override;

 private:
  QString service_;
};

/// In-memory store for unit tests; `failAll` makes every call throw.
class MemorySecureStore final : public SecureStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<void> write(QString key, QString value) override;
  QCoro::Task<void> remove(QString key) override;

  QMap<QString, QString> values;
  bool failAll = false;
  /// Writes so far, in order ("key=value").
  QStringList writes;
};

}  // namespace hv
