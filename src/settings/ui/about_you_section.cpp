#include "settings/ui/about_you_section.h"

#include "api/api_exception.h"
#include "settings/ui/settings_views.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv::settings_views {

namespace {

QString errorTextOf(const std::exception& e) {
  if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->message();
  return QString::fromUtf8(e.what());
}

QLabel* aboutLabel(const QString& text, const QColor& color, double size, int weight, bool wrap = true) {
  auto* l = new QLabel(text);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(wrap);
  _styleLabel(l, color, size, weight);
  return l;
}

QPushButton* aboutButton(const QString& text, const char* role, QWidget* parent = nullptr) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("hvRole", QString::fromLatin1(role));
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

const _ProfileField::Spec kFieldSpecs[] = {
    {QStringLiteral("What should agents call you?"), QString(), 120, 1},
    {QStringLiteral("What do you do?"), QStringLiteral("e.g. Backend engineer at a fintech startup"), 200, 1},
    {QStringLiteral("Interests and focus areas"), QStringLiteral("e.g. Rust, Postgres, distributed systems"), 2000, 2},
    {QStringLiteral("How should answers be written?"), QStringLiteral("e.g. Concise, code first, explain trade-offs"),
     2000, 2},
    {QStringLiteral("Anything else agents should know about you"), QString(), 2000, 5},
};

}  // namespace

QCoro::Task<bool> _confirmTurnOff(QWidget* parent) {
  ChoiceDialogSpec spec;
  spec.icon = GlyphIcon::ErrorOutline;
  spec.title = QStringLiteral("Turn off personalization?");
  spec.blocks = {{DialogBlock::Kind::Body,
                  QStringLiteral("Everything Halvenor stored about you \u2014 the details below and every fact it "
                                 "learned \u2014 will be deleted. Agents will stop using it right away.")}};
  spec.choices = {{QStringLiteral("Cancel"), false, CardDialog::ActionKind::Text},
                  {QStringLiteral("Turn off && delete"), true, CardDialog::ActionKind::Danger}};
  const std::optional<bool> answer = co_await askChoice(parent, std::move(spec));
  co_return answer.value_or(false);
}

// --- _ProfileField --------------------------------------------------------------------

