// The page the browser shows when it comes back to the loopback redirect.

#include "auth/desktop_google_auth_service.h"

namespace hv {

namespace {

constexpr const char* kSuccessIcon = R"(<svg class="icon" viewBox="0 0 56 56" aria-hidden="true">
      <circle class="ring ok" cx="28" cy="28" r="25"/>
      <path class="mark ok check" d="M17 29 L25 37 L40 20"/>
    </svg>)";

constexpr const char* kFailureIcon = R"(<svg class="icon" viewBox="0 0 56 56" aria-hidden="true">
      <circle class="ring bad" cx="28" cy="28" r="25"/>
      <path class="mark bad cross" d="M19 19 L37 37"/>
      <path class="mark bad cross" d="M37 19 L19 37"/>
    </svg>)";

constexpr const char* kStyle = R"(
    html, body { margin: 0; height: 100%; }
    body { background: #f8f9fa; color: #202124; display: flex; align-items: center; justify-content: center;
           font-family: system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif; }
    .card { background: #ffffff; width: 90%; max-width: 420px; box-sizing: border-box; padding: 40px 32px;
            border-radius: 16px; box-shadow: 0 8px 28px rgba(60, 64, 67, 0.15); text-align: center; }
    .logo { width: 64px; height: 64px; border-radius: 14px; object-fit: contain; }
    .name { font-size: 22px; font-weight: 600; margin: 14px 0 22px; }
    .icon { width: 56px; height: 56px; display: block; margin: 0 auto 18px; }
    .ring, .mark { fill: none; stroke-width: 3.5; stroke-linecap: round; stroke-linejoin: round; }
    .ok { stroke: #1a73e8; }
    .bad { stroke: #d93025; }
    .ring { stroke-dasharray: 158; stroke-dashoffset: 158; animation: draw 0.5s ease-out forwards; }
    .check { stroke-dasharray: 40; stroke-dashoffset: 40; animation: draw 0.35s ease-out 0.5s forwards; }
    .bad.ring { animation-duration: 0.4s; }
    .cross { stroke-dasharray: 26; stroke-dashoffset: 26; animation: draw 0.4s ease-out forwards; }
    .message { font-size: 16px; color: #5f6368; line-height: 1.5; margin: 0; }
    @keyframes draw { to { stroke-dashoffset: 0; } }
)";

}  // namespace

QByteArray DesktopGoogleAuthService::resultPage(const QString& appName, const QString& logoUrl, const QString& message,
                                                bool success) {
  const QString name = appName.toHtmlEscaped();
  QString html;
  html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n  <meta charset=\"utf-8\">\n");
  html += QStringLiteral("  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
  html += QStringLiteral("  <title>") + name + QStringLiteral(" \u2014 Sign-in</title>\n");
  html += QStringLiteral("  <style>") + QString::fromUtf8(kStyle) + QStringLiteral("  </style>\n</head>\n<body>\n");
  html += QStringLiteral("  <main class=\"card\">\n");
  html += QStringLiteral("    <img class=\"logo\" src=\"") + logoUrl.toHtmlEscaped() + QStringLiteral("\" alt=\"") +
          name + QStringLiteral("\">\n");
  html += QStringLiteral("    <div class=\"name\">") + name + QStringLiteral("</div>\n    ");
  html += QString::fromUtf8(success ? kSuccessIcon : kFailureIcon);
  html += QStringLiteral("\n    <p class=\"message\">") + message.toHtmlEscaped() + QStringLiteral("</p>\n");
  html += QStringLiteral("  </main>\n</body>\n</html>\n");
  return html.toUtf8();
}

}  // namespace hv
