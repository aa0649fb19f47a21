#include "transcript/answer_text.h"

#include "config/env.h"
#include "core/plain_text.h"
#include "services/mcp_server_service.h"
#include "services/sandbox_file_ticket.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace hv {

namespace {

using RE = QRegularExpression;
constexpr auto CI = RE::CaseInsensitiveOption;

/// Replaces every match of `re` in `text` by what `fn` makes of it.
template <typename Fn>
QString replaceAll(const QString& text, const RE& re, Fn&& fn) {
  QString out;
  qsizetype last = 0;
  for (auto it = re.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    out += QStringView(text).mid(last, m.capturedStart() - last);
    out += fn(m);
    last = m.capturedEnd();
  }
  if (last == 0) return text;
  out += QStringView(text).mid(last);
  return out;
}

QString lastSegment(const QString& s) { return s.mid(s.lastIndexOf(u'/') + 1); }

QString extAfterLastDot(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool onlyDots(const QString& s) {
  for (QChar c : s)
    if (c != u'.') return false;
  return true;
}

bool isWebImageExt(const QString& ext) {
  static const QSet<QString> set = {"jpg", "jpeg", "png", "gif", "webp", "bmp", "tiff", "tif"};
  return set.contains(ext);
}

bool hasSandboxSegment(const QString& url) {
  return url.contains(QLatin1String("/files/")) || url.contains(QLatin1String("/halvenor-files/"));
}

/// The host of an "http(s)://host[:port]/..." URL with its port.
bool hasScheme(const QString& text) {
  return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

/// Percent escapes of a URL's text turned back into the characters they stand for.
QString decoded(const QString& url) { return QUrl::fromPercentEncoding(url.toUtf8()); }

QString hostOf(const QString& url) {
  static const RE re(QStringLiteral("^https?://([^/]+)"), CI);
  return re.match(url).captured(1);
}

}  // namespace

bool _SandboxArtifact::isImage() const { return isSandboxImageExt(ext); }

bool isSandboxImageExt(const QString& ext) {
  static const QSet<QString> set = {"png", "jpg", "jpeg", "gif", "webp", "svg", "bmp", "ico", "tiff", "tif"};
  return set.contains(ext);
}

SandboxLinks SandboxLinks::current() {
  return SandboxLinks{.mode = McpServerService::instance().sandboxMode(),
                      .sign = &SandboxFileTicket::sign,
                      .backendHost = QUrl(Env::baseUrl()).host()};
}

QString _stripLeakedPipeTokens(const QString& text) {
  if (!text.contains(QLatin1String("<|")) && !text.contains(QLatin1String("|>"))) return text;
  static const RE _leakedPipeToken(QStringLiteral("<\\|[^<>]*>|<[^<>]*\\|>"));
  return QString(text).remove(_leakedPipeToken);
}

QString _removeProposeUiCalls(const QString& given) {
  // Each call, from "propose_ui(" to the first "inline=true)" or "inline=false)" after it. When
  // no end follows a start, none follows a later one either: the search stops there (one
  // pattern spanning both searched to the end of the text for every unclosed call).
  static const RE open(QStringLiteral("propose[-_]ui\\s*\\("));
  static const RE close(QStringLiteral("inline\\s*=\\s*(?:true|false)\\s*\\)"));
  const QString text = withValidUtf16(given);
  constexpr auto checked = RE::DontCheckSubjectStringMatchOption;
  QString out;
  qsizetype last = 0;
  for (;;) {
    const auto o = open.match(text, last, RE::NormalMatch, checked);
    if (!o.hasMatch()) break;
    const auto c = close.match(text, o.capturedEnd(), RE::NormalMatch, checked);
    if (!c.hasMatch()) break;
    out += QStringView(text).mid(last, o.capturedStart() - last);
    last = c.capturedEnd();
  }
  if (last == 0) return given;
  out += QStringView(text).mid(last);
  return out;
}

QString _replaceListingTags(const QString& text) {
  QString out = text;
  out.replace(QLatin1String("[DIR]"), QStringLiteral("\U0001F4C1"));
  out.replace(QLatin1String("[FILE]"), QStringLiteral("\U0001F4C4"));
  out.replace(QLatin1String("[SYMLINK]"), QStringLiteral("\U0001F517"));
  out.replace(QLatin1String("[LINK]"), QStringLiteral("\U0001F517"));
  out.replace(QLatin1String("[EXEC]"), QStringLiteral("\u2699\uFE0F"));
  return out;
}

QString _convertImageNotes(const QString& text) {
  // The description stops at the next bracket of either kind: with only "]" ending it, each
  // unclosed note was read to the end of the text, and many of them took minutes.
  static const RE re(QStringLiteral("\\[(?:Image|image|IMAGE):\\s*([^\\[\\]]+)\\]"));
  return replaceAll(text, re, [](const QRegularExpressionMatch& m) {
    QString p = m.captured(1).trimmed();
    if (!p.startsWith(QLatin1String("file://"))) p.prepend(QLatin1String("file://"));
    return QStringLiteral("![Image](%1)").arg(p);
  });
}

QString _convertHtmlImages(const QString& text) {
  static const RE tag(QStringLiteral("<img\\b([^<>]*)>"), CI);
  static const RE src(QStringLiteral("src=[\"']([^\"']+)[\"']"), CI);
  static const RE alt(QStringLiteral("alt=[\"']([^\"']*)[\"']"), CI);
  return replaceAll(text, tag, [](const QRegularExpressionMatch& m) {
    const QString attrs = m.captured(1);
    const auto s = src.match(attrs);
    if (!s.hasMatch()) return QString();
    const auto a = alt.match(attrs);
    const QString altText = a.hasMatch() ? a.captured(1).trimmed() : QStringLiteral("Image");
    return QStringLiteral("![%1](%2)").arg(altText, s.captured(1).trimmed());
  });
}

QString _extOfUrl(const QString& url) {
  QString u = url;
  if (const qsizetype q = u.indexOf(u'?'); q >= 0) u.truncate(q);
  if (const qsizetype h = u.indexOf(u'#'); h >= 0) u.truncate(h);
  return extAfterLastDot(lastSegment(u));
}

QString _convertExternalImageLinks(const QString& text) {
  static const RE link(QStringLiteral("(?<!!)\\[([^\\[\\]]*)\\]\\((https?://[^\\s)\\n]+)\\)"));
  QString out = replaceAll(text, link, [](const QRegularExpressionMatch& m) {
    const QString url = m.captured(2);
    if (!hasSandboxSegment(url) && isWebImageExt(_extOfUrl(url)))
      return QStringLiteral("![%1](%2)").arg(m.captured(1), url);
    return m.captured(0);
  });
  static const RE bare(
      QStringLiteral("(?<!\\]\\()https?://[^\\s<>\\[\\]\"\\n]+\\.(?:jpg|jpeg|png|gif|webp|bmp|tiff|tif)"
                     "(?:[?#][^\\s<>\\[\\]\"\\n]*)?"),
      CI);
  return replaceAll(out, bare, [](const QRegularExpressionMatch& m) {
    const QString url = m.captured(0);
    if (hasSandboxSegment(url)) return url;
    QString name = lastSegment(url);
    if (const qsizetype q = name.indexOf(u'?'); q >= 0) name.truncate(q);
    return QStringLiteral("![%1](%2)").arg(name, url);
  });
}

bool _isSandboxPath(const QString& path) {
  return path.startsWith(QLatin1String("/files/")) || path.startsWith(QLatin1String("/halvenor-files/"));
}

QString _sandboxHttpUrl(const QString& pathOrUrl, int port, const SandboxLinks& links) {
  // sandboxFileUrl strips scheme, host and the sandbox prefix, drops dot segments and
  // escapes what must not reach the file server as syntax ("?", "#").
  // A URL is already percent-encoded (by its writer, or by an earlier pass that turned a
  // bare path into a local URL): it is decoded once here so that it is encoded once.
  static const std::function<QString(const QString&)> unsigned_ = [](const QString& u) { return u; };
  const QString path = hasScheme(pathOrUrl) ? decoded(pathOrUrl) : pathOrUrl;
  return sandboxFileUrl(path, links.mode, port, links.sign ? links.sign : unsigned_);
}

bool isSandboxHost(const QString& hostAndPort, const QString& backendHost) {
  QString host = hostAndPort.toLower();
  // Hosts in these patterns carry no brackets, so a ":" starts the port, except in a bare
  // IPv6 address such as "::1".
  if (host.count(u':') == 1) host.truncate(host.indexOf(u':'));
  if (host.isEmpty()) return false;
  if (host == u"localhost" || host == u"::1" || host == u"0.0.0.0") return true;
  if (!backendHost.isEmpty() && host == backendHost.toLower()) return true;
  QHostAddress address;
  if (address.setAddress(host)) {
    return address.protocol() == QAbstractSocket::IPv4Protocol && (address.toIPv4Address() >> 24) == 127;
  }
  // A single-label name is a container on the sandbox's network.
  return !host.contains(u'.');
}

QString _clean(const QString& s) {
  QString out = s;
  if (out.endsWith(u'.')) out.chop(1);
  for (;;) {
    if (out.endsWith(QLatin1String("%60")))
      out.chop(3);
    else if (out.endsWith(u'*') || out.endsWith(u'_') || out.endsWith(u'~') || out.endsWith(u'`'))
      out.chop(1);
    else
      break;
  }
  return out;
}

QString _extOf(const QString& s) {
  QString seg = lastSegment(s);
  if (const qsizetype q = seg.indexOf(u'?'); q >= 0) seg.truncate(q);
  return extAfterLastDot(seg);
}

SandboxArtifactPasses sandboxArtifactPasses(const QString& text, int port, const SandboxLinks& links) {
  const auto url = [&](const QString& p) { return _sandboxHttpUrl(p, port, links); };
  const auto hostAllowed = [&](const QString& u) { return isSandboxHost(hostOf(u), links.backendHost); };

  // A: sandbox images.
  static const RE passA(QStringLiteral("!\\[([^\\[\\]]*)\\]\\((/(?:files|halvenor-files)/[^\\s)>\\]\\n]+)\\)"), CI);
  QString t = replaceAll(text, passA, [&](const QRegularExpressionMatch& m) {
    return QStringLiteral("![%1](%2)").arg(m.captured(1), url(_clean(m.captured(2))));
  });

  // B: bare sandbox paths (not inside a word, a URL or a link target).
  static const RE passB(QStringLiteral("(?<!\\w)(?<!\\]\\()/(?:files|halvenor-files)/[^\\s)>\\]\\n`'\"<,;]+"), CI);
  t = replaceAll(t, passB, [&](const QRegularExpressionMatch& m) {
    const QString c = _clean(m.captured(0));
    const QString n = lastSegment(c);
    if (n.isEmpty() || onlyDots(n)) return m.captured(0);
    return url(c);
  });

  const auto linkOrImage = [&](const QString& before, const QRegularExpressionMatch& m, const QString& u,
                               const QString& ext) {
    const QString link = QStringLiteral("[%1](%2)").arg(m.captured(1), u);
    if (!isSandboxImageExt(ext)) return link;
    const bool bang = m.capturedStart() > 0 && before.at(m.capturedStart() - 1) == u'!';
    return bang ? link : u'!' + link;
  };

  // C: links to a sandbox path on a sandbox host. Links to "/files/" on other hosts are web
  // pages and stay as written.
  static const RE passC(
      QStringLiteral(
          "\\[([^\\[\\]]+)\\]\\((https?://[A-Za-z0-9._:\\-]+/(?:files|halvenor-files)/([^)\\n]{1,2048}))\\)"),
      CI);
  {
    const QString before = t;
    t = replaceAll(before, passC, [&](const QRegularExpressionMatch& m) {
      if (!hostAllowed(m.captured(2))) return m.captured(0);
      return linkOrImage(before, m, url(m.captured(2)), _extOf(m.captured(3)));
    });
  }

  // D: links to a sandbox path.
  static const RE passD(QStringLiteral("\\[([^\\[\\]]+)\\]\\((/(?:files|halvenor-files)/([^)\\n]{1,2048}))\\)"), CI);
  {
    const QString before = t;
    t = replaceAll(before, passD, [&](const QRegularExpressionMatch& m) {
      return linkOrImage(before, m, url(_clean(m.captured(2))), _extOf(_clean(m.captured(3))));
    });
  }

  SandboxArtifactPasses out;

  // c: image markdown at a sandbox host's "/files/": images stay (and are collected, without a
  // card); anything else becomes the bare URL for pass b.
  static const RE passLowC(
      QStringLiteral("!\\[[^\\[\\]]*\\]\\((https?://[A-Za-z0-9._:\\-]+/files/([^\\s)>\\]\\n]+))\\)"), CI);
  t = replaceAll(t, passLowC, [&](const QRegularExpressionMatch& m) {
    if (!hostAllowed(m.captured(1))) return m.captured(0);
    const QString n = decoded(lastSegment(_clean(m.captured(2))));
    const QString ext = extAfterLastDot(n);
    if (isSandboxImageExt(ext)) {
      if (!n.isEmpty() && !onlyDots(n)) out.images.push_back({url(_clean(m.captured(1))), n, ext});
      return m.captured(0);
    }
    return url(_clean(m.captured(1)));
  });

  // b: bare URLs of a sandbox host's "/files/": collected once each.
  static const RE passLowB(QStringLiteral("(?<!\\]\\()https?://[A-Za-z0-9._:\\-]+/files/([^\\s)>\\]\\n`'\"<,;]+)"), CI);
  t = replaceAll(t, passLowB, [&](const QRegularExpressionMatch& m) {
    if (!hostAllowed(m.captured(0))) return m.captured(0);
    const QString n = decoded(lastSegment(_clean(m.captured(1))));
    if (n.isEmpty() || onlyDots(n)) return m.captured(0);
    const QString u = url(_clean(m.captured(0)));
    const QString ext = extAfterLastDot(n);
    out.bareUrls.push_back({u, n, ext});
    return isSandboxImageExt(ext) ? QStringLiteral("![%1](%2)").arg(n, u) : u;
  });
  out.text = std::move(t);
  return out;
}

std::vector<_SandboxArtifact> collectArtifacts(const std::vector<const SandboxArtifactPasses*>& pieces) {
  std::vector<_SandboxArtifact> artifacts;
  QSet<QString> seen;
  const auto collect = [&](const _SandboxArtifact& a) {
    if (seen.contains(a.url)) return;
    seen.insert(a.url);
    artifacts.push_back(a);
  };
  for (const SandboxArtifactPasses* p : pieces)
    for (const auto& a : p->images) collect(a);
  for (const SandboxArtifactPasses* p : pieces)
    for (const auto& a : p->bareUrls) collect(a);
  return artifacts;
}

std::pair<QString, std::vector<_SandboxArtifact>> _extractSandboxArtifacts(const QString& text, int port,
                                                                           const SandboxLinks& links) {
  SandboxArtifactPasses passes = sandboxArtifactPasses(text, port, links);
  return {std::move(passes.text), collectArtifacts({&passes})};
}

SourcesTail sourcesTail(QStringView text) {
  static const RE item(QStringLiteral("^(\\d+)\\.\\s+(?:\\[.*?\\]\\((https?://[^\\s)]+)\\)|(https?://\\S+))"));
  static const RE heading(QStringLiteral("^(sources?|references?|links?):?\\s*$"), CI);
  SourcesTail tail;
  qsizetype cut = text.size();  // where the kept text ends: the start of the first line dropped
  // The lines from the last one up, as far as they are list items or blank.
  for (qsizetype end = text.size();;) {
    const qsizetype newline = end > 0 ? text.lastIndexOf(u'\n', end - 1) : -1;
    const qsizetype start = newline + 1;
    const QString line = text.mid(start, end - start).trimmed().toString();
    if (!line.isEmpty()) {
      const auto m = item.match(line);
      if (!m.hasMatch()) {
        if (heading.match(line).hasMatch()) cut = start;
        break;
      }
      bool ok = false;
      const int number = m.captured(1).toInt(&ok);
      if (!ok) break;  // a number past the integer range ends the list here
      tail.sources[number] = m.hasCaptured(2) ? m.captured(2) : m.hasCaptured(3) ? m.captured(3) : QString();
      cut = start;
    }
    if (newline < 0) break;
    end = newline;
  }
  if (tail.sources.isEmpty()) {
    tail.keep = text.size();
    return tail;
  }
  qsizetype keep = cut;
  while (keep > 0 && text.at(keep - 1).isSpace()) --keep;
  tail.keep = keep;
  return tail;
}

std::pair<QString, QMap<int, QString>> _extractSourcesFromText(const QString& text) {
  SourcesTail tail = sourcesTail(text);
  if (tail.sources.isEmpty()) return {text, tail.sources};
  return {text.left(tail.keep), std::move(tail.sources)};
}

QString _injectCitationLinks(const QString& text, const QMap<int, QString>& sources) {
  static const RE re(QStringLiteral("\u3010Source\\s*(\\d+)\u3011"));
  return replaceAll(text, re, [&](const QRegularExpressionMatch& m) {
    bool ok = false;
    const int n = m.captured(1).toInt(&ok);
    if (!ok) return QStringLiteral("\u3010%1\u3011").arg(m.captured(1));
    const QString url = sources.value(n);
    if (url.isEmpty()) return QStringLiteral("\u3010%1\u3011").arg(n);
    return QStringLiteral("[\u3010%1\u3011](%2)").arg(n).arg(url);
  });
}

std::pair<QString, std::vector<_ImageRef>> _extractStandaloneImages(const QString& text) {
  static const RE re(QStringLiteral("^[ \\t]*!\\[([^\\[\\]]*)\\]\\(([^\\)\\n]+)\\)[ \\t]*$"), RE::MultilineOption);
  std::vector<QRegularExpressionMatch> matches;
  for (auto it = re.globalMatch(text); it.hasNext();) matches.push_back(it.next());
  if (matches.size() < 2) return {text, {}};
  std::vector<_ImageRef> images;
  QSet<QString> seen;
  for (const auto& m : matches) {
    const QString url = m.captured(2).trimmed();
    if (seen.contains(url)) continue;
    seen.insert(url);
    images.push_back({url});
  }
  QString out = QString(text).remove(re);
  static const RE blankRuns(QStringLiteral("\\n{3,}"));
  out.replace(blankRuns, QStringLiteral("\n\n"));
  return {out.trimmed(), images};
}

qsizetype countWholeRuns(const QString& text, QLatin1String needle) {
  qsizetype n = 0;
  for (qsizetype i = text.indexOf(needle); i >= 0; i = text.indexOf(needle, i + needle.size())) ++n;
  return n;
}

QString withoutWholeRuns(const QString& text, QLatin1String needle) {
  QString out;
  out.reserve(text.size());
  qsizetype from = 0;
  for (qsizetype i = text.indexOf(needle); i >= 0; i = text.indexOf(needle, from)) {
    out += QStringView(text).mid(from, i - from);
    from = i + needle.size();
  }
  out += QStringView(text).mid(from);
  return out;
}

qsizetype countBoldRuns(QStringView text, bool inFence) {
  qsizetype n = 0;
  bool inCode = false;
  for (qsizetype i = 0; i < text.size();) {
    if (text.mid(i, 3) == QLatin1String("```")) {
      inFence = !inFence;
      inCode = false;
      i += 3;
    } else if (inFence) {
      ++i;
    } else if (text[i] == u'`') {
      inCode = !inCode;
      ++i;
    } else if (text[i] == u'\n' && i + 1 < text.size() && text[i + 1] == u'\n') {
      inCode = false;
      ++i;
    } else if (text.mid(i, 2) == QLatin1String("**")) {
      if (!inCode) ++n;
      i += 2;
    } else {
      ++i;
    }
  }
  return n;
}

QString _normalizeMarkdown(const QString& text) {
  QString out = text;
  const QLatin1String fence("```");
  if (countWholeRuns(out, fence) % 2 == 1) out += QStringLiteral("\n```");
  // Only marks outside code: a "**" in code ("**kwargs") left a stray "**" at the end.
  if (countBoldRuns(out, false) % 2 == 1) out += QStringLiteral("**");
  if (withoutWholeRuns(out, fence).count(u'`') % 2 == 1) out += u'`';
  return out;
}

PreparedAnswer prepareAnswerText(const QString& text, int port, const SandboxLinks& links) {
  QString t = _stripLeakedPipeTokens(text);
  t = _removeProposeUiCalls(t);
  t = _replaceListingTags(t);
  t = _convertImageNotes(t);
  t = _convertHtmlImages(t);
  t = _convertExternalImageLinks(t);
  auto [withLinks, artifacts] = _extractSandboxArtifacts(t, port, links);
  t = std::move(withLinks);
  PreparedAnswer out;
  for (auto& a : artifacts)
    if (!a.isImage()) out.fileCards.push_back(std::move(a));
  auto [withoutSources, sources] = _extractSourcesFromText(t);
  t = sources.isEmpty() ? std::move(withoutSources) : _injectCitationLinks(withoutSources, sources);
  auto [withoutImages, gallery] = _extractStandaloneImages(t);
  out.gallery = std::move(gallery);
  out.markdown = _normalizeMarkdown(withoutImages);
  out.fenceLeftOpen = countWholeRuns(withoutImages, QLatin1String("```")) % 2 == 1;
  return out;
}

}  // namespace hv