_ProfileField::_ProfileField(Spec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec)) {
  const bool dark = AppTheme::isDark(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(aboutLabel(spec_.label, AppTheme::muted(dark), 12.5, 500));
  if (spec_.maxLines <= 1) {
    line_ = new QLineEdit(this);
    line_->setMaxLength(spec_.maxLength);
    line_->setPlaceholderText(spec_.hint);
    line_->setAccessibleName(spec_.label);
    connect(line_, &QLineEdit::textChanged, this, &_ProfileField::touched);
    connect(line_, &QLineEdit::cursorPositionChanged, this, &_ProfileField::touched);
    connect(line_, &QLineEdit::selectionChanged, this, &_ProfileField::touched);
    column->addWidget(line_);
  } else {
    lines_ = new QPlainTextEdit(this);
    lines_->setPlaceholderText(spec_.hint);
    lines_->setAccessibleName(spec_.label);
    lines_->setTabChangesFocus(true);
    lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(lines_, &QPlainTextEdit::textChanged, this, [this] {
      // Input beyond the limit is not taken (a paste is cut to it).
      const QString text = lines_->toPlainText();
      if (text.size() > spec_.maxLength) {
        QTextCursor cursor = lines_->textCursor();
        const int at = std::min(cursor.position(), spec_.maxLength);
        lines_->setPlainText(text.left(spec_.maxLength));
        cursor = lines_->textCursor();
        cursor.setPosition(at);
        lines_->setTextCursor(cursor);
        return;
      }
      fitHeight();
      emit touched();
    });
    connect(lines_, &QPlainTextEdit::cursorPositionChanged, this, &_ProfileField::touched);
    connect(lines_, &QPlainTextEdit::selectionChanged, this, &_ProfileField::touched);
    column->addWidget(lines_);
    fitHeight();
  }
}

QString _ProfileField::text() const { return line_ ? line_->text() : lines_->toPlainText(); }

void _ProfileField::setText(const QString& text) {
  if (line_)
    line_->setText(text);
  else
    lines_->setPlainText(text.left(spec_.maxLength));
}

QWidget* _ProfileField::editor() const { return line_ ? static_cast<QWidget*>(line_) : lines_; }

void _ProfileField::fitHeight() {
  if (!lines_) return;
  // Starts at one line and grows with its text up to its most lines, then scrolls.
  const int shown = std::clamp(int(lines_->document()->size().height()), 1, spec_.maxLines);
  const QMargins m = lines_->contentsMargins();
  const int height = shown * lines_->fontMetrics().lineSpacing() + int(2 * lines_->document()->documentMargin()) +
                     m.top() + m.bottom() + 4;
  lines_->setFixedHeight(height);
}

// --- _AboutYouSection -----------------------------------------------------------------

_AboutYouSection::_AboutYouSection(ConfirmTurnOff confirm, QWidget* parent)
    : QWidget(parent), confirm_(confirm ? std::move(confirm) : ConfirmTurnOff(_confirmTurnOff)) {
  build();
  render();
  _load();
}

void _AboutYouSection::build() {
  const bool dark = AppTheme::isDark(parentWidget());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new _SettingsScroll(this);
  outer->addWidget(scroll);
  scroll->addChild(new _SectionHeader(
      GlyphIcon::Person, QStringLiteral("About you"),
      QStringLiteral("Let Halvenor agents know who you are, so answers fit you. Off until you turn it on.")));
  scroll->addSpacing(12);
  errorLabel_ = aboutLabel(QString(), AppTheme::danger(dark), 12.5, 400);
  scroll->addChild(errorLabel_);

  spinner_ = new ProgressRing(nullptr, 24);
  spinner_->setAccessibleName(QStringLiteral("Loading your profile"));
  scroll->addChild(spinner_);
  retry_ = aboutButton(QStringLiteral("Retry"), "outlined");
  retry_->setIcon(glyphIcon(GlyphIcon::Refresh, 16, AppTheme::primary(dark)));
  connect(retry_, &QPushButton::clicked, this, [this] { _load(); });
  scroll->addChild(retry_);

  // Consent card.
  auto* consent = new QWidget;
  auto* cc = new QVBoxLayout(consent);
  cc->setContentsMargins(0, 0, 0, 0);
  cc->setSpacing(6);
  cc->addWidget(aboutLabel(QStringLiteral("Personalize Halvenor with your consent"), AppTheme::onBg(dark), 14, 700));
  for (const char* line : {"You choose what to share: your name, role, interests and how you like answers.",
                           "Halvenor's built-in agents read it to tailor their replies to you.",
                           "Optionally, the assistant may remember lasting facts you mention \u2014 you see and can "
                           "delete each one.",
                           "Stored with your account only. Turning it off deletes all of it."})
    cc->addWidget(aboutLabel(QStringLiteral("\u2022  ") + QString::fromUtf8(line), AppTheme::muted(dark), 13, 400));
  auto* consentRow = new QHBoxLayout;
  consentRow->setSpacing(10);
  consentLearn_ = aboutButton(QStringLiteral("Turn on and let agents learn"), "filled");
  consentOnly_ = aboutButton(QStringLiteral("Only what I enter"), "outlined");
  connect(consentLearn_, &QPushButton::clicked, this,
          [this] { _run([] { return PersonalizationApi::setConsent(true, true); }); });
  connect(consentOnly_, &QPushButton::clicked, this,
          [this] { _run([] { return PersonalizationApi::setConsent(true, false); }); });
  consentRow->addWidget(consentLearn_);
  consentRow->addWidget(consentOnly_);
  consentRow->addStretch(1);
  cc->addSpacing(6);
  cc->addLayout(consentRow);
  consentCard_ = new _SettingsCard(consent);
  scroll->addChild(consentCard_);

  // With consent: the on card, the fields, save, the summary and the facts.
  onBlock_ = new QWidget;
  auto* on = new QVBoxLayout(onBlock_);
  on->setContentsMargins(0, 0, 0, 0);
  on->setSpacing(12);
  auto* onCardBody = new QWidget;
  auto* ocb = new QVBoxLayout(onCardBody);
  ocb->setContentsMargins(0, 0, 0, 0);
  auto* onRow = new QHBoxLayout;
  auto* shield = new QLabel;
  shield->setPixmap(glyphPixmap(GlyphIcon::CheckCircle, 20, AppTheme::primary(dark)));
  onRow->addWidget(shield);
  onRow->addWidget(aboutLabel(QStringLiteral("Personalization is on"), AppTheme::onBg(dark), 14, 600), 1);
  turnOff_ = aboutButton(QStringLiteral("Turn off && delete"), "text");
  turnOff_->setAccessibleName(QStringLiteral("Turn off & delete"));
  turnOff_->setProperty("hvTone", QStringLiteral("danger"));
  connect(turnOff_, &QPushButton::clicked, this, [this] { _turnOff(); });
  onRow->addWidget(turnOff_);
  ocb->addLayout(onRow);
  learning_ = new _SwitchRow(QStringLiteral("Let agents learn about me"),
                             QStringLiteral("When you mention a lasting preference or fact, the assistant may save "
                                            "it. Everything it saves is listed below and can be deleted."),
                             false);
  connect(learning_, &_SwitchRow::flipped, this, [this](bool value) {
    _run([value] { return PersonalizationApi::updateProfile(Json{{"learningEnabled", value}}); });
  });
  ocb->addWidget(learning_);
  on->addWidget(new _SettingsCard(onCardBody));

  for (const _ProfileField::Spec& spec : kFieldSpecs) {
    auto* field = new _ProfileField(spec, onBlock_);
    connect(field, &_ProfileField::touched, this, [this] {
      if (adopting_ || dirty_) return;
      dirty_ = true;
      render();
    });
    fields_.append(field);
    on->addWidget(field);
  }
  auto* saveRow = new QHBoxLayout;
  saveRow->setSpacing(12);
  save_ = aboutButton(QStringLiteral("Save"), "filled");
  connect(save_, &QPushButton::clicked, this, [this] { _save(); });
  saveRow->addWidget(save_);
  unsaved_ = aboutLabel(QStringLiteral("Unsaved changes"), AppTheme::faint(dark), 12.5, 400, false);
  saveRow->addWidget(unsaved_);
  saveRow->addStretch(1);
  on->addLayout(saveRow);
  previewHost_ = new QWidget;
  auto* ph = new QVBoxLayout(previewHost_);
  ph->setContentsMargins(0, 0, 0, 0);
  on->addWidget(previewHost_);
  on->addSpacing(8);
  on->addWidget(aboutLabel(QStringLiteral("Learned from conversations"), AppTheme::onBg(dark), 14, 700));
  auto* facts = new QWidget;
  factsColumn_ = new QVBoxLayout(facts);
  factsColumn_->setContentsMargins(0, 0, 0, 0);
  factsColumn_->setSpacing(4);
  on->addWidget(facts);
  scroll->addChild(onBlock_);
  scroll->finish();
}

QAbstractButton* _AboutYouSection::learningSwitch() const { return learning_->toggle(); }

bool _AboutYouSection::showsUnsaved() const { return unsaved_ && !unsaved_->isHidden(); }

void _AboutYouSection::render() {
  errorLabel_->setText(error_);
  errorLabel_->setVisible(!error_.isEmpty());
  spinner_->setVisible(!profile_ && busy_);
  retry_->setVisible(!profile_ && !busy_);
  const bool consented = profile_ && profile_->consentGiven;
  consentCard_->setVisible(profile_ && !consented);
  consentLearn_->setEnabled(!busy_);
  consentOnly_->setEnabled(!busy_);
  onBlock_->setVisible(consented);
  turnOff_->setEnabled(!busy_);
  learning_->toggle()->setChecked(profile_ && profile_->learningEnabled);
  learning_->toggle()->setEnabled(!busy_);
  save_->setText(busy_ ? QStringLiteral("Saving && condensing\u2026") : QStringLiteral("Save"));
  save_->setEnabled(!busy_ && (dirty_ || (profile_ && !profile_->summaryCondensed)));
  unsaved_->setVisible(dirty_);
  for (QToolButton* b : forget_) b->setEnabled(!busy_);
}

void _AboutYouSection::renderFacts() {
  const bool dark = AppTheme::isDark(this);
  const bool hadFocus = factsColumn_->parentWidget()->isAncestorOf(focusWidget());
  while (QLayoutItem* item = factsColumn_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  forget_.clear();
  QLayoutItem* previewItem = previewHost_->layout()->takeAt(0);
  if (previewItem) {
    if (QWidget* w = previewItem->widget()) w->deleteLater();
    delete previewItem;
  }
  if (!profile_) return;
  if (!profile_->compiledSummary.isEmpty())
    previewHost_->layout()->addWidget(
        new _CondensedPreview(profile_->compiledSummary, profile_->summaryCondensed, dark, previewHost_));
  for (const UserProfileFact& fact : profile_->facts) {
    auto* row = new QWidget;
    auto* r = new QHBoxLayout(row);
    r->setContentsMargins(0, 4, 0, 4);
    r->setSpacing(10);
    auto* bulb = new QLabel;
    bulb->setPixmap(glyphPixmap(GlyphIcon::Lightbulb, 18, AppTheme::muted(dark)));
    r->addWidget(bulb, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    text->addWidget(aboutLabel(fact.text, AppTheme::onBg(dark), 13, 400));
    if (!fact.sourceAgent.isEmpty())
      text->addWidget(aboutLabel(QStringLiteral("Saved by ") + fact.sourceAgent, AppTheme::faint(dark), 11.5, 400));
    r->addLayout(text, 1);
    auto* forget = new QToolButton(row);
    forget->setIcon(glyphIcon(GlyphIcon::Close, 16, AppTheme::muted(dark)));
    forget->setToolTip(QStringLiteral("Forget this"));
    forget->setAccessibleName(QStringLiteral("Forget this"));
    forget->setAccessibleDescription(fact.text);
    forget->setCursor(Qt::PointingHandCursor);
    connect(forget, &QPushButton::clicked, this, [this, fact] { _forget(fact); });
    r->addWidget(forget, 0, Qt::AlignTop);
    forget_.append(forget);
    factsColumn_->addWidget(row);
  }
  if (profile_->facts.isEmpty()) {
    factsColumn_->addWidget(aboutLabel(profile_->learningEnabled
                                           ? QStringLiteral("Nothing yet. Facts the assistant saves will appear here.")
                                           : QStringLiteral("Learning is off, so nothing is saved from conversations."),
                                       AppTheme::faint(dark), 12.5, 400));
  }
  // The fact forgotten took its button along: the keyboard goes on from the switch.
  if (hadFocus) learning_->toggle()->setFocus(Qt::OtherFocusReason);
}

void _AboutYouSection::_adopt(const UserProfile& profile, bool fromSave) {
  // Edits in progress are the user's: an answer to something else (the learning switch,
  // a forgotten fact) takes the rest of the profile and leaves the fields as typed.
  const bool keepEdits = dirty_ && !fromSave && profile.consentGiven;
  profile_ = profile;
  if (!keepEdits) {
    adopting_ = true;
    const QString texts[] = {profile.preferredName, profile.occupation, profile.interests, profile.responseStyle,
                             profile.about};
    for (int i = 0; i < fields_.size(); ++i) fields_[i]->setText(texts[i]);
    adopting_ = false;
    dirty_ = false;
  }
  renderFacts();
}

QCoro::Task<void> _AboutYouSection::_run(std::function<QCoro::Task<UserProfile>()> action, bool fromSave) {
  QPointer<_AboutYouSection> self(this);
  busy_ = true;
  error_.clear();
  render();
  try {
    const UserProfile answer = co_await action();
    if (!self) co_return;
    _adopt(answer, fromSave);
  } catch (const std::exception& e) {
    if (!self) co_return;
    error_ = errorTextOf(e);
  }
  busy_ = false;
  render();
  emit settled();
}

QCoro::Task<void> _AboutYouSection::_load() {
  std::function<QCoro::Task<UserProfile>()> load = [] { return PersonalizationApi::getProfile(); };
  co_await _run(std::move(load));
}

QCoro::Task<void> _AboutYouSection::_save() {
  const Json fields = {{"preferredName", json::toStd(fields_[0]->text())},
                       {"occupation", json::toStd(fields_[1]->text())},
                       {"interests", json::toStd(fields_[2]->text())},
                       {"responseStyle", json::toStd(fields_[3]->text())},
                       {"about", json::toStd(fields_[4]->text())}};
  std::function<QCoro::Task<UserProfile>()> save = [fields] { return PersonalizationApi::updateProfile(fields); };
  co_await _run(std::move(save), true);
}

QCoro::Task<void> _AboutYouSection::_forget(UserProfileFact fact) {
  QPointer<_AboutYouSection> self(this);
  try {
    co_await PersonalizationApi::deleteFact(fact.factId);
  } catch (const std::exception& e) {
    if (!self) co_return;
    error_ = errorTextOf(e);
    render();
    emit settled();
    co_return;
  }
  if (!self) co_return;
  co_await _load();
}

QCoro::Task<void> _AboutYouSection::_turnOff() {
  QPointer<_AboutYouSection> self(this);
  auto confirm = confirm_;
  QWidget* parent = window();
  const bool yes = co_await confirm(parent);
  if (!yes || !self) co_return;
  std::function<QCoro::Task<UserProfile>()> withdraw = [] { return PersonalizationApi::setConsent(false); };
  co_await _run(std::move(withdraw));
}

}  // namespace hv::settings_views
