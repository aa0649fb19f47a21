#include "answer/markdown_body.h"

#include "answer/answer_markdown.h"
#include "answer/code_block_builder.h"
#include "answer/glossary_sheet.h"
#include "answer/image_gallery.h"
#include "answer/sandbox_file_card.h"
#include "answer/sandbox_inline_image.h"
#include "core/log.h"
#include "services/docker_sandbox_manager.h"
#include "shared/markdown/column_layout.h"
#include "shared/markdown/math.h"
#include "shared/markdown/md_limits.h"
#include "shared/markdown/own_pool.h"
#include "shared/markdown/ui_turns.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

namespace hv {

_MarkdownBody::_MarkdownBody(const QString& text, bool isDark, std::optional<AnswerGlossary> glossary, QWidget* parent)
    : _MarkdownBody(text, isDark, std::move(glossary), Options(), parent) {}

_MarkdownBody::_MarkdownBody(const QString& text, bool isDark, std::optional<AnswerGlossary> glossary, Options options,
                             QWidget* parent)
    : QWidget(parent),
      text_(text),
      isDark_(isDark),
      glossary_(std::move(glossary)),
      options_(std::move(options)),
      links_(options_.sandboxLinks.value_or(SandboxLinks::current())) {
  // An empty glossary links nothing and routes "hvgloss:" like any other scheme.
  if (glossary_ && glossary_->terms.isEmpty()) glossary_.reset();
  // Draws nothing itself and grows at its end: a resize repaints what it uncovers only.
  setAttribute(Qt::WA_StaticContents);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // No alignment: an aligned layout is given the size of its size hint (a width, or a
  // height measured at about 80 characters a line), while the body's height is asked for
  // its whole width, so wrapped text was cut off at the bottom. A stretch after the column
  // keeps it at the top (see relayout).
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  rebuild();
}

_MarkdownBody::~_MarkdownBody() { scripts_->cancel(); }

QSize _MarkdownBody::sizeHint() const { return md::layoutHint(this); }

void _MarkdownBody::stopScripts() {
  scripts_->cancel();
  scripts_ = std::make_shared<ScriptRequester>();
}

int _MarkdownBody::port() const { return options_.sandboxPort.value_or(DockerSandboxManager::instance().port()); }

const SandboxLinks& _MarkdownBody::links() const { return links_; }

QString _MarkdownBody::text() const { return text_; }

md::MarkdownView* _MarkdownBody::markdownView() {
  settle();
  return view_.data();
}

_ImageGallery* _MarkdownBody::gallery() const { return gallery_.data(); }

QList<_SandboxFileCard*> _MarkdownBody::fileCards() const {
  QList<_SandboxFileCard*> out;
  if (cardsBox_) out = cardsBox_->findChildren<_SandboxFileCard*>(Qt::FindDirectChildrenOnly);
  return out;
}

void _MarkdownBody::setText(const QString& text) {
  if (text == text_ && hasPrepared_) return;
  text_ = text;
  prepare(false);
}

namespace {
/// The chain's work runs on threads of its own (not the pool the view's parse uses, which a
/// settle may wait on).
QThreadPool* chainPool() {
  static QThreadPool* pool = md::newOwnPool(2);
  return pool;
}
}  // namespace

void _MarkdownBody::prepare(bool force) {
  if (pending_) {
    // The worker has the chain: the newest text goes next.
    forceQueued_ = forceQueued_ || force;
    return;
  }
  // A text that is not a continuation starts the chain over (it does so itself).
  const qsizetype fresh = text_.size() - (text_.size() >= chainSeen_ ? chainSeen_ : 0);
  if (fresh <= kChainAtOnceChars) {
    chainSeen_ = text_.size();
    apply(chain_->update(text_), force);
    return;
  }
  // A long stretch: its first part now (up to a blank line), the whole on a worker.
  const qsizetype from = text_.size() >= chainSeen_ ? chainSeen_ : 0;
  const qsizetype blank = text_.lastIndexOf(QLatin1String("\n\n"), from + kChainFirstPartChars);
  if (blank > from) {
    chainSeen_ = blank + 1;
    apply(chain_->update(text_.left(blank + 1)), force);
    force = false;
  }
  const quint64 id = ++prepareId_;
  auto promise = std::make_shared<QPromise<PreparedAnswer>>();
  promise->start();
  pending_ = PendingPrepare{.id = id, .text = text_, .force = force, .future = promise->future()};
  chainPool()->start([promise, chain = chain_, text = text_] {
    promise->addResult(chain->update(text));
    promise->finish();
  });
  auto* watcher = new QFutureWatcher<PreparedAnswer>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id] {
    watcher->deleteLater();
    finishPrepare(id);
  });
  watcher->setFuture(pending_->future);
}

