#include "reverse_link.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstdio>

namespace hv::bridge {

ReverseLink::ReverseLink(QUrl url, const BridgeTools& tools, QObject* parent)
    : QObject(parent), url_(std::move(url)), tools_(tools) {
  connect(&socket_, &QWebSocket::connected, this, [this] {
    connected_ = true;
    redialMs_ = 1000;
    std::fprintf(stdout, "reverse link connected\n");
    std::fflush(stdout);
    reportStatus(true);
  });
  connect(&socket_, &QWebSocket::disconnected, this, [this] {
    if (connected_) {
      connected_ = false;
      std::fprintf(stdout, "reverse link dropped\n");
      std::fflush(stdout);
      reportStatus(false);
    }
    scheduleRedial();
  });
  connect(&socket_, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
    const auto message = json::tryParse(text.toUtf8());
    if (!message) {
      std::fprintf(stderr, "reverse link: a message that is not JSON was skipped\n");
      return;
    }
    if (auto reply = tools_.handle(*message)) socket_.sendTextMessage(QString::fromUtf8(json::dump(*reply)));
  });
}

void ReverseLink::open() { socket_.open(url_); }

void ReverseLink::scheduleRedial() {
  // Dial again with a growing pause (1 s doubling to 10 s), so a backend that is down
  // is not hammered.
  const qint64 delay = redialMs_;
  redialMs_ = std::min<qint64>(redialMs_ * 2, 10'000);
  redial_ = Clock::system().singleShot(delay, this, [this] { open(); });
}

void ReverseLink::reportStatus(bool connected) {
  const QByteArray port = qgetenv("HV_UI_PORT");
  if (port.isEmpty() || port == "0") return;
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/bridge-status").arg(QString::fromLatin1(port))));
  request.setRawHeader("Authorization", "Bearer " + qgetenv("HV_UI_SECRET"));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  QNetworkReply* reply = http_.post(request, json::dump(Json{{"connected", connected}}));
  connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

}  // namespace hv::bridge
