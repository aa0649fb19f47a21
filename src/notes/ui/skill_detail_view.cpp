#include "notes/ui/skill_detail_view.h"

#include "api/vi_ro_zedi_skills.h"
#include "core/log.h"
#include "core/private_log.h"
#include "notes/skills_cubit.h"
#include "notes/ui/skill_controls.h"
#include "platform/url_launcher.h"
#include "shared/markdown/language_map.h"
#include "shared/markdown/line_numbered_code_view.h"
#include "shared/markdown/shared_markdown_view.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>

namespace hv::skills {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kHeadingRole = Qt::UserRole + 1;
constexpr int kFileTileHeight = 30;

const QStringList& binaryExtensions() {
  static const QStringList list{"png",  "jpg",   "jpeg", "webp", "gif",  "svg",  "pdf", "ttf",
                                "woff", "woff2", "zip",  "docx", "xlsx", "pptx", "ico"};
  return list;
}

QString extensionOf(const QString& path) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : path.mid(dot + 1).toLower();
}

SkillIcon fileIconFor(const QString& path) {
  if (path == QLatin1String(kSkillMdPath) || isMarkdownPath(path)) return SkillIcon::Document;
  if (_isBinary(path)) return SkillIcon::Image;
  return SkillIcon::Code;
}

/// A file tile: the folder part muted, then the file name; the selected tile tinted.
class SkillFileTileDelegate : public QStyledItemDelegate {
 public:
  SkillFileTileDelegate(bool isDark, QObject* parent) : QStyledItemDelegate(parent), isDark_(isDark) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {option.rect.width(), index.data(kHeadingRole).toBool() ? 28 : kFileTileHeight};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect.adjusted(6, 1, -6, -1);
    const QString text = index.data(Qt::DisplayRole).toString();
    QFont f = option.font;
    if (index.data(kHeadingRole).toBool()) {
      f.setPixelSize(10);
      f.setBold(true);
      f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
      p->setFont(f);
      p->setPen(AppTheme::muted(isDark_));
      p->drawText(r.adjusted(6, 0, 0, -4), Qt::AlignLeft | Qt::AlignBottom, text);
      p->restore();
      return;
    }
    const QString path = index.data(kPathRole).toString();
    if (path.isEmpty()) {  // "No bundled files"
      f.setPixelSize(12);
      p->setFont(f);
      p->setPen(AppTheme::muted(isDark_));
      p->drawText(r.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
      p->restore();
      return;
    }
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QColor primary = AppTheme::primary(isDark_);
    if (selected) {
      p->setPen(Qt::NoPen);
      p->setBrush(withOpacity(primary, 0.12));
      p->drawRoundedRect(r, 6, 6);
    } else if (option.state.testFlag(QStyle::State_MouseOver)) {
      p->setPen(Qt::NoPen);
      p->setBrush(AppTheme::cardHover(isDark_));
      p->drawRoundedRect(r, 6, 6);
    }
    if (option.state.testFlag(QStyle::State_HasFocus)) {
      p->setPen(QPen(primary, 1));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    const QColor iconColor = selected ? primary : AppTheme::faint(isDark_);
    skillIcon(fileIconFor(path), 14, iconColor).paint(p, QRect(r.left() + 8, r.center().y() - 7, 14, 14));
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? text.left(slash + 1) : QString();
    const QString name = slash >= 0 ? text.mid(slash + 1) : text;
    f.setPixelSize(12);
    QRect textRect = r.adjusted(8 + 14 + 8, 0, -6, 0);
    QFont folderFont = f;
    folderFont.setWeight(QFont::Normal);
    const QFontMetrics folderMetrics(folderFont);
    const QString folderShown = folderMetrics.elidedText(folder, Qt::ElideLeft, textRect.width() / 2);
    if (!folderShown.isEmpty()) {
      p->setFont(folderFont);
      p->setPen(AppTheme::muted(isDark_));
      p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, folderShown);
      textRect.setLeft(textRect.left() + folderMetrics.horizontalAdvance(folderShown));
    }
    QFont nameFont = f;
    nameFont.setWeight(selected ? QFont::Bold : QFont::Medium);
    p->setFont(nameFont);
    p->setPen(selected ? primary : skillCardText(isDark_));
    p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, textRect.width()));
    p->restore();
  }

 private:
  bool isDark_;
};

