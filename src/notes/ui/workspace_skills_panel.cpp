#include "notes/ui/workspace_skills_panel.h"

#include "core/log.h"
#include "notes/skills_cubit.h"
#include "notes/ui/focused_skill_editor.h"
#include "notes/ui/skill_controls.h"
#include "notes/ui/skill_detail_view.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/ws_ai_create_panel.h"
#include "shared/ui/ws_filter_chip.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace hv {

using skills::_FocusedSkillEditor;
using skills::_SkillCard;
using skills::_SkillDetailView;
using skills::SkillIcon;
using skills::skillIcon;

namespace {

enum SkillsBodyPage { kSkillsProgress, kSkillsError, kSkillsNoMatch, kSkillsFirst, kSkillsCards, kSkillsView };

QLabel* skillsBoardLabel(const QString& text, const QColor& color, int pixelSize, bool bold, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QFont f = label->font();
  f.setPixelSize(pixelSize);
  if (bold) f.setWeight(QFont::DemiBold);
  label->setFont(f);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  return label;
}

void clearSkillsLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    if (QLayout* inner = item->layout()) clearSkillsLayout(inner);
    delete item;
  }
}

}  // namespace

int skillColumnCount(int width) { return std::clamp(width / 240, 1, 6); }

QList<QList<int>> dealSkillColumns(int count, int columns) {
  QList<QList<int>> out(std::max(1, columns));
  for (int i = 0; i < count; ++i) out[i % out.size()] << i;
  return out;
}

