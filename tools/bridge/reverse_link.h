#pragma once

#include "bridge_tools.h"
#include "platform/clock.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <QWebSocket>

namespace hv::bridge {

/// Reverse mode: dials the backend's web socket and answers the MCP messages that
/// arrive on it; reports the connection going up and down to the client's callback
/// server (HV_UI_PORT, with HV_UI_SECRET); dials again after a drop.
class ReverseLink : public QObject {
  Q_OBJECT
 public:
  ReverseLink(QUrl url, const BridgeTools& tools, QObject* parent = nullptr);
  void open();

 private:
  void reportStatus(bool connected);
  void scheduleRedial();

  QUrl url_;
  const BridgeTools& tools_;
  QWebSocket socket_;
  QNetworkAccessManager http_;
  TimerHandle redial_;
  qint64 redialMs_ = 1000;
  bool connected_ = false;
};

}  // namespace hv::bridge
