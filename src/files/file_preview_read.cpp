#include "files/file_preview_read.h"

#include <QFile>
#include <QHash>
#include <QPromise>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <memory>

namespace hv {

namespace {

QString errnoText(int error, const QString& path) {
  return QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(": ") + path;
}

FilePreviewRead refusedNotRegular(FilePreviewRead read, mode_t mode) {
  read.status = FilePreviewRead::Status::notRegular;
  read.error = S_ISDIR(mode) ? QStringLiteral("This is a folder, not a file: %1").arg(read.path)
                             : QStringLiteral("Not a regular file, so it is not previewed: %1").arg(read.path);
  return read;
}

/// Closes the descriptor when it goes.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FilePreviewRead readPreviewFile(const QString& path, qint64 maxBytes) {
  FilePreviewRead read{.path = path};
  const QByteArray native = QFile::encodeName(path);
  struct stat target {};
  if (path.isEmpty() || ::stat(native.constData(), &target) != 0) {
    read.error = errnoText(path.isEmpty() ? ENOENT : errno, path);
    return read;
  }
  read.size = static_cast<qint64>(target.st_size);
  if (!S_ISREG(target.st_mode)) return refusedNotRegular(std::move(read), target.st_mode);
  if (read.size > maxBytes) {
    read.status = FilePreviewRead::Status::tooLarge;
    read.error = QStringLiteral("File too large to preview");
    return read;
  }
  // O_NONBLOCK: should the path have become a FIFO since the stat, the open returns at once
  // instead of waiting for a writer; the fstat below then refuses it.
  Fd file{::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) {
    read.error = errnoText(errno, path);
    return read;
  }
  struct stat opened {};
  if (::fstat(file.fd, &opened) != 0) {
    read.error = errnoText(errno, path);
    return read;
  }
  read.size = static_cast<qint64>(opened.st_size);
  if (!S_ISREG(opened.st_mode)) return refusedNotRegular(std::move(read), opened.st_mode);
  // One byte past the cap tells a file that grew since the stat.
  QByteArray bytes;
  bytes.resize(static_cast<qsizetype>(std::min(read.size, maxBytes) + 1));
  qsizetype filled = 0;
  while (true) {
    if (filled == bytes.size()) {
      if (bytes.size() > maxBytes) break;
      bytes.resize(static_cast<qsizetype>(std::min<qint64>(maxBytes + 1, bytes.size() * 2 + 4096)));
    }
    const ssize_t got = ::read(file.fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      read.error = errnoText(errno, path);
      return read;
    }
    if (got == 0) break;
    filled += got;
  }
  if (filled > maxBytes) {
    read.status = FilePreviewRead::Status::tooLarge;
    read.size = std::max<qint64>(read.size, filled);
    read.error = QStringLiteral("File too large to preview");
    return read;
  }
  bytes.truncate(filled);
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    read.error = QStringLiteral("Not UTF-8 text, so it is not previewed: %1").arg(path);
    return read;
  }
  read.size = filled;
  read.text = std::move(text);
  read.status = FilePreviewRead::Status::ok;
  return read;
}

QFuture<FilePreviewRead> startPreviewRead(const QString& path, qint64 maxBytes) {
  auto promise = std::make_shared<QPromise<FilePreviewRead>>();
  QFuture<FilePreviewRead> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, path, maxBytes] {
    promise->addResult(readPreviewFile(path, maxBytes));
    promise->finish();
  });
  return future;
}

QString _formatSize(qint64 bytes) {
  if (bytes < 1024) return QString::number(bytes) + QLatin1Char('B');
  if (bytes < 1024 * 1024) return QString::number(double(bytes) / 1024.0, 'f', 1) + QLatin1Char('K');
  return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QLatin1Char('M');
}

QString previewFileType(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

PreviewKind previewKindOf(const QString& name) {
  const QString type = previewFileType(name);
  if (type == QLatin1String("md") || type == QLatin1String("markdown")) return PreviewKind::markdown;
  if (type == QLatin1String("mmd")) return PreviewKind::mermaid;
  return PreviewKind::source;
}

std::optional<QString> previewLanguageOf(const QString& name) {
  static const QHash<QString, QString> kLanguages = {{"dart", "dart"},
                                                     {"java", "java"},
                                                     {"kt", "kotlin"},
                                                     {"py", "python"},
                                                     {"js", "javascript"},
                                                     {"ts", "typescript"},
                                                     {"jsx", "javascript"},
                                                     {"tsx", "typescript"},
                                                     {"json", "json"},
                                                     {"yaml", "yaml"},
                                                     {"yml", "yaml"},
                                                     {"toml", "ini"},
                                                     {"ini", "ini"},
                                                     {"cfg", "ini"},
                                                     {"xml", "xml"},
                                                     {"html", "html"},
                                                     {"css", "css"},
                                                     {"scss", "scss"},
                                                     {"sh", "bash"},
                                                     {"bash", "bash"},
                                                     {"zsh", "bash"},
                                                     {"bat", "dos"},
                                                     {"cmd", "dos"},
                                                     {"ps1", "powershell"},
                                                     {"sql", "sql"},
                                                     {"md", "markdown"},
                                                     {"markdown", "markdown"},
                                                     {"go", "go"},
                                                     {"rs", "rust"},
                                                     {"cpp", "cpp"},
                                                     {"c", "c"},
                                                     {"h", "cpp"},
                                                     {"hpp", "cpp"},
                                                     {"cs", "csharp"},
                                                     {"swift", "swift"},
                                                     {"rb", "ruby"},
                                                     {"php", "php"},
                                                     {"gradle", "groovy"},
                                                     {"scala", "scala"}};
  const auto it = kLanguages.constFind(previewFileType(name));
  if (it == kLanguages.constEnd()) return std::nullopt;
  return *it;
}

QString previewFileName(const QString& path) {
  static const QRegularExpression kSeparators(QStringLiteral("[/\\\\]"));
  return path.section(kSeparators, -1, -1);
}

}  // namespace hv