_SkillsBoard::_SkillsBoard(Observable<int>* addTrigger, SkillsCubit* cubit, QWidget* parent)
    : QWidget(parent),
      addTrigger_(addTrigger),
      cubit_(cubit),
      isDark_(AppTheme::isDark(this)),
      pages_(new QStackedWidget(this)),
      main_(new QWidget(pages_)),
      createHost_(new QWidget(pages_)) {
  setObjectName(QStringLiteral("skillsBoard"));
  isDark_ = AppTheme::current().isDark;
  const QColor primary = AppTheme::primary(isDark_);
  const QColor muted = AppTheme::muted(isDark_);
  setAutoFillBackground(true);
  QPalette bg = palette();
  bg.setColor(QPalette::Window, AppTheme::palette(isDark_).bg);
  setPalette(bg);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(pages_);
  pages_->addWidget(main_);
  auto* createCol = new QVBoxLayout(createHost_);
  createCol->setContentsMargins(0, 0, 0, 0);
  pages_->addWidget(createHost_);

  auto* col = new QVBoxLayout(main_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  // The category strip.
  stripScroll_ = new QScrollArea(main_);
  stripScroll_->setObjectName(QStringLiteral("skillCategoryStrip"));
  stripScroll_->setFixedHeight(36);
  stripScroll_->setFrameShape(QFrame::NoFrame);
  stripScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stripScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stripScroll_->setWidgetResizable(true);
  // The chips take the focus, not the strip around them.
  stripScroll_->setFocusPolicy(Qt::NoFocus);
  stripScroll_->setAccessibleName(tr("Skill categories"));
  strip_ = new QWidget(stripScroll_);
  strip_->setAccessibleName(tr("Skill categories"));
  stripRow_ = new QHBoxLayout(strip_);
  stripRow_->setContentsMargins(12, 4, 12, 4);
  stripRow_->setSpacing(6);
  stripRow_->addStretch(1);
  stripScroll_->setWidget(strip_);
  stripScroll_->hide();
  col->addWidget(stripScroll_);

  body_ = new QStackedWidget(main_);
  col->addWidget(body_, 1);

  // Progress.
  progress_ = new QWidget(body_);
  auto* progressCol = new QVBoxLayout(progress_);
  progressCol->addWidget(new ProgressRing(progress_, 24), 0, Qt::AlignCenter);
  body_->addWidget(progress_);

  // Error with Retry.
  error_ = new QWidget(body_);
  error_->setObjectName(QStringLiteral("skillsError"));
  auto* errorCol = new QVBoxLayout(error_);
  errorCol->addStretch(1);
  auto* errorIcon = new QLabel(error_);
  errorIcon->setPixmap(skillIcon(SkillIcon::Error, 32, AppTheme::danger(isDark_)).pixmap(32, 32));
  errorIcon->setAlignment(Qt::AlignCenter);
  errorCol->addWidget(errorIcon);
  errorText_ = skillsBoardLabel(QString(), AppTheme::onBg(isDark_), 13, false, error_);
  errorText_->setObjectName(QStringLiteral("skillsErrorText"));
  errorCol->addWidget(errorText_);
  auto* retry = new QPushButton(tr("Retry"), error_);
  retry->setObjectName(QStringLiteral("skillsRetry"));
  retry->setFlat(true);
  connect(retry, &QPushButton::clicked, this, [this] {
    if (cubit_) QCoro::connect(cubit_->loadSkills(), this, [] {});
  });
  retry_ = retry;
  errorCol->addWidget(retry, 0, Qt::AlignCenter);
  errorCol->addStretch(1);
  body_->addWidget(error_);

  // No match for the category.
  noMatch_ = new QWidget(body_);
  auto* noMatchCol = new QVBoxLayout(noMatch_);
  noMatchCol->addStretch(1);
  auto* searchOff = new QLabel(noMatch_);
  searchOff->setPixmap(glyphPixmap(GlyphIcon::SearchOff, 32, AppTheme::faint(isDark_)));
  searchOff->setAlignment(Qt::AlignCenter);
  noMatchCol->addWidget(searchOff);
  noMatchCol->addWidget(
      skillsBoardLabel(tr("No skills match your search."), AppTheme::onBg(isDark_), 13, true, noMatch_));
  noMatchCol->addWidget(skillsBoardLabel(tr("Try a different search or category."), muted, 12, false, noMatch_));
  noMatchCol->addStretch(1);
  body_->addWidget(noMatch_);

  // The first skill.
  first_ = new QWidget(body_);
  first_->setObjectName(QStringLiteral("skillsFirst"));
  auto* firstOuter = new QVBoxLayout(first_);
  firstOuter->addStretch(1);
  auto* firstBox = new QWidget(first_);
  firstBox->setMaximumWidth(380);
  auto* firstCol = new QVBoxLayout(firstBox);
  firstCol->setSpacing(10);
  auto* firstIcon = new QLabel(firstBox);
  firstIcon->setFixedSize(48, 48);
  firstIcon->setAlignment(Qt::AlignCenter);
  firstIcon->setPixmap(skillIcon(SkillIcon::Sparkle, 24, primary).pixmap(24, 24));
  firstIcon->setStyleSheet(
      QStringLiteral("background:%1;border-radius:12px;").arg(withOpacity(primary, 0.12).name(QColor::HexArgb)));
  firstCol->addWidget(firstIcon, 0, Qt::AlignHCenter);
  firstCol->addWidget(skillsBoardLabel(tr("Create your first skill"), AppTheme::onBg(isDark_), 16, true, firstBox));
  firstCol->addWidget(
      skillsBoardLabel(tr("Skills are reusable playbooks your agents follow for a task. Describe one in "
                          "plain language or paste a SKILL.md — the AI writes the rest."),
                       muted, 13, false, firstBox));
  auto* createFirst =
      new QPushButton(skillIcon(SkillIcon::Plus, 14, AppTheme::bg(isDark_)), tr("Create Skill with AI"), firstBox);
  createFirst->setObjectName(QStringLiteral("skillsCreateFirst"));
  createFirst->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:8px;padding:"
                                            "8px 16px;}QPushButton:focus{border:1px solid %3;}")
                                 .arg(primary.name(), AppTheme::bg(isDark_).name(), AppTheme::onBg(isDark_).name()));
  connect(createFirst, &QPushButton::clicked, this, &_SkillsBoard::openCreate);
  firstCol->addWidget(createFirst, 0, Qt::AlignHCenter);
  firstOuter->addWidget(firstBox, 0, Qt::AlignHCenter);
  firstOuter->addStretch(1);
  body_->addWidget(first_);

  // The cards.
  scroll_ = new QScrollArea(body_);
  scroll_->setObjectName(QStringLiteral("skillCards"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setAccessibleName(tr("Skills"));
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  columnsHost_ = new QWidget(scroll_);
  auto* columnsRow = new QHBoxLayout(columnsHost_);
  columnsRow->setContentsMargins(12, 12, 12, 80);
  columnsRow->setSpacing(8);
  scroll_->setWidget(columnsHost_);
  scroll_->viewport()->installEventFilter(this);
  body_->addWidget(scroll_);

  // The viewer or the editor.
  viewHost_ = new QWidget(body_);
  auto* viewCol = new QVBoxLayout(viewHost_);
  viewCol->setContentsMargins(0, 0, 0, 0);
  body_->addWidget(viewHost_);

  if (cubit_) connect(cubit_, &CubitBase::changed, this, &_SkillsBoard::render);
  if (addTrigger_) connect(addTrigger_, &ObservableBase::changed, this, &_SkillsBoard::openCreate);
  render();
}

_SkillsBoard::~_SkillsBoard() = default;

QString _SkillsBoard::bodyKind() const {
  if (creating_) return QStringLiteral("create");
  if (edited_) return QStringLiteral("editor");
  if (viewed_) return QStringLiteral("viewer");
  switch (body_->currentIndex()) {
    case kSkillsError:
      return QStringLiteral("error");
    case kSkillsNoMatch:
      return QStringLiteral("noMatch");
    case kSkillsFirst:
      return QStringLiteral("first");
    case kSkillsCards:
      return QStringLiteral("cards");
    default:
      return QStringLiteral("progress");
  }
}

void _SkillsBoard::openCreate() {
  if (creating_) return;
  creating_ = true;
  // The form covers the board: the viewer and editor go (unsaved edits with them) and
  // open afresh from their records when it closes.
  if (viewer_) viewer_->deleteLater();
  if (editor_) editor_->deleteLater();
  viewer_ = nullptr;
  editor_ = nullptr;
  const QString hint = tr("e.g. A skill for debugging a tree of UI components: find which component renders too "
                          "often and why…") +
                       QStringLiteral("\n\n") + tr("Or paste a SKILL.md directly:");
  create_ = new WsAiCreatePanel({.hint = hint,
                                 .submitLabel = tr("Create Skill"),
                                 .subtitle = tr("Describe the skill or paste SKILL.md markdown."),
                                 .onSubmit = [cubit = cubit_](QString text) -> QCoro::Task<void> {
                                   if (!cubit) co_return;
                                   QCoro::Task<std::optional<QString>> upload = cubit->uploadSkill(text);
                                   const std::optional<QString> name = co_await std::move(upload);
                                   Q_UNUSED(name);
                                 },
                                 .onClose = [this] { closeCreate(); }},
                                createHost_);
  create_->setObjectName(QStringLiteral("skillCreatePanel"));
  createHost_->layout()->addWidget(create_);
  render();
}

void _SkillsBoard::closeCreate() {
  if (!creating_) return;
  creating_ = false;
  if (create_) {
    create_->hide();
    create_->deleteLater();
    create_ = nullptr;
  }
  // Back to what showed before: a viewer or editor opens afresh from its record.
  if (edited_) {
    const SkillRecord skill = *edited_;
    edited_.reset();
    editSkill(skill);
  } else if (viewed_) {
    const SkillRecord skill = *viewed_;
    viewed_.reset();
    openSkill(skill);
  }
  render();
}

void _SkillsBoard::openSkill(const SkillRecord& skill) {
  if (editor_) editor_->deleteLater();
  if (viewer_) viewer_->deleteLater();
  editor_ = nullptr;
  edited_.reset();
  viewed_ = skill;
  viewer_ = new _SkillDetailView(
      skill, isDark_, cubit_, [this] { closeViewer(); }, [this](const SkillRecord& s) { editSkill(s); }, viewHost_);
  viewHost_->layout()->addWidget(viewer_);
  render();
}

void _SkillsBoard::editSkill(const SkillRecord& skill) {
  if (viewer_) viewer_->deleteLater();
  if (editor_) editor_->deleteLater();
  viewer_ = nullptr;
  viewed_.reset();
  edited_ = skill;
  editor_ = new _FocusedSkillEditor(
      skill, isDark_, cubit_, [this] { closeEditor(); },
      [this] {
        if (edited_) QCoro::connect(deleteFromEditor(edited_->name), this, [] {});
      },
      [this](const SkillRecord& saved) {
        edited_ = saved;
        if (editor_) editor_->setSkill(saved);
      },
      viewHost_);
  viewHost_->layout()->addWidget(editor_);
  render();
  editor_->textField()->setFocus();
}

QCoro::Task<void> _SkillsBoard::deleteFromEditor(QString name) {
  QPointer<_SkillsBoard> self(this);
  if (cubit_) {
    QCoro::Task<bool> call = cubit_->deleteSkill(name);
    const bool deleted = co_await std::move(call);
    Q_UNUSED(deleted);
  }
  if (self && self->edited_ && self->edited_->name == name) self->closeEditor();
}

void _SkillsBoard::closeViewer() {
  if (viewer_) {
    viewer_->hide();
    viewer_->deleteLater();
  }
  viewer_ = nullptr;
  viewed_.reset();
  render();
  if (!cards_.isEmpty()) cards_.first()->setFocus();
}

void _SkillsBoard::closeEditor() {
  if (editor_) {
    editor_->hide();
    editor_->deleteLater();
  }
  editor_ = nullptr;
  edited_.reset();
  render();
  if (!cards_.isEmpty()) cards_.first()->setFocus();
}

void _SkillsBoard::showNotice(const QString& text) {
  lastNotice_ = text;
  hvLog("SkillsBoard") << text;
  if (auto* snacks = SnackBarHost::of(this)) snacks->showMessage(text);
}

void _SkillsBoard::render() {
  const SkillsState state = cubit_ ? cubit_->state() : SkillsState(SkillsInitial{});
  const auto* loaded = std::get_if<SkillsLoaded>(&state);
  if (loaded && loaded->notice && loaded->noticeSerial != shownNotice_) {
    shownNotice_ = loaded->noticeSerial;
    showNotice(*loaded->notice);
  }
  pages_->setCurrentWidget(creating_ ? createHost_ : main_);
  if (creating_) return;
  renderStrip();
  if (edited_ || viewed_) {
    body_->setCurrentIndex(kSkillsView);
    return;
  }
  if (const auto* err = std::get_if<SkillsError>(&state)) {
    errorText_->setText(err->message);
    body_->setCurrentIndex(kSkillsError);
  } else if (loaded && !loaded->filteredSkills.isEmpty()) {
    renderCards(loaded->filteredSkills, false);
    body_->setCurrentIndex(kSkillsCards);
  } else if (loaded && loaded->selectedCategory) {
    body_->setCurrentIndex(kSkillsNoMatch);
  } else if (loaded) {
    body_->setCurrentIndex(kSkillsFirst);
  } else {
    body_->setCurrentIndex(kSkillsProgress);
  }
}

void _SkillsBoard::renderStrip() {
  const SkillsState state = cubit_ ? cubit_->state() : SkillsState(SkillsInitial{});
  const auto* loaded = std::get_if<SkillsLoaded>(&state);
  const QStringList categories = loaded ? loaded->allCategories() : QStringList();
  stripScroll_->setVisible(!categories.isEmpty());
  if (categories.isEmpty()) return;
  const std::optional<QString> selected = loaded->selectedCategory;
  QStringList keys{QStringLiteral("\x01all")};
  keys << categories;
  if (keys != chipKeys_) {
    chipKeys_ = keys;
    for (WsFilterChipWidget* chip : std::as_const(chips_)) chip->deleteLater();
    chips_.clear();
    while (QLayoutItem* item = stripRow_->takeAt(0)) delete item;
    chips_ << skills::makeCategoryChip(QStringLiteral("all"), !selected, {}, strip_);
    for (const QString& c : categories) chips_ << skills::makeCategoryChip(c, selected == c, {}, strip_);
    for (WsFilterChipWidget* chip : std::as_const(chips_)) stripRow_->addWidget(chip);
    stripRow_->addStretch(1);
  }
  const auto tapAll = [this] {
    if (cubit_) cubit_->selectCategory(std::nullopt);
  };
  chips_.first()->setConfig({QStringLiteral("all"), !selected, tapAll});
  for (int i = 0; i < categories.size(); ++i) {
    const QString c = categories.at(i);
    const bool isSelected = selected == c;
    chips_.at(i + 1)->setConfig({skills::categoryChipLabel(c), isSelected, [this, c, isSelected] {
                                   if (!cubit_) return;
                                   cubit_->selectCategory(isSelected ? std::nullopt : std::optional<QString>(c));
                                 }});
  }
}

void _SkillsBoard::renderCards(const QList<SkillRecord>& list, bool force) {
  const int columns = skillColumnCount(scroll_->viewport()->width());
  if (!force && list == shownSkills_ && columns == shownColumns_) return;
  QWidget* focused = focusWidget();
  auto* focusedCard = dynamic_cast<_SkillCard*>(focused);
  const QString focusedName = (focusedCard && cards_.contains(focusedCard)) ? focusedCard->skill().name : QString();
  shownSkills_ = list;
  shownColumns_ = columns;
  auto* row = static_cast<QHBoxLayout*>(columnsHost_->layout());
  for (_SkillCard* card : std::as_const(cards_)) {
    card->hide();
    card->deleteLater();
  }
  cards_.clear();
  columnCards_.clear();
  clearSkillsLayout(row);
  const QList<QList<int>> dealt = dealSkillColumns(int(list.size()), columns);
  QList<_SkillCard*> byIndex(list.size(), nullptr);
  for (const QList<int>& indices : dealt) {
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    QList<_SkillCard*> inColumn;
    for (int i : indices) {
      const SkillRecord skill = list.at(i);
      auto* card = new _SkillCard(
          skill, isDark_, [this, skill] { openSkill(skill); },
          [this, name = skill.name] {
            if (cubit_) QCoro::connect(cubit_->deleteSkill(name), this, [](bool) {});
          },
          columnsHost_);
      column->addWidget(card);
      inColumn << card;
      byIndex[i] = card;
    }
    column->addStretch(1);
    row->addLayout(column, 1);
    columnCards_ << inColumn;
  }
  // Tab walks the cards in the list's order, whatever their column.
  for (_SkillCard* card : byIndex) cards_ << card;
  for (qsizetype i = 1; i < cards_.size(); ++i) QWidget::setTabOrder(cards_.at(i - 1), cards_.at(i));
  if (!focusedName.isEmpty()) {
    for (_SkillCard* card : std::as_const(cards_))
      if (card->skill().name == focusedName) card->setFocus();
  }
}

void _SkillsBoard::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

bool _SkillsBoard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize && !shownSkills_.isEmpty() &&
      skillColumnCount(scroll_->viewport()->width()) != shownColumns_) {
    QMetaObject::invokeMethod(
        this, [this] { renderCards(shownSkills_, false); }, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

WorkspaceSkillsPanel::WorkspaceSkillsPanel(Observable<int>* addTrigger, SkillsCubit* cubit, QWidget* parent)
    : QWidget(parent), board_(new _SkillsBoard(addTrigger, cubit, this)) {
  setObjectName(QStringLiteral("WorkspaceSkillsPanel"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(board_);
}

}  // namespace hv
