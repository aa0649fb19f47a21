#include "answer/answer_decider.h"

namespace hv {

namespace {

constexpr qsizetype kUndecided = -2;
constexpr qsizetype kNoMatch = -1;

/// White space as the fence patterns' "\s" reads it (ASCII only).
bool isPatternSpace(QChar c) {
  const char16_t u = c.unicode();
  return u == u' ' || (u >= u'\t' && u <= u'\r');
}

/// A word character as "\b" reads it (ASCII only).
bool isWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

/// How much of `word` stands at `at`: its length when all of it, kUndecided when the text
/// ends inside it, kNoMatch when a character differs.
qsizetype wordAt(const QString& text, qsizetype at, qsizetype limit, QStringView word) {
  for (qsizetype k = 0; k < word.size(); ++k) {
    if (at + k >= limit) return kUndecided;
    if (text[at + k] != word[k]) return kNoMatch;
  }
  return word.size();
}

/// The head of a JSON fence at `s` ("```", optional "json", white space, "{"): the index
/// of the brace, kNoMatch, or kUndecided when the text ends before it is settled.
qsizetype jsonFenceHead(const QString& text, qsizetype s, qsizetype limit) {
  const auto braceFrom = [&](qsizetype q) {
    while (q < limit && isPatternSpace(text[q])) ++q;
    if (q >= limit) return kUndecided;
    return text[q] == u'{' ? q : kNoMatch;
  };
  const qsizetype p = s + 3;
  const qsizetype word = wordAt(text, p, limit, u"json");
  if (word == kUndecided && p < limit) return kUndecided;  // "```js" may still become "```json{"
  if (word > 0) {
    const qsizetype brace = braceFrom(p + word);
    if (brace != kNoMatch) return brace;
  }
  return braceFrom(p);
}

/// The head of a YAML fence at `s` ("```", optional "yaml" or "yml", a line break): where
/// its body starts, kNoMatch or kUndecided.
qsizetype yamlFenceHead(const QString& text, qsizetype s, qsizetype limit) {
  const auto tabsFrom = [&](qsizetype q) {
    while (q < limit && (text[q] == u' ' || text[q] == u'\t')) ++q;
    return q;
  };
  qsizetype q = tabsFrom(s + 3);
  if (q >= limit) return kUndecided;
  if (text[q] == u'y') {
    const qsizetype yaml = wordAt(text, q, limit, u"yaml");
    const qsizetype yml = wordAt(text, q, limit, u"yml");
    if (yaml > 0) {
      q += yaml;
    } else if (yml > 0) {
      q += yml;
    } else {
      return yaml == kUndecided || yml == kUndecided ? kUndecided : kNoMatch;
    }
    q = tabsFrom(q);
    if (q >= limit) return kUndecided;
  }
  if (text[q] == u'\n') return q + 1;
  if (text[q] != u'\r') return kNoMatch;
  if (q + 1 >= limit) return kUndecided;
  return text[q + 1] == u'\n' ? q + 2 : kNoMatch;
}

}  // namespace

void AnswerDecider::JsonScan::begin(qsizetype at) {
  *this = JsonScan();
  start = at;
  pos = at;
}

void AnswerDecider::JsonScan::advance(const QString& text, qsizetype limit, qint64& scanned) {
  if (start < 0 || end >= 0 || pos >= limit) return;
  const qsizetype from = pos;
  for (; pos < limit; ++pos) {
    const QChar c = text[pos];
    if (escaped) {
      escaped = false;
    } else if (c == u'\\') {
      escaped = true;
    } else if (c == u'"') {
      inString = !inString;
    } else if (!inString) {
      if (c == u'{') {
        ++depth;
      } else if (c == u'}') {
        if (depth == 1) {
          end = ++pos;
          break;
        }
        --depth;
      }
    }
  }
  scanned += pos - from;
}

void AnswerDecider::Literal::advance(const QString& text, qsizetype limit, qint64& scanned) {
  if (found >= 0 || next >= limit) return;
  found = QStringView(text).left(limit).indexOf(needle, next);
  scanned += (found < 0 ? limit : found + needle.size()) - next;
  if (found < 0) next = std::max(next, limit - needle.size() + 1);
}

AnswerDecider::AnswerDecider() { resetAll(); }

void AnswerDecider::resetAll() {
  text_.clear();
  limit_ = 0;
  lead_ = -1;
  leadNext_ = 0;
  leadScan_ = JsonScan();
  sepNext_ = 0;
  sep1_ = -1;
  sep2_ = -1;
  decoded_.clear();
  beforeAt_ = -1;
  before_.clear();
  resetRegion();
}

void AnswerDecider::resetRegion() {
  inlineTight_ = Literal{u"{\"__type\":\"hv_ui\""};
  inlineSpaced_ = Literal{u"{\"__type\": \"hv_ui\""};
  keyTight_ = Literal{u"\"__type\":\"hv_ui\""};
  keySpaced_ = Literal{u"\"__type\": \"hv_ui\""};
  planInline_ = Literal{u"{\"__type\":\"plan_execution_proposal\""};
  inlineScan_ = JsonScan();
  planScan_ = JsonScan();
  fenceNext_ = 0;
  fences_.clear();
  jsonFenceIndex_ = 0;
  jsonFenceStart_ = jsonFenceBrace_ = jsonFenceCloseFrom_ = jsonFenceClose_ = jsonFenceEnd_ = -1;
  yamlIndex_ = 0;
  yamlSearchFrom_ = 0;
  yamlOpenStart_ = yamlBody_ = -1;
  yamlFound_.reset();
  enclosingMarker_ = -1;
  enclosing_.clear();
  triggerNext_ = 0;
  triggered_ = false;
}

AnswerDecision AnswerDecider::update(const QString& text) {
  // The same characters in the same place (views into one growing buffer) need no
  // comparison; anything else is compared with the last text.
  const bool sameStart = text.size() >= text_.size() && text.constData() == text_.constData();
  if (!sameStart && !text.startsWith(text_)) resetAll();
  text_ = text;
  advance();
  if (auto ui = findUi()) return result(AnswerDecision::Kind::Ui, *ui);
  if (auto plan = findPlan()) return result(AnswerDecision::Kind::Plan, *plan);
  if (auto web = findWebSearch()) return std::move(*web);
  return {};
}

void AnswerDecider::advance() {
  const qsizetype size = text_.size();
  if (lead_ < 0) {
    while (leadNext_ < size && text_[leadNext_].isSpace()) ++leadNext_;
    if (leadNext_ < size) {
      lead_ = leadNext_;
      if (text_[lead_] == u'{') leadScan_.begin(lead_);
    }
  }
  leadScan_.advance(text_, size, scanned_);

  const qsizetype sepBefore = sep1_;
  while (sep2_ < 0) {
    const qsizetype at = text_.indexOf(kContentSeparator, sepNext_);
    scanned_ += (at < 0 ? size : at + kContentSeparator.size()) - sepNext_;
    if (at < 0) {
      sepNext_ = std::max(sepNext_, size - kContentSeparator.size() + 1);
      break;
    }
    (sep1_ < 0 ? sep1_ : sep2_) = at;
    sepNext_ = at + kContentSeparator.size();
  }
  // The first separator cuts what the UI and plan strategies see: their searches may
  // have run past it while it was still arriving, so they start over, once.
  if (sep1_ != sepBefore) resetRegion();
  limit_ = sep1_ >= 0 ? sep1_ : size;

  for (Literal* literal : {&inlineTight_, &inlineSpaced_, &keyTight_, &keySpaced_, &planInline_})
    literal->advance(text_, limit_, scanned_);

  // Both inline spellings can only be found in text order, so the earlier one stays first.
  qsizetype inlineAt = inlineTight_.found;
  if (inlineSpaced_.found >= 0 && (inlineAt < 0 || inlineSpaced_.found < inlineAt)) inlineAt = inlineSpaced_.found;
  if (inlineAt >= 0 && inlineScan_.start != inlineAt) inlineScan_.begin(inlineAt);
  inlineScan_.advance(text_, limit_, scanned_);
  if (planInline_.found >= 0 && planScan_.start != planInline_.found) planScan_.begin(planInline_.found);
  planScan_.advance(text_, limit_, scanned_);

  while (fenceNext_ < limit_) {
    const qsizetype at = QStringView(text_).left(limit_).indexOf(u"```", fenceNext_);
    scanned_ += (at < 0 ? limit_ : at + 1) - fenceNext_;
    if (at < 0) {
      fenceNext_ = std::max(fenceNext_, limit_ - 2);
      break;
    }
    fences_.push_back(at);
    fenceNext_ = at + 1;
  }

  advanceJsonFence();
  advanceYaml();
  advanceEnclosing();
  advanceTrigger();
}

void AnswerDecider::advanceJsonFence() {
  // Only the first fence whose head reads "```json{" or "```{" can match: a later one
  // would close at a brace and fence the first one reaches too.
  while (jsonFenceStart_ < 0 && jsonFenceIndex_ < fences_.size()) {
    const qsizetype s = fences_[jsonFenceIndex_];
    const qsizetype brace = jsonFenceHead(text_, s, limit_);
    if (brace == kUndecided) return;
    if (brace == kNoMatch) {
      ++jsonFenceIndex_;
      continue;
    }
    jsonFenceStart_ = s;
    jsonFenceBrace_ = brace;
    jsonFenceCloseFrom_ = brace + 1;
  }
  if (jsonFenceStart_ < 0 || jsonFenceClose_ >= 0) return;
  // The first "}" followed by white space and "```".
  qsizetype k = jsonFenceCloseFrom_;
  for (; k < limit_; ++k) {
    if (text_[k] != u'}') continue;
    qsizetype q = k + 1;
    while (q < limit_ && isPatternSpace(text_[q])) ++q;
    const qsizetype ticks = wordAt(text_, q, limit_, u"```");
    if (ticks == 3) {
      jsonFenceClose_ = k;
      jsonFenceEnd_ = q + 3;
      break;
    }
    if (ticks == kUndecided) break;  // look at this brace again with more text
  }
  scanned_ += k - jsonFenceCloseFrom_;
  jsonFenceCloseFrom_ = k;
}

void AnswerDecider::advanceYaml() {
  while (!yamlFound_) {
    if (yamlOpenStart_ >= 0) {
      // The body ends at the first "```" after the head.
      while (yamlIndex_ < fences_.size() && fences_[yamlIndex_] < yamlBody_) ++yamlIndex_;
      if (yamlIndex_ >= fences_.size()) return;
      const qsizetype close = fences_[yamlIndex_];
      const QStringView body = QStringView(text_).mid(yamlBody_, close - yamlBody_).trimmed();
      if (body.startsWith(u"widget")) {
        scanned_ += body.size();
        ++decodes_;
        if (auto map = answer_payloads::uiFromYaml(body))
          yamlFound_ = Found{std::move(*map), yamlOpenStart_, close + 3};
      }
      yamlSearchFrom_ = close + 3;
      yamlOpenStart_ = -1;
      continue;
    }
    while (yamlIndex_ < fences_.size() && fences_[yamlIndex_] < yamlSearchFrom_) ++yamlIndex_;
    if (yamlIndex_ >= fences_.size()) return;
    const qsizetype s = fences_[yamlIndex_];
    const qsizetype body = yamlFenceHead(text_, s, limit_);
    if (body == kUndecided) return;
    if (body == kNoMatch) {
      ++yamlIndex_;
      continue;
    }
    yamlOpenStart_ = s;
    yamlBody_ = body;
  }
}

void AnswerDecider::advanceEnclosing() {
  const qsizetype marker = keyTight_.found >= 0 ? keyTight_.found : keySpaced_.found;
  if (marker < 0) return;
  if (marker != enclosingMarker_) {
    enclosingMarker_ = marker;
    enclosing_.clear();
    for (qsizetype j = 0; j <= marker; ++j) {
      if (text_[j] != u'{') continue;
      JsonScan scan;
      scan.begin(j);
      enclosing_.push_back(scan);
    }
    scanned_ += marker;
  }
  for (JsonScan& scan : enclosing_) scan.advance(text_, limit_, scanned_);
}

void AnswerDecider::advanceTrigger() {
  triggered_ = false;
  while (triggerNext_ < limit_) {
    const qsizetype at = QStringView(text_).left(limit_).indexOf(u"propose", triggerNext_);
    scanned_ += (at < 0 ? limit_ : at + 1) - triggerNext_;
    if (at < 0) {
      triggerNext_ = std::max(triggerNext_, limit_ - 6);
      return;
    }
    triggerNext_ = at;
    const qsizetype p = at + 7;
    if (p >= limit_) return;  // the rest is still to come
    if (text_[p] != u'-' && text_[p] != u'_') {
      ++triggerNext_;
      continue;
    }
    const qsizetype ui = wordAt(text_, p + 1, limit_, u"ui");
    if (ui == kUndecided) return;
    if (ui == kNoMatch || (p + 3 < limit_ && isWordChar(text_[p + 3]))) {
      ++triggerNext_;
      continue;
    }
    // At the end of the text the word may still grow: this occurrence is looked at again.
    triggered_ = true;
    return;
  }
}

const AnswerDecider::Decoded& AnswerDecider::decoded(qsizetype start, qsizetype end) {
  auto [it, added] = decoded_.try_emplace({start, end});
  if (added) {
    ++decodes_;
    scanned_ += end - start;
    it->second.map = answer_payloads::decodeObject(QStringView(text_).mid(start, end - start));
  }
  return it->second;
}

bool AnswerDecider::uiAt(qsizetype start, qsizetype end) {
  auto [it, added] = decoded_.try_emplace({start, end});
  if (added) {
    ++decodes_;
    scanned_ += end - start;
    it->second.map = answer_payloads::decodeObject(QStringView(text_).mid(start, end - start));
  }
  Decoded& d = it->second;
  if (!d.map) return false;
  if (!d.ui) d.ui = answer_payloads::isUiBlock(*d.map);
  return *d.ui;
}

AnswerDecision AnswerDecider::result(AnswerDecision::Kind kind, const Found& found) {
  // The text before a block does not change while prose streams in after it.
  if (beforeAt_ != found.start) {
    beforeAt_ = found.start;
    before_ = QStringView(text_).left(found.start).trimmed().toString();
  }
  return {kind, found.map, before_,
          QStringView(text_).mid(found.end, std::max<qsizetype>(0, limit_ - found.end)).trimmed().toString()};
}

std::optional<AnswerDecider::Found> AnswerDecider::findUi() {
  qsizetype tEnd = limit_;
  while (tEnd > 0 && text_[tEnd - 1].isSpace()) --tEnd;
  // 1. The whole text before the separator is one object.
  if (lead_ >= 0 && lead_ < limit_ && leadScan_.end == tEnd && uiAt(lead_, tEnd)) {
    return Found{*decoded(lead_, tEnd).map, lead_, tEnd};
  }
  // 2. The first JSON fence.
  if (jsonFenceClose_ >= 0 && uiAt(jsonFenceBrace_, jsonFenceClose_ + 1)) {
    return Found{*decoded(jsonFenceBrace_, jsonFenceClose_ + 1).map, jsonFenceStart_, jsonFenceEnd_};
  }
  // 3. The inline object.
  if (inlineScan_.end >= 0 && uiAt(inlineScan_.start, inlineScan_.end)) {
    return Found{*decoded(inlineScan_.start, inlineScan_.end).map, inlineScan_.start, inlineScan_.end};
  }
  // 4. The first object that encloses the key.
  for (const JsonScan& scan : enclosing_) {
    if (scan.end > enclosingMarker_ && uiAt(scan.start, scan.end)) {
      return Found{*decoded(scan.start, scan.end).map, scan.start, scan.end};
    }
  }
  // 5. A YAML fence.
  if (yamlFound_) return yamlFound_;
  // 6. A leaked tool call.
  if (triggered_ && lead_ >= 0 && lead_ < tEnd) {
    const QString t = text_.mid(lead_, tEnd - lead_);
    scanned_ += t.size();
    if (auto call = answer_payloads::leakedToolCall(t); call && answer_payloads::drawable(call->first)) {
      return Found{std::move(call->first), lead_ + call->second, limit_};
    }
  }
  return std::nullopt;
}

std::optional<AnswerDecider::Found> AnswerDecider::findPlan() {
  constexpr std::string_view kType = "plan_execution_proposal";
  qsizetype tEnd = limit_;
  while (tEnd > 0 && text_[tEnd - 1].isSpace()) --tEnd;
  if (lead_ >= 0 && lead_ < limit_ && leadScan_.end == tEnd) {
    if (const Decoded& d = decoded(lead_, tEnd); d.map && answer_payloads::hasType(*d.map, kType)) {
      return Found{*d.map, lead_, tEnd};
    }
  }
  if (jsonFenceClose_ >= 0) {
    if (const Decoded& d = decoded(jsonFenceBrace_, jsonFenceClose_ + 1);
        d.map && answer_payloads::hasType(*d.map, kType)) {
      return Found{*d.map, jsonFenceStart_, jsonFenceEnd_};
    }
  }
  if (planScan_.end >= 0) {
    if (const Decoded& d = decoded(planScan_.start, planScan_.end); d.map && answer_payloads::hasType(*d.map, kType)) {
      return Found{*d.map, planScan_.start, planScan_.end};
    }
  }
  return std::nullopt;
}

std::optional<AnswerDecision> AnswerDecider::findWebSearch() {
  if (sep1_ >= 0 && sep2_ < 0) {
    qsizetype from = 0;
    qsizetype to = sep1_;
    while (from < to && text_[from].isSpace()) ++from;
    while (to > from && text_[to - 1].isSpace()) --to;
    if (const Decoded& d = decoded(from, to); d.map && answer_payloads::hasType(*d.map, "web_search")) {
      return AnswerDecision{AnswerDecision::Kind::WebSearch,
                            *d.map,
                            {},
                            QStringView(text_).mid(sep1_ + kContentSeparator.size()).trimmed().toString()};
    }
  }
  if (lead_ >= 0 && leadScan_.end > 0) {
    if (const Decoded& d = decoded(0, leadScan_.end); d.map && answer_payloads::hasType(*d.map, "web_search")) {
      return AnswerDecision{
          AnswerDecision::Kind::WebSearch, *d.map, {}, QStringView(text_).mid(leadScan_.end).trimmed().toString()};
    }
  }
  return std::nullopt;
}

}  // namespace hv