QWidget* skillPlaceholder(const QIcon& icon, const QString& text, bool isDark, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("skillViewerNotice"));
  auto* col = new QVBoxLayout(box);
  col->addStretch(1);
  auto* glyph = new QLabel(box);
  glyph->setPixmap(icon.pixmap(34, 34));
  glyph->setAlignment(Qt::AlignCenter);
  col->addWidget(glyph);
  auto* label = new QLabel(text, box);
  label->setObjectName(QStringLiteral("skillViewerNoticeText"));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, AppTheme::muted(isDark));
  label->setPalette(pal);
  col->addWidget(label);
  col->addStretch(1);
  box->setAccessibleName(text);
  return box;
}

}  // namespace

bool _isBinary(const QString& path) {
  const QString ext = extensionOf(path);
  return !ext.isEmpty() && binaryExtensions().contains(ext);
}

SkillViewerKind skillViewerKind(const QString& path, const std::optional<QString>& instruction,
                                const QSet<QString>& loading, const QHash<QString, std::optional<QString>>& cache) {
  if (path == QLatin1String(kSkillMdPath))
    return instruction.value_or(QString()).isEmpty() ? SkillViewerKind::EmptyBody : SkillViewerKind::Markdown;
  if (_isBinary(path)) return SkillViewerKind::Binary;
  if (loading.contains(path) && !cache.contains(path)) return SkillViewerKind::Loading;
  const auto it = cache.constFind(path);
  if (it == cache.constEnd() || !it.value()) return SkillViewerKind::CouldNotLoad;
  if (isMarkdownPath(path)) return SkillViewerKind::Markdown;
  return SkillViewerKind::Code;
}

bool openSkillLink(const QString& href) {
  const QUrl url(href, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))) {
    hvLog("SkillViewer") << "Not opening a link of scheme \"" << scheme << "\"";
    return false;
  }
  return UrlLauncher::instance().open(url);
}