void _MarkdownBody::finishPrepare(quint64 id) {
  if (!pending_ || pending_->id != id) return;  // taken in by settle() already
  PendingPrepare job = std::move(*pending_);
  pending_.reset();
  job.future.waitForFinished();
  chainSeen_ = job.text.size();
  apply(job.future.result(), job.force);
  const bool force = std::exchange(forceQueued_, false);
  if (job.text != text_ || force) prepare(force);
}

void _MarkdownBody::settle() {
  while (pending_) finishPrepare(pending_->id);
}

void _MarkdownBody::setDark(bool isDark) {
  if (isDark == isDark_) return;
  isDark_ = isDark;
  rebuild();
}

void _MarkdownBody::rebuild() {
  // Everything that depends on the palette is built anew; the chain keeps its pieces.
  if (!chain_) chain_ = std::make_shared<StreamedAnswerText>(port(), links_);
  delete view_.data();
  delete gallery_.data();
  delete cardsBox_.data();
  if (pending_) {
    forceQueued_ = true;  // built anew once the worker's text lands
    apply(prepared_, true);
    return;
  }
  prepare(true);
}

md::MarkdownOptions _MarkdownBody::markdownOptions() {
  md::MarkdownOptions mo;
  mo.style = answerStyleSheet(isDark_);
  mo.syntaxes.push_back(EmojiInlineSyntax());
  mo.syntaxes.push_back(MathInlineSyntax());
  if (glossary_) mo.syntaxes.push_back(_GlossaryInlineSyntax(*glossary_));
  QPointer<_MarkdownBody> self(this);
  mo.builders.insert(QStringLiteral("hvmath"), MathElementBuilder(
                                                   mo.style.paragraph,
                                                   [self](const QString& tex) {
                                                     if (self) self->scheduleMathRebuild(tex);
                                                   },
                                                   scripts_));
  const md::ElementBuilder code =
      _CodeBlockBuilder({.isDark = isDark_, .clock = options_.clock, .mermaid = options_.mermaid, .scripts = scripts_})
          .builder();
  mo.builders.insert(QStringLiteral("code"), code);
  mo.builders.insert(QStringLiteral("pre"), code);
  const int sandboxPort = port();
  const SandboxLinks links = links_;
  const bool dark = isDark_;
  NetworkImageLoader* loader = options_.imageLoader;
  mo.imageBuilder = [sandboxPort, links, dark, loader](const md::Node& node) -> std::optional<md::BuiltElement> {
    return md::BuiltElement{.block = buildAnswerImage(node.href, sandboxPort, links, dark, loader)};
  };
  mo.onLinkTap = [self](const QString& href) {
    if (self) self->handleLink(href);
  };
  return mo;
}

void _MarkdownBody::scheduleMathRebuild(const QString& tex) {
  // Formulas arrive one by one from the typesetter: arrivals within 100 ms share one
  // rebuild, of the blocks holding one of them only.
  arrivedMath_.insert(tex);
  if (mathRebuildPending_) return;
  mathRebuildPending_ = true;
  QPointer<_MarkdownBody> self(this);
  QTimer::singleShot(kMathRebuildMs, this, [self] {
    // In the app's turns, with the other results landing (see inTurns).
    md::inTurns(self, [self] {
      if (!self) return;
      self->mathRebuildPending_ = false;
      const QSet<QString> arrived = std::exchange(self->arrivedMath_, {});
      if (self->view_)
        self->view_->rebuildBlocksWithElement(QStringLiteral("hvmath"),
                                              [&arrived](const md::Node& n) { return arrived.contains(n.text); });
    });
  });
}

