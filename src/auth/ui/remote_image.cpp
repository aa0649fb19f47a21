#include "auth/ui/remote_image.h"

#include "api/reply_end.h"
#include "platform/tls_gate.h"

#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace hv {

namespace {

// Logos are small; anything bigger than this is not one.
constexpr qint64 kMaxImageBytes = 4 * 1024 * 1024;

struct Load : QObject {
  QImage image;
  bool done = false;
  bool ok = false;
  /// Told once when the load ends; each is tied to a receiver that may be gone.
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
};

QNetworkAccessManager& imageNetwork() {
  static QPointer<QNetworkAccessManager> nam;
  if (!nam) {
    nam = new QNetworkAccessManager;
    // Deleted, and its network thread stopped, before the application object goes, as the
    // API's client is: a thread still delivering events then reaches a half-gone application.
    qAddPostRoutine([] { Http::deleteClientAtExit(nam.data()); });
  }
  return *nam;
}

// The loads live as long as the process, like the network they come from; the map is never
// destroyed, so they stay reachable to the end (a map destroyed at exit would strand them).
QHash<QUrl, Load*>& loads() {
  static auto* map = new QHash<QUrl, Load*>();
  return *map;
}

void fetchInto(Load* load, const QUrl& url) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = imageNetwork().get(request);
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
    if (received > kMaxImageBytes) reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, load, [load, reply] {
    reply->deleteLater();
    if (reply->error() == QNetworkReply::NoError) load->ok = load->image.loadFromData(reply->readAll());
    load->done = true;
    const auto listeners = std::exchange(load->listeners, {});
    for (const auto& [receiver, notify] : listeners)
      if (receiver) notify();
  });
}

Load* loadFor(const QUrl& url) {
  auto& map = loads();
  if (auto it = map.find(url); it != map.end()) {
    // A failed load is tried again by the next screen that asks.
    if (!(*it)->done || (*it)->ok) return *it;
    (*it)->deleteLater();
    map.erase(it);
  }
  auto* load = new Load();
  map.insert(url, load);
  if (!url.isValid() || url.isEmpty()) {
    load->done = true;
    return load;
  }
  // Over TLS the request waits for the process's trusted roots.
  TlsGate::whenReady(url, load, [load, url] { fetchInto(load, url); });
  return load;
}

}  // namespace

RemoteImage::RemoteImage(const QUrl& url, QObject* parent) : QObject(parent) {
  Load* load = loadFor(url);
  if (load->done) {
    take(load->ok ? load->image : QImage());
    return;
  }
  load->listeners.emplace_back(this, [this, load] { take(load->ok ? load->image : QImage()); });
}

void RemoteImage::take(const QImage& image) {
  image_ = image;
  status_ = image.isNull() ? Status::Failed : Status::Ready;
  emit changed();
}

}  // namespace hv