_SkillDetailView::_SkillDetailView(SkillRecord skill, bool isDark, SkillsCubit* cubit, std::function<void()> onBack,
                                   std::function<void(const SkillRecord&)> onEdit, QWidget* parent)
    : QWidget(parent),
      skill_(std::move(skill)),
      isDark_(isDark),
      cubit_(cubit),
      projectId_(cubit ? cubit->projectId() : QString()),
      onBack_(std::move(onBack)),
      onEdit_(std::move(onEdit)),
      body_(new QStackedWidget(this)),
      files_(new QListWidget(this)),
      viewerHost_(new QWidget(this)),
      edit_(new QPushButton(tr("Edit"), this)) {
  setObjectName(QStringLiteral("skillDetailView"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  // 1. Header.
  auto* header = new QFrame(this);
  header->setObjectName(QStringLiteral("skillViewerHeader"));
  header->setFixedHeight(46);
  header->setStyleSheet(QStringLiteral("#skillViewerHeader{background:%1;border-bottom:1px solid %2;}")
                            .arg(AppTheme::panelBg(isDark).name(), AppTheme::border(isDark).name()));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(8, 0, 12, 0);
  row->setSpacing(8);
  auto* back = new _IconBtn(glyphIcon(GlyphIcon::ArrowBack, 17, AppTheme::faint(isDark)), tr("Back to skills"), header);
  back->setObjectName(QStringLiteral("skillViewerBack"));
  connect(back, &QAbstractButton::clicked, this, [this] {
    if (onBack_) onBack_();
  });
  row->addWidget(back);
  auto* spark = new QLabel(header);
  spark->setPixmap(skillIcon(SkillIcon::Sparkle, 14, AppTheme::primary(isDark)).pixmap(14, 14));
  row->addWidget(spark);
  auto* name = new QLabel(header);
  name->setTextFormat(Qt::PlainText);
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  name->setText(skill_.name);
  name->setMinimumWidth(40);
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(name, 1);
  row->addWidget(new _CategoryBadge(skill_.category, isDark, header));
  edit_->setObjectName(QStringLiteral("skillViewerEdit"));
  edit_->setIcon(skillIcon(SkillIcon::Pencil, 14, AppTheme::bg(isDark)));
  edit_->setToolTip(tr("Edit SKILL.md (Ctrl+E)"));
  edit_->setStyleSheet(
      QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:6px;padding:4px "
                     "10px;}QPushButton:focus{border:1px solid %3;}")
          .arg(AppTheme::primary(isDark).name(), AppTheme::bg(isDark).name(), AppTheme::onBg(isDark).name()));
  connect(edit_, &QPushButton::clicked, this, [this] {
    if (onEdit_) onEdit_(shown());
  });
  row->addWidget(edit_);
  col->addWidget(header);

  // 2. Spinner while loading, then the files and the viewer.
  auto* spinnerPage = new QWidget(body_);
  auto* spinnerCol = new QVBoxLayout(spinnerPage);
  auto* ring = new ProgressRing(spinnerPage, 24);
  spinnerCol->addWidget(ring, 0, Qt::AlignCenter);
  body_->addWidget(spinnerPage);
  auto* split = new QWidget(body_);
  auto* splitRow = new QHBoxLayout(split);
  splitRow->setContentsMargins(0, 0, 0, 0);
  splitRow->setSpacing(0);
  files_->setParent(split);
  files_->setObjectName(QStringLiteral("skillFileList"));
  files_->setFixedWidth(220);
  files_->setFrameShape(QFrame::NoFrame);
  files_->setMouseTracking(true);
  files_->setItemDelegate(new SkillFileTileDelegate(isDark, files_));
  files_->setAccessibleName(tr("Skill files"));
  const QColor listBg = isDark ? withOpacity(AppTheme::palette(true).panel, 0.4) : AppTheme::palette(false).panel;
  files_->setStyleSheet(QStringLiteral("QListWidget{background:%1;border:none;outline:none;padding-top:6px;}")
                            .arg(listBg.name(QColor::HexArgb)));
  connect(files_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (filling_ || !item) return;
    const QString path = item->data(kPathRole).toString();
    if (!path.isEmpty()) _selectFile(path);
  });
  splitRow->addWidget(files_);
  auto* divider = new QFrame(split);
  divider->setFixedWidth(1);
  divider->setStyleSheet(QStringLiteral("background:%1;").arg(AppTheme::border(isDark).name()));
  splitRow->addWidget(divider);
  viewerHost_->setParent(split);
  auto* hostCol = new QVBoxLayout(viewerHost_);
  hostCol->setContentsMargins(0, 0, 0, 0);
  splitRow->addWidget(viewerHost_, 1);
  body_->addWidget(split);
  col->addWidget(body_, 1);

  QCoro::connect(loadDetail(), this, [] {});
}

QCoro::Task<void> _SkillDetailView::loadDetail() {
  QPointer<_SkillDetailView> self(this);
  QCoro::Task<std::optional<SkillRecord>> fetch = ViRoZedi::getSkillDetail(skill_.name, projectId_);
  std::optional<SkillRecord> answer = co_await std::move(fetch);
  if (!self) co_return;
  detail_ = std::move(answer);
  loading_ = false;
  body_->setCurrentIndex(1);
  renderFiles();
  renderViewer();
  files_->setFocus();
}

void _SkillDetailView::renderFiles() {
  filling_ = true;
  files_->clear();
  auto* md = new QListWidgetItem(QStringLiteral("SKILL.md"), files_);
  md->setData(kPathRole, QString::fromLatin1(kSkillMdPath));
  const QStringList& paths = shown().files;
  if (!paths.isEmpty()) {
    auto* heading = new QListWidgetItem(tr("SUPPORTING FILES"), files_);
    heading->setData(kHeadingRole, true);
    heading->setFlags(Qt::NoItemFlags);
    for (const QString& path : paths) {
      auto* item = new QListWidgetItem(path, files_);
      item->setData(kPathRole, path);
      item->setToolTip(path);
    }
  } else {
    auto* none = new QListWidgetItem(tr("No bundled files"), files_);
    none->setFlags(Qt::NoItemFlags);
  }
  for (int i = 0; i < files_->count(); ++i)
    if (files_->item(i)->data(kPathRole).toString() == selected_) files_->setCurrentRow(i);
  filling_ = false;
}

