#include "settings/ui/llm_settings_page.h"

#include "core/log.h"
#include "settings/ui/llm_config_sheet.h"
#include "settings/ui/settings_views.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/glyph_icons.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

using namespace settings_views;

namespace {

QColor alphaOf(QColor c, double alpha) {
  c.setAlphaF(alpha);
  return c;
}

QCoro::Task<bool> confirmRemove(QWidget* parent, QString name) {
  ChoiceDialogSpec spec;
  spec.title = QStringLiteral("Remove provider");
  spec.blocks = {{DialogBlock::Kind::Body, QStringLiteral("Remove ") + name + QStringLiteral("?")}};
  spec.choices = {{QStringLiteral("Cancel"), false, CardDialog::ActionKind::Text},
                  {QStringLiteral("Remove"), true, CardDialog::ActionKind::Danger}};
  const std::optional<bool> answer = co_await askChoice(parent, std::move(spec));
  co_return answer.value_or(false);
}

}  // namespace

// --- _Tag -----------------------------------------------------------------------------

namespace settings_views {

_Tag::_Tag(const QString& text, _TagTone tone, QWidget* parent) : QWidget(parent), text_(text), tone_(tone) {
  QFont f = font();
  f.setPixelSize(12);  // 11.5 px, rounded for the pixel grid
  setFont(f);
  setAccessibleName(text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize _Tag::sizeHint() const { return {fontMetrics().horizontalAdvance(text_) + 16, fontMetrics().height() + 6}; }

void _Tag::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  const QColor tone = tone_ == _TagTone::warning ? AppTheme::warningOf(this) : AppTheme::muted(dark);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(alphaOf(tone, 0.14));
  p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  p.setPen(tone_ == _TagTone::warning ? tone : AppTheme::onBg(dark));
  p.drawText(rect(), Qt::AlignCenter, text_);
}

// --- _ProfileCard ---------------------------------------------------------------------

_ProfileCard::_ProfileCard(const LlmProfileEntry& profile, bool active, const QString& activeModel, QWidget* parent)
    : QFrame(parent), profile_(profile), active_(active) {
  setObjectName(QStringLiteral("ProfileCard"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(profile.displayName + (active ? QStringLiteral(", in use") : QString()));
  setAccessibleDescription(QStringLiteral("Press Enter to use this provider"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 10, 12);
  row->setSpacing(10);
  auto* left = new QVBoxLayout;
  left->setSpacing(4);
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(8);
  name_ = new QLabel(profile.displayName, this);
  name_->setTextFormat(Qt::PlainText);
  nameRow->addWidget(name_);
  if (active) {
    badge_ = new QLabel(QStringLiteral("IN USE"), this);
    badge_->setContentsMargins(6, 1, 6, 1);
    badge_->setAutoFillBackground(true);
    nameRow->addWidget(badge_);
  }
  nameRow->addStretch(1);
  left->addLayout(nameRow);
  url_ = new QLabel(profile.inferenceUrl.isEmpty() ? QStringLiteral("(no URL)") : profile.inferenceUrl, this);
  url_->setTextFormat(Qt::PlainText);
  left->addWidget(url_);
  if (active && !activeModel.isEmpty()) {
    model_ = new QLabel(activeModel, this);
    model_->setTextFormat(Qt::PlainText);
    left->addWidget(model_);
  }
  auto* tagRow = new QHBoxLayout;
  tagRow->setSpacing(6);
  const qsizetype n = profile.modelsList.size();
  if (n > 0)
    tagRow->addWidget(
        new _Tag(QString::number(n) + QStringLiteral(" model") + (n >= 2 ? QStringLiteral("s") : QString()),
                 _TagTone::neutral, this));
  if (profile.maskedApiKey && !profile.maskedApiKey->isEmpty())
    tagRow->addWidget(new _Tag(QStringLiteral("Key ") + *profile.maskedApiKey, _TagTone::neutral, this));
  else
    tagRow->addWidget(new _Tag(QStringLiteral("No key"), _TagTone::warning, this));
  tagRow->addStretch(1);
  left->addLayout(tagRow);
  row->addLayout(left, 1);

  if (!active) {
    use_ = new QPushButton(QStringLiteral("Use this"), this);
    use_->setProperty("hvRole", QStringLiteral("outlined"));
    use_->setCursor(Qt::PointingHandCursor);
    connect(use_, &QPushButton::clicked, this, &_ProfileCard::activateRequested);
    row->addWidget(use_, 0, Qt::AlignVCenter);
  }
  menu_ = new QToolButton(this);
  menu_->setText(QStringLiteral("⋮"));
  menu_->setToolTip(QStringLiteral("More actions"));
  menu_->setAccessibleName(QStringLiteral("More actions for ") + profile.displayName);
  menu_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(menu_);
  QAction* edit = menu->addAction(QStringLiteral("Edit"));
  edit->setData(QStringLiteral("edit"));
  QAction* remove = menu->addAction(QStringLiteral("Remove"));
  remove->setData(QStringLiteral("delete"));
  connect(edit, &QAction::triggered, this, &_ProfileCard::editRequested);
  connect(remove, &QAction::triggered, this, &_ProfileCard::removeRequested);
  menu_->setMenu(menu);
  row->addWidget(menu_, 0, Qt::AlignVCenter);
  restyle();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &_ProfileCard::restyle);
}

QStringList _ProfileCard::tags() const {
  QStringList out;
  for (_Tag* t : findChildren<_Tag*>()) out.append(t->text());
  return out;
}

QString _ProfileCard::urlText() const { return url_->text(); }
QString _ProfileCard::modelText() const { return model_ ? model_->text() : QString(); }

void _ProfileCard::restyle() {
  const bool dark = AppTheme::isDark(this);
  const QColor primary = AppTheme::primary(dark);
  _styleLabel(name_, active_ ? primary : AppTheme::onBg(dark), 15, 600);
  if (badge_) {
    _styleLabel(badge_, primary, 10, 700);
    QFont f = badge_->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    badge_->setFont(f);
    QPalette pal = badge_->palette();
    pal.setColor(QPalette::Window, alphaOf(primary, 0.12));
    badge_->setPalette(pal);
  }
  _styleLabel(url_, profile_.inferenceUrl.isEmpty() ? AppTheme::danger(dark) : alphaOf(AppTheme::onBg(dark), 0.5), 12,
              400);
  if (model_) {
    _styleLabel(model_, primary, 13, 600);
  }
  update();
}

void _ProfileCard::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (active_) {
    p.setPen(QPen(AppTheme::primary(dark), 1.5));
  } else {
    p.setPen(QPen(alphaOf(AppTheme::border(dark), hasFocus() ? 1.0 : 0.3), 1));
  }
  p.setBrush(underMouse() ? AppTheme::cardHover(dark) : AppTheme::cardBg(dark));
  p.drawRoundedRect(box, 12, 12);
  if (hasFocus()) {
    p.setPen(QPen(AppTheme::primary(dark), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 11, 11);
  }
}

void _ProfileCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit activateRequested();
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

void _ProfileCard::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    emit activateRequested();
    return;
  }
  QFrame::keyPressEvent(event);
}

// --- _ProviderTile, _ProviderPickerSheet, _EmptyState -----------------------------------

_ProviderTile::_ProviderTile(const _ProviderDef& def, bool configured, QWidget* parent)
    : QAbstractButton(parent), def_(def), configured_(configured) {
  setText(def.name);
  setAccessibleName(def.name + (configured ? QStringLiteral(", configured") : QString()));
  setAccessibleDescription(def.blurb);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void _ProviderTile::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(QPen(hasFocus() ? AppTheme::primary(dark) : alphaOf(AppTheme::border(dark), 0.6), hasFocus() ? 2 : 1));
  p.setBrush(underMouse() ? AppTheme::cardHover(dark) : AppTheme::cardBg(dark));
  p.drawRoundedRect(box, 12, 12);
  const QRect inner = rect().adjusted(14, 12, -14, -12);
  QFont nameFont = font();
  nameFont.setPixelSize(14);
  nameFont.setWeight(QFont::DemiBold);
  p.setFont(nameFont);
  p.setPen(alphaOf(AppTheme::onBg(dark), configured_ ? 0.5 : 1.0));
  const int checkSpace = configured_ ? 22 : 0;
  const QFontMetrics nm(nameFont);
  p.drawText(QRect(inner.left(), inner.top(), inner.width() - checkSpace, nm.height()),
             Qt::AlignLeft | Qt::AlignVCenter, nm.elidedText(def_.name, Qt::ElideRight, inner.width() - checkSpace));
  if (configured_)
    p.drawPixmap(inner.right() - 16, inner.top() + (nm.height() - 16) / 2,
                 glyphPixmap(GlyphIcon::CheckCircle, 16, AppTheme::primary(dark)));
  QFont blurbFont = font();
  blurbFont.setPixelSize(12);
  p.setFont(blurbFont);
  p.setPen(alphaOf(AppTheme::onBg(dark), 0.45));
  const QFontMetrics bm(blurbFont);
  p.drawText(QRect(inner.left(), inner.top() + nm.height() + 6, inner.width(), bm.height()),
             Qt::AlignLeft | Qt::AlignVCenter, bm.elidedText(def_.blurb, Qt::ElideRight, inner.width()));
}

_ProviderPickerSheet::_ProviderPickerSheet(const QSet<QString>& existingKeys, QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(10);
  int i = 0;
  for (const _ProviderDef& def : llmProviderCatalogue()) {
    const bool configured = def.id != QLatin1String("custom") && existingKeys.contains(def.id);
    auto* tile = new _ProviderTile(def, configured, this);
    tile->setFixedHeight(72);
    connect(tile, &QAbstractButton::clicked, this, [this, def] { emit picked(def); });
    grid->addWidget(tile, i / 2, i % 2);
    tiles_.append(tile);
    ++i;
  }
}

_EmptyState::_EmptyState(QWidget* parent) : QWidget(parent) {
  const bool dark = AppTheme::isDark(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 32, 0, 32);
  column->setSpacing(8);
  auto* icon = new QLabel(this);
  icon->setPixmap(glyphPixmap(GlyphIcon::SmartToy, 56, alphaOf(AppTheme::onBg(dark), 0.25)));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("No LLM providers yet"), this);
  _styleLabel(title, AppTheme::onBg(dark), 16, 600);
  column->addWidget(title, 0, Qt::AlignHCenter);
  auto* line = new QLabel(QStringLiteral("Add a provider to start chatting."), this);
  _styleLabel(line, AppTheme::muted(dark), 13, 400);
  column->addWidget(line, 0, Qt::AlignHCenter);
  add_ = new QPushButton(glyphIcon(GlyphIcon::Key, 16, Qt::white), QStringLiteral("Add Provider"), this);
  add_->setProperty("hvRole", QStringLiteral("filled"));
  add_->setCursor(Qt::PointingHandCursor);
  connect(add_, &QPushButton::clicked, this, &_EmptyState::addRequested);
  column->addSpacing(8);
  column->addWidget(add_, 0, Qt::AlignHCenter);
}

}  // namespace settings_views