void _MarkdownBody::handleLink(const QString& href) {
  const AnswerLinkAction action = routeAnswerLink(href, glossary_ ? &*glossary_ : nullptr, port(), links_);
  switch (action.kind) {
    case AnswerLinkAction::Kind::ShowGlossary:
      if (options_.showGlossary)
        options_.showGlossary(action.term, action.definition);
      else
        _showGlossaryDefinition(this, action.term, action.definition, isDark_);
      break;
    case AnswerLinkAction::Kind::Open:
      if (options_.openUrl)
        options_.openUrl(action.url);
      else
        openAnswerLink(action.url);
      break;
    case AnswerLinkAction::Kind::Nothing:
      break;
  }
  emit linkHandled(action);
}

void _MarkdownBody::relayout() {
  // The column: the text, then a gap of 10 and the gallery, then a gap of 10 and the cards.
  QList<QWidget*> order;
  if (view_) order << view_.data();
  if (gallery_) order << gallery_.data();
  if (cardsBox_) order << cardsBox_.data();
  while (QLayoutItem* item = layout_->takeAt(0)) delete item;
  for (qsizetype i = 0; i < order.size(); ++i) {
    if (i > 0) layout_->addSpacing(10);
    layout_->addWidget(order[i]);
    order[i]->show();
  }
  layout_->addStretch();
}

void _MarkdownBody::apply(PreparedAnswer prepared, bool force) {
  if (prepared.gallery.size() > size_t(md::kMaxImages)) {
    // Past the engine's bound on pictures the gallery's images are listed as links below
    // the text: 2,000 of them as pictures took seconds and a widget each.
    for (size_t i = size_t(md::kMaxImages); i < prepared.gallery.size(); ++i) {
      QString url = prepared.gallery[i].url;
      url.replace(u'<', QLatin1String("%3C")).replace(u'>', QLatin1String("%3E"));
      prepared.markdown += QStringLiteral("\n\n[%1](<%2>)").arg(tr("Image %1").arg(i + 1), url);
    }
    prepared.gallery.resize(size_t(md::kMaxImages));
  }
  const bool galleryChanged = force || prepared.gallery != prepared_.gallery;
  const bool cardsChanged = force || prepared.fileCards != prepared_.fileCards;
  prepared_ = std::move(prepared);
  hasPrepared_ = true;

  // The markdown view only when text is left after the stand-alone images were lifted out.
  const bool wantView = !prepared_.markdown.trimmed().isEmpty();
  const bool structural = force || galleryChanged || cardsChanged || wantView != bool(view_);
  if (wantView && !view_) {
    view_ = new md::MarkdownView(markdownOptions(), this);
    view_->setObjectName(QStringLiteral("answerMarkdown"));
    connect(view_, &md::MarkdownView::blocksBuilt, this, &_MarkdownBody::blocksBuilt);
  }
  if (!wantView && view_) delete view_.data();
  if (view_) view_->setMarkdown(prepared_.markdown, prepared_.fenceLeftOpen);

  if (galleryChanged) {
    delete gallery_.data();
    if (!prepared_.gallery.empty())
      gallery_ = new _ImageGallery(prepared_.gallery, isDark_, this, options_.imageLoader);
  }
  if (cardsChanged) {
    delete cardsBox_.data();
    if (!prepared_.fileCards.empty()) {
      auto* box = new QWidget(this);
      auto* l = new QVBoxLayout(box);
      l->setContentsMargins(0, 0, 0, 0);
      l->setSpacing(0);
      for (const _SandboxArtifact& artifact : prepared_.fileCards) {
        l->addWidget(new _SandboxFileCard(artifact, isDark_, box));
        l->addSpacing(6);
      }
      cardsBox_ = box;
    }
  }
  if (structural) relayout();
  updateGeometry();
}

}  // namespace hv