void _SkillDetailView::_selectFile(const QString& path) {
  selected_ = path;
  if (!filling_) {
    filling_ = true;
    for (int i = 0; i < files_->count(); ++i)
      if (files_->item(i)->data(kPathRole).toString() == path) files_->setCurrentRow(i);
    filling_ = false;
  }
  if (path != QLatin1String(kSkillMdPath) && !cache_.contains(path) && !_isBinary(path) && !inFlight_.contains(path))
    QCoro::connect(fetchFile(path), this, [] {});
  renderViewer();
}

QCoro::Task<void> _SkillDetailView::fetchFile(QString path) {
  QPointer<_SkillDetailView> self(this);
  inFlight_.insert(path);
  fetches_[path] += 1;
  QCoro::Task<std::optional<QString>> fetch = ViRoZedi::getSkillFileContent(skill_.name, path, projectId_);
  std::optional<QString> content = co_await std::move(fetch);
  if (!self) co_return;
  inFlight_.remove(path);
  cache_.insert(path, std::move(content));
  if (path == selected_) renderViewer();
}

SkillViewerKind _SkillDetailView::viewerKind() const {
  return skillViewerKind(selected_, shown().instruction, inFlight_, cache_);
}

void _SkillDetailView::renderViewer() {
  if (loading_) return;
  if (viewer_) {
    viewer_->hide();
    viewer_->deleteLater();
    viewer_ = nullptr;
  }
  const QColor muted = AppTheme::muted(isDark_);
  QWidget* next = nullptr;
  const auto markdown = [this](const QString& text) {
    auto* view = new SharedMarkdownView(text, isDark_, viewerHost_);
    view->setObjectName(QStringLiteral("skillMarkdown"));
    connect(view, &SharedMarkdownView::linkCopied, this, [](const QString& href) { openSkillLink(href); });
    return view;
  };
  switch (viewerKind()) {
    case SkillViewerKind::EmptyBody:
      next =
          skillPlaceholder(skillIcon(SkillIcon::Document, 34, muted), tr("SKILL.md has no body"), isDark_, viewerHost_);
      break;
    case SkillViewerKind::Markdown:
      next = markdown(selected_ == QLatin1String(kSkillMdPath) ? shown().instruction.value_or(QString())
                                                               : cache_.value(selected_).value_or(QString()));
      break;
    case SkillViewerKind::Binary:
      next = skillPlaceholder(skillIcon(SkillIcon::File, 34, muted),
                              tr("Binary file — preview not available") + QLatin1Char('\n') + selected_, isDark_,
                              viewerHost_);
      break;
    case SkillViewerKind::Loading: {
      next = new QWidget(viewerHost_);
      auto* c = new QVBoxLayout(next);
      c->addWidget(new ProgressRing(next, 24), 0, Qt::AlignCenter);
      break;
    }
    case SkillViewerKind::CouldNotLoad:
      next = skillPlaceholder(skillIcon(SkillIcon::Error, 34, muted),
                              tr("Could not load") + QLatin1Char('\n') + selected_, isDark_, viewerHost_);
      break;
    case SkillViewerKind::Code: {
      auto* code = new LineNumberedCodeView(cache_.value(selected_).value_or(QString()), languageForPath(selected_),
                                            isDark_, viewerHost_);
      code->setObjectName(QStringLiteral("skillCode"));
      code->setAccessibleName(selected_);
      next = code;
      break;
    }
  }
  viewer_ = next;
  viewerHost_->layout()->addWidget(viewer_);
  viewer_->show();
}

void _SkillDetailView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (onBack_) onBack_();
    return;
  }
  if (event->key() == Qt::Key_E && event->modifiers().testFlag(Qt::ControlModifier)) {
    edit_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace hv::skills