// --- LlmSettingsPage ------------------------------------------------------------------

LlmSettingsPage::LlmSettingsPage(LlmSettingsPageOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  options_.deps = LlmProfilesDeps::withDefaults(std::move(options_.deps));
  setObjectName(QStringLiteral("LlmSettingsPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(24, 20, 24, 8);
  headerRow->setSpacing(10);
  back_ = new QToolButton(header);
  back_->setToolTip(QStringLiteral("Back to providers"));
  back_->setAccessibleName(QStringLiteral("Back to providers"));
  back_->setCursor(Qt::PointingHandCursor);
  connect(back_, &QToolButton::clicked, this, &LlmSettingsPage::_showList);
  headerRow->addWidget(back_, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  title_ = new QLabel(header);
  title_->setTextFormat(Qt::PlainText);
  subtitle_ = new QLabel(header);
  subtitle_->setWordWrap(true);
  titles->addWidget(title_);
  titles->addWidget(subtitle_);
  headerRow->addLayout(titles, 1);
  refresh_ = new QToolButton(header);
  refresh_->setToolTip(QStringLiteral("Refresh"));
  refresh_->setAccessibleName(QStringLiteral("Refresh the providers"));
  refresh_->setCursor(Qt::PointingHandCursor);
  connect(refresh_, &QToolButton::clicked, this, [this] { _load(); });
  headerRow->addWidget(refresh_, 0, Qt::AlignTop);
  add_ = new QPushButton(QStringLiteral("Add"), header);
  add_->setProperty("hvRole", QStringLiteral("filled"));
  add_->setCursor(Qt::PointingHandCursor);
  connect(add_, &QPushButton::clicked, this, &LlmSettingsPage::_openAdd);
  headerRow->addWidget(add_, 0, Qt::AlignTop);
  // The header stands over the centred column of the panes.
  header->setMaximumWidth(_SettingsScroll::kMaxContentWidth + 48);
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  centred->addWidget(header, 100);
  centred->addStretch(1);
  column->addLayout(centred);
  notice_ = new QLabel(this);
  notice_->setWordWrap(true);
  notice_->setContentsMargins(24, 0, 24, 8);
  notice_->hide();
  notice_->setMaximumWidth(_SettingsScroll::kMaxContentWidth + 48);
  auto* centredNotice = new QHBoxLayout;
  centredNotice->addStretch(1);
  centredNotice->addWidget(notice_, 100);
  centredNotice->addStretch(1);
  column->addLayout(centredNotice);

  restyle();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &LlmSettingsPage::restyle);
  render();
  _load();
}

QString LlmSettingsPage::title() const { return title_->text(); }
QString LlmSettingsPage::subtitle() const { return subtitle_->text(); }
QString LlmSettingsPage::notice() const { return notice_->isHidden() ? QString() : notice_->text(); }

QList<_ProfileCard*> LlmSettingsPage::cards() const {
  return body_ ? body_->findChildren<_ProfileCard*>() : QList<_ProfileCard*>{};
}
_ProviderPickerSheet* LlmSettingsPage::picker() const {
  return body_ ? body_->findChild<_ProviderPickerSheet*>() : nullptr;
}
_EmptyState* LlmSettingsPage::emptyState() const { return body_ ? body_->findChild<_EmptyState*>() : nullptr; }

QSet<QString> LlmSettingsPage::existingKeys() const {
  QSet<QString> keys;
  for (const LlmProfileEntry& p : profiles_) keys.insert(p.provider);
  return keys;
}

QCoro::Task<void> LlmSettingsPage::_load() {
  QPointer<LlmSettingsPage> self(this);
  const int generation = ++loadGeneration_;
  loading_ = true;
  render();
  auto deps = options_.deps;
  std::optional<LlmProfilesLoad> load;
  try {
    load = co_await loadLlmProfiles(deps);
  } catch (const std::exception& e) {
    hvLog("LlmSettings") << "Loading the profiles failed: " << e.what();
  }
  // A newer load replaces this one; a closed page takes nothing.
  if (!self || generation != loadGeneration_) co_return;
  if (load) {
    profiles_ = load->profiles;
    activeProvider_ = load->activeProvider;
    activeModel_ = load->activeModel;
    refreshed_ = load->refreshed;
  }
  loading_ = false;
  render();
  emit loaded();
}

QCoro::Task<void> LlmSettingsPage::_activate(LlmProfileEntry profile) {
  QPointer<LlmSettingsPage> self(this);
  auto deps = options_.deps;
  // The page shows the choice at once; the stores and the service follow.
  activeProvider_ = profile.provider;
  activeModel_ = chosenModelOf(*deps.preferences, profile.provider, profile.modelsList);
  render();
  try {
    const std::optional<QString> model = co_await activateLlmProfile(deps, profile);
    if (!self) co_return;
    activeModel_ = model;
    render();
  } catch (const std::exception& e) {
    hvLog("LlmSettings") << "Activating the profile failed: " << e.what();
  }
}

QCoro::Task<void> LlmSettingsPage::_delete(LlmProfileEntry profile) {
  QPointer<LlmSettingsPage> self(this);
  const bool yes = co_await confirmRemove(window(), profile.displayName);
  if (!yes || !self) co_return;
  auto remove = options_.deps.deleteProfile;
  [[maybe_unused]] const bool removed = co_await remove(profile.provider);
  if (!self) co_return;
  co_await _load();
}

void LlmSettingsPage::_openAdd() {
  pane_ = _Pane::pick;
  render();
  if (auto* p = picker(); p && !p->tiles().isEmpty()) p->tiles().first()->setFocus(Qt::OtherFocusReason);
}

void LlmSettingsPage::_openEdit(const _ProviderDef& def, std::optional<LlmProfileEntry> profile) {
  pickedDef_ = def;
  editing_ = std::move(profile);
  pane_ = _Pane::edit;
  render();
}

void LlmSettingsPage::_showList() {
  pane_ = _Pane::list;
  pickedDef_.reset();
  editing_.reset();
  render();
}

QWidget* LlmSettingsPage::makeListBody() {
  auto* scroll = new _SettingsScroll(this);
  if (loading_) {
    auto* spinner = new QLabel(QStringLiteral("Loading…"));
    spinner->setAlignment(Qt::AlignCenter);
    spinner->setAccessibleName(QStringLiteral("Loading the providers"));
    scroll->addChild(spinner);
  } else if (profiles_.isEmpty()) {
    auto* empty = new _EmptyState(this);
    connect(empty, &_EmptyState::addRequested, this, &LlmSettingsPage::_openAdd);
    scroll->addChild(empty);
  } else {
    for (const LlmProfileEntry& profile : profiles_) {
      const bool active = activeProvider_ == profile.provider;
      auto* card = new _ProfileCard(profile, active, activeModel_.value_or(QString()), this);
      connect(card, &_ProfileCard::activateRequested, this, [this, profile] { _activate(profile); });
      connect(card, &_ProfileCard::editRequested, this,
              [this, profile] { _openEdit(_defFor(profile.provider), profile); });
      connect(card, &_ProfileCard::removeRequested, this, [this, profile] { _delete(profile); });
      scroll->addChild(card);
      scroll->addSpacing(8);
    }
  }
  scroll->finish();
  return scroll;
}

void LlmSettingsPage::render() {
  const bool dark = AppTheme::isDark(this);
  back_->setVisible(pane_ != _Pane::list);
  add_->setVisible(pane_ == _Pane::list);
  refresh_->setVisible(pane_ == _Pane::list);
  refresh_->setEnabled(!loading_);
  switch (pane_) {
    case _Pane::list:
      title_->setText(QStringLiteral("LLM Providers"));
      subtitle_->setText(profiles_.isEmpty() ? QStringLiteral("Add the provider whose key you want this app to use.")
                                             : QString::number(profiles_.size()) +
                                                   QStringLiteral(" configured — tap one to make it active."));
      break;
    case _Pane::pick:
      title_->setText(QStringLiteral("Choose a provider"));
      subtitle_->setText(QStringLiteral("Pick one to configure. Custom can be added more than once."));
      break;
    case _Pane::edit:
      title_->setText(editing_ ? QStringLiteral("Edit ") + editing_->displayName
                               : QStringLiteral("Add ") + (pickedDef_ ? pickedDef_->name : QString()));
      subtitle_->setText(QStringLiteral("Your key is stored encrypted and never leaves your account."));
      break;
  }
  notice_->setText(
      QStringLiteral("The list could not be refreshed from the service; it shows what this computer "
                     "last used."));
  notice_->setVisible(pane_ == _Pane::list && !loading_ && !refreshed_);
  _styleLabel(notice_, AppTheme::warning(dark), 12, 400);

  // The form keeps its state while it is on show; the other panes are drawn afresh.
  if (pane_ == _Pane::edit && sheet_ && body_) return;
  const bool focusInside = body_ && body_->isAncestorOf(focusWidget());
  if (body_) {
    body_->hide();
    body_->deleteLater();
  }
  sheet_ = nullptr;
  QWidget* body = nullptr;
  if (pane_ == _Pane::list) {
    body = makeListBody();
  } else if (pane_ == _Pane::pick) {
    auto* scroll = new _SettingsScroll(this);
    auto* picker = new _ProviderPickerSheet(existingKeys(), this);
    connect(picker, &_ProviderPickerSheet::picked, this,
            [this](const _ProviderDef& def) { _openEdit(def, std::nullopt); });
    scroll->addChild(picker);
    scroll->finish();
    body = scroll;
  } else {
    auto* scroll = new _SettingsScroll(this);
    QPointer<LlmSettingsPage> self(this);
    auto done = [self] {
      if (!self) return;
      self->_showList();
      self->_load();
    };
    sheet_ = new _ConfigSheet(
        {.entry = pickedDef_.value_or(_defFor(QString())), .profile = editing_, .existingKeys = existingKeys()},
        options_.deps, done, this);
    scroll->addChild(sheet_);
    scroll->finish();
    body = scroll;
  }
  body_ = body;
  layout()->addWidget(body);
  body->show();
  if (focusInside || pane_ != _Pane::list) {
    if (sheet_) {
      QWidget* first = sheet_->keyField() && !editing_ ? static_cast<QWidget*>(sheet_->keyField())
                       : sheet_->nameField()           ? static_cast<QWidget*>(sheet_->nameField())
                                                       : static_cast<QWidget*>(sheet_->urlField());
      first->setFocus(Qt::OtherFocusReason);
    } else if (pane_ == _Pane::list) {
      add_->setFocus(Qt::OtherFocusReason);
    }
  }
}

void LlmSettingsPage::restyle() {
  const bool dark = AppTheme::isDark(this);
  back_->setIcon(glyphIcon(GlyphIcon::ArrowBack, 20, AppTheme::onBg(dark)));
  refresh_->setIcon(glyphIcon(GlyphIcon::Refresh, 18, AppTheme::muted(dark)));
  _styleLabel(title_, AppTheme::onBg(dark), 18, 600);
  _styleLabel(subtitle_, alphaOf(AppTheme::onBg(dark), 0.6), 12, 400);
}

}  // namespace hv
