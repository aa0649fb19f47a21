#include "vision/ui/vision_edit_sheets.h"

#include "api/project_api.h"
#include "core/error_text.h"
#include "core/log.h"
#include "shared/ui/composer_icons.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/in_window_dialog.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "vision/vision_cubit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kSheetMaxWidth = 680;

QPlainTextEdit* sheetTextArea(const QString& text, const QString& hint, int lines, QWidget* parent) {
  auto* edit = new QPlainTextEdit(text, parent);
  edit->setPlaceholderText(hint);
  edit->setTabChangesFocus(true);  // Tab moves on, as in the one-line fields
  const int lineHeight = edit->fontMetrics().lineSpacing();
  edit->setFixedHeight(lineHeight * lines + 16);
  return edit;
}

QStringList sheetTrimmedTexts(const _EditableList* list) {
  QStringList out;
  for (int i = 0; i < list->rowCount(); ++i) {
    const QString text = list->field(i)->text().trimmed();
    if (!text.isEmpty()) out << text;
  }
  return out;
}

Json sheetStringArray(const QStringList& values) {
  Json out = Json::array();
  for (const QString& v : values) out.push_back(json::toStd(v));
  return out;
}

// The rows of a scope list, each row that came from a loaded item carrying that item's
// id and category: without them the service would take each edited item for a new one,
// and the categories set by the planner would be erased.
Json sheetScopeItems(const _EditableList* list, const QList<ScopeItem>& loaded) {
  Json out = Json::array();
  for (int i = 0; i < list->rowCount(); ++i) {
    const QString text = list->field(i)->text();
    if (text.isEmpty()) continue;
    ScopeItem item;
    const int from = list->tag(i);
    if (from >= 0 && from < loaded.size()) {
      item.id = loaded[from].id;
      item.category = loaded[from].category;
    }
    item.description = text.trimmed();
    out.push_back(item.toJson());
  }
  return out;
}

}  // namespace

// ---- _EditableList --------------------------------------------------------------------------

_EditableList::_EditableList(QString hint, QString addLabel, QColor color, bool isDark, QWidget* parent)
    : QWidget(parent), hint_(std::move(hint)), color_(std::move(color)), isDark_(isDark) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  rowsLayout_ = new QVBoxLayout;
  rowsLayout_->setSpacing(6);
  column->addLayout(rowsLayout_);
  add_ = new QPushButton(composerIcon(ComposerIcon::Add, 14, color_), addLabel, this);
  add_->setProperty("hvRole", QStringLiteral("text"));
  if (color_ != AppTheme::primary(isDark)) {
    QPalette pal = add_->palette();
    pal.setColor(QPalette::ButtonText, color_);
    add_->setPalette(pal);
  }
  connect(add_, &QPushButton::clicked, this, [this] {
    addRow();
    rows_.last().field->setFocus(Qt::OtherFocusReason);
  });
  column->addWidget(add_, 0, Qt::AlignLeft);
}

void _EditableList::addRow(const QString& text, int tag) {
  auto* widget = new QWidget(this);
  auto* line = new QHBoxLayout(widget);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(4);
  auto* field = new QLineEdit(text, widget);
  field->setPlaceholderText(hint_);
  field->setAccessibleName(hint_);
  auto* remove = new QPushButton(composerIcon(ComposerIcon::Remove, 16, AppTheme::muted(isDark_)), QString(), widget);
  remove->setFlat(true);
  remove->setToolTip(tr("Remove"));
  remove->setAccessibleName(tr("Remove"));
  remove->setCursor(Qt::PointingHandCursor);
  connect(remove, &QPushButton::clicked, this, [this, widget] {
    for (int i = 0; i < rows_.size(); ++i)
      if (rows_[i].widget == widget) {
        removeRow(i);
        return;
      }
  });
  line->addWidget(field, 1);
  line->addWidget(remove);
  rowsLayout_->addWidget(widget);
  rows_.append({widget, field, remove, tag});
  refreshRemoveButtons();
}

void _EditableList::removeRow(int index) {
  if (rows_.size() <= 1 || index < 0 || index >= rows_.size()) return;
  const Row row = rows_.takeAt(index);
  const bool hadFocus = row.widget->isAncestorOf(QApplication::focusWidget());
  row.widget->hide();
  row.widget->deleteLater();
  refreshRemoveButtons();
  if (hadFocus) rows_[std::min<int>(index, int(rows_.size()) - 1)].field->setFocus(Qt::OtherFocusReason);
}

QLineEdit* _EditableList::field(int index) const { return rows_.value(index).field; }
QPushButton* _EditableList::removeButton(int index) const { return rows_.value(index).remove; }
int _EditableList::tag(int index) const { return rows_.value(index).tag; }

void _EditableList::refreshRemoveButtons() {
  for (const Row& row : rows_) row.remove->setVisible(rows_.size() > 1);
}

// ---- _VisionSheetFrame ----------------------------------------------------------------------

_VisionSheetFrame::_VisionSheetFrame(QString projectId, const QString& icon, const QString& title, VisionCubit* vision,
                                     bool isDark, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      isDark_(isDark),
      projectId_(std::move(projectId)),
      vision_(vision) {
  setAttribute(Qt::WA_TranslucentBackground);
  setModal(true);
  setAccessibleName(title);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 16, 20, 16);
  outer->setSpacing(10);
  auto* header = new QHBoxLayout;
  auto* glyph = new QLabel(icon, this);
  auto* heading = new QLabel(title, this);
  heading->setProperty("hvText", QStringLiteral("titleMedium"));
  close_ = new QPushButton(composerIcon(ComposerIcon::Close, 16, AppTheme::muted(isDark)), QString(), this);
  close_->setFlat(true);
  close_->setToolTip(tr("Close"));
  close_->setAccessibleName(tr("Close"));
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  header->addWidget(glyph);
  header->addWidget(heading, 1);
  header->addWidget(close_);
  outer->addLayout(header);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* inner = new QWidget(scroll);
  inner->setAutoFillBackground(false);
  fields_ = new QVBoxLayout(inner);
  fields_->setContentsMargins(0, 0, 4, 0);
  fields_->setSpacing(8);
  scroll->setWidget(inner);
  scroll->viewport()->setAutoFillBackground(false);
  // The sheet paints its own card; the scroller shows it through.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  outer->addWidget(scroll, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setProperty("hvRole", QStringLiteral("text"));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  save_ = new QPushButton(tr("Save"), this);
  save_->setProperty("hvRole", QStringLiteral("filled"));
  save_->setAutoDefault(false);
  cancel_->setAutoDefault(false);
  close_->setAutoDefault(false);
  connect(save_, &QPushButton::clicked, this, [this] { (void)save(); });
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  outer->addLayout(buttons);
}

QLabel* _VisionSheetFrame::caption(const QString& text, const QColor& color) {
  auto* label = new QLabel(text, this);
  label->setFont(AppTheme::ui(color, 12.5, {.fontWeight = 600}).font(label->font()));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  return label;
}

void _VisionSheetFrame::showMessage(const QString& text) {
  QWidget* anchor = parentWidget() ? parentWidget() : this;
  if (SnackBarHost* host = SnackBarHost::of(anchor)) host->showMessage(text);
  emit messageShown(text);
}

QCoro::Task<void> _VisionSheetFrame::save() {
  if (saving_) co_return;
  const std::optional<Json> record = body();
  if (!record) co_return;
  QPointer<_VisionSheetFrame> self(this);
  QPointer<VisionCubit> vision = vision_;
  saving_ = true;
  save_->setEnabled(false);
  save_->setText(tr("Saving…"));
  std::optional<QString> failure;
  try {
    co_await put(projectId_, *record);
  } catch (...) {
    failure = errorText(std::current_exception());
    hvLog("VisionSheet") << "save failed: " << *failure;
  }
  // A sheet closed meanwhile lets the save finish without touching the screen.
  if (!self || !self->isVisible()) co_return;
  saving_ = false;
  save_->setEnabled(true);
  save_->setText(tr("Save"));
  if (failure) {
    showMessage(tr("Save failed: %1").arg(*failure));
    co_return;
  }
  if (vision) vision->load();
  accept();
}

void _VisionSheetFrame::setVisible(bool visible) {
  if (visible) showInsideWindow(this, InWindowPlacement::Bottom);
  QDialog::setVisible(visible);
}

void _VisionSheetFrame::placeOver(QWidget* window) {
  const QRect area = window ? window->window()->geometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                : QRect(0, 0, 800, 600));
  const int w = std::min(area.width(), kSheetMaxWidth);
  setFixedWidth(w);
  setMaximumHeight(area.height());
  adjustSize();
  const int h = std::min(sizeHint().height(), area.height());
  setGeometry(area.x() + (area.width() - w) / 2, area.bottom() + 1 - h, w, h);
}

void _VisionSheetFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  const QRectF r = rect();
  // Rounded at the top only: the sheet rises from the window's bottom edge.
  path.addRoundedRect(r.adjusted(0, 0, 0, 16), 16, 16);
  p.setClipRect(r);
  p.fillPath(path, AppTheme::cardBg(isDark_));
  p.setPen(QPen(AppTheme::border(isDark_), 0.5));
  p.drawPath(path);
}

// ---- _VisionEditSheet -----------------------------------------------------------------------

_VisionEditSheet::_VisionEditSheet(QString projectId, std::optional<ProjectVision> vision, VisionCubit* cubit,
                                   bool isDark, QWidget* parent)
    : _VisionSheetFrame(std::move(projectId), QStringLiteral("🎯"), tr("Edit Vision"), cubit, isDark, parent),
      current_(std::move(vision)) {
  const ProjectVision v = current_.value_or(ProjectVision{});
  fields()->addWidget(caption(tr("Vision statement *"), AppTheme::onBg(isDark)));
  vision_ = sheetTextArea(v.visionStatement.value_or(QString()), tr("The north-star one-liner…"), 3, this);
  vision_->setAccessibleName(tr("Vision statement"));
  fields()->addWidget(vision_);
  fields()->addWidget(caption(tr("Problem statement"), AppTheme::onBg(isDark)));
  problem_ =
      sheetTextArea(v.problemStatement.value_or(QString()), tr("The core problem this project solves…"), 2, this);
  problem_->setAccessibleName(tr("Problem statement"));
  fields()->addWidget(problem_);
  const auto list = [&](const QString& title, const QString& hint, const QStringList& values) {
    fields()->addWidget(caption(title, AppTheme::onBg(isDark)));
    // "Add item" for lists whose hint is an example.
    const QString add = hint.startsWith(QStringLiteral("e.g.")) ? tr("Add item") : tr("Add");
    auto* l = new _EditableList(hint, add, AppTheme::primary(isDark), isDark, this);
    for (const QString& value : values) l->addRow(value);
    if (values.isEmpty()) l->addRow();
    fields()->addWidget(l);
    return l;
  };
  users_ = list(tr("Target users"), tr("e.g. Small business owners"), v.targetUsers);
  metrics_ = list(tr("Success metrics"), tr("e.g. 10k active users in 90 days"), v.successMetrics);
  fields()->addStretch(1);
  vision_->setFocus();
}

std::optional<Json> _VisionEditSheet::body() {
  // The statement may go out empty; the planner fills it in later.
  const ProjectVision v = current_.value_or(ProjectVision{});
  return Json{{"visionStatement", json::toStd(vision_->toPlainText().trimmed())},
              {"problemStatement", json::toStd(problem_->toPlainText().trimmed())},
              {"targetUsers", sheetStringArray(sheetTrimmedTexts(users_))},
              {"successMetrics", sheetStringArray(sheetTrimmedTexts(metrics_))},
              {"constraints", sheetStringArray(v.constraints)},
              {"assumptions", sheetStringArray(v.assumptions)}};
}

QCoro::Task<void> _VisionEditSheet::put(QString projectId, Json body) {
  (void)co_await ProjectApi::upsertVision(std::move(projectId), std::move(body));
}

// ---- _ScopeEditSheet ------------------------------------------------------------------------

_ScopeEditSheet::_ScopeEditSheet(QString projectId, std::optional<ProjectScope> scope, VisionCubit* cubit, bool isDark,
                                 QWidget* parent)
    : _VisionSheetFrame(std::move(projectId), QStringLiteral("🗺️"), tr("Edit Scope"), cubit, isDark, parent),
      current_(std::move(scope)) {
  const ProjectScope s = current_.value_or(ProjectScope{});
  const auto list = [&](const QString& title, const QString& hint, const QColor& color, const QList<ScopeItem>& items) {
    fields()->addWidget(caption(title, color));
    auto* l = new _EditableList(hint, hint, color, isDark, this);
    for (int i = 0; i < items.size(); ++i) l->addRow(items[i].description.value_or(QString()), i);
    if (items.isEmpty()) l->addRow();
    fields()->addWidget(l);
    return l;
  };
  in_ = list(tr("In Scope"), tr("Add in-scope item"), AppTheme::success(isDark), s.inScope);
  out_ = list(tr("Out of Scope"), tr("Add out-of-scope item"), AppTheme::danger(isDark), s.outOfScope);
  fields()->addStretch(1);
  in_->field(0)->setFocus();
}

std::optional<Json> _ScopeEditSheet::body() {
  const ProjectScope s = current_.value_or(ProjectScope{});
  return Json{{"inScope", sheetScopeItems(in_, s.inScope)},
              {"outOfScope", sheetScopeItems(out_, s.outOfScope)},
              {"boundaries", sheetStringArray(s.boundaries)},
              {"openQuestions", sheetStringArray(s.openQuestions)}};
}

QCoro::Task<void> _ScopeEditSheet::put(QString projectId, Json body) {
  (void)co_await ProjectApi::upsertScope(std::move(projectId), std::move(body));
}

// ---- _TechStackEditSheet --------------------------------------------------------------------

_TechStackEditSheet::_TechStackEditSheet(QString projectId, const std::optional<ProjectTechStack>& stack,
                                         VisionCubit* cubit, bool isDark, QWidget* parent)
    : _VisionSheetFrame(std::move(projectId), QStringLiteral("▦"), tr("Edit Tech Stack"), cubit, isDark, parent) {
  auto* help = new QLabel(tr("Define the technology choices for your project. E.g. Language → Java, Framework → "
                             "Spring Boot, DB → PostgreSQL."),
                          this);
  help->setWordWrap(true);
  help->setProperty("hvTone", QStringLiteral("muted"));
  fields()->addWidget(help);
  rowsLayout_ = new QVBoxLayout;
  rowsLayout_->setSpacing(6);
  fields()->addLayout(rowsLayout_);
  if (stack)
    for (const auto& [category, choice] : stack->stack) addRow(category, choice);
  if (rows_.isEmpty()) addRow();
  auto* add = new QPushButton(composerIcon(ComposerIcon::Add, 14, AppTheme::primary(isDark)), tr("Add row"), this);
  add->setProperty("hvRole", QStringLiteral("text"));
  add->setAutoDefault(false);
  connect(add, &QPushButton::clicked, this, [this] {
    addRow();
    rows_.last().category->setFocus(Qt::OtherFocusReason);
  });
  fields()->addWidget(add, 0, Qt::AlignLeft);
  fields()->addWidget(caption(tr("Summary (optional)"), AppTheme::onBg(isDark)));
  summary_ = sheetTextArea(stack ? stack->summary.value_or(QString()) : QString(), tr("One-line tech stack summary…"),
                           2, this);
  summary_->setAccessibleName(tr("Summary"));
  fields()->addWidget(summary_);
  fields()->addStretch(1);
  rows_.first().category->setFocus();
}

void _TechStackEditSheet::addRow(const QString& category, const QString& choice) {
  auto* widget = new QWidget(this);
  auto* line = new QHBoxLayout(widget);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(6);
  Row row;
  row.widget = widget;
  row.category = new QLineEdit(category, widget);
  row.category->setPlaceholderText(tr("e.g. Language"));
  row.category->setAccessibleName(tr("Category"));
  row.category->setToolTip(tr("Category"));
  row.choice = new QLineEdit(choice, widget);
  row.choice->setPlaceholderText(tr("e.g. Java"));
  row.choice->setAccessibleName(tr("Choice"));
  row.choice->setToolTip(tr("Choice"));
  row.remove = new QPushButton(composerIcon(ComposerIcon::Remove, 16, AppTheme::muted(isDark_)), QString(), widget);
  row.remove->setFlat(true);
  row.remove->setAutoDefault(false);
  row.remove->setToolTip(tr("Remove"));
  row.remove->setAccessibleName(tr("Remove"));
  connect(row.remove, &QPushButton::clicked, this, [this, widget] {
    for (int i = 0; i < rows_.size(); ++i)
      if (rows_[i].widget == widget) {
        removeRow(i);
        return;
      }
  });
  line->addWidget(row.category, 1);
  line->addWidget(row.choice, 1);
  line->addWidget(row.remove);
  rowsLayout_->addWidget(widget);
  rows_.append(row);
  refreshRemoveButtons();
}

void _TechStackEditSheet::removeRow(int index) {
  if (rows_.size() <= 1 || index < 0 || index >= rows_.size()) return;
  const Row row = rows_.takeAt(index);
  const bool hadFocus = row.widget->isAncestorOf(QApplication::focusWidget());
  row.widget->hide();
  row.widget->deleteLater();
  refreshRemoveButtons();
  if (hadFocus) rows_[std::min<int>(index, int(rows_.size()) - 1)].category->setFocus(Qt::OtherFocusReason);
}

void _TechStackEditSheet::refreshRemoveButtons() {
  for (const Row& row : rows_) row.remove->setVisible(rows_.size() > 1);
}

std::optional<Json> _TechStackEditSheet::body() {
  // A category named twice keeps its first place and its last choice.
  QStringList order;
  QHash<QString, QString> choices;
  for (const Row& row : rows_) {
    const QString category = row.category->text().trimmed();
    const QString choice = row.choice->text().trimmed();
    if (category.isEmpty() || choice.isEmpty()) continue;
    if (!choices.contains(category)) order << category;
    choices[category] = choice;
  }
  if (order.isEmpty()) {
    showMessage(tr("Add at least one tech stack entry"));
    return std::nullopt;
  }
  Json stack = Json::object();
  for (const QString& category : order) stack[json::toStd(category)] = json::toStd(choices.value(category));
  Json out{{"techStack", stack}};
  // A cleared summary is left out rather than sent empty.
  if (!summary_->toPlainText().isEmpty()) out["summary"] = json::toStd(summary_->toPlainText().trimmed());
  return out;
}

QCoro::Task<void> _TechStackEditSheet::put(QString projectId, Json body) {
  (void)co_await ProjectApi::upsertTechStack(std::move(projectId), std::move(body));
}

// ---- opening ----------------------------------------------------------------------------------

namespace {
template <typename Sheet>
Sheet* openVisionSheet(QWidget* context, Sheet* sheet) {
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->placeOver(context ? context->window() : nullptr);
  sheet->open();
  return sheet;
}
}  // namespace

_VisionEditSheet* openVisionEditSheet(QWidget* context, const QString& projectId,
                                      const std::optional<ProjectVision>& vision, VisionCubit* cubit) {
  QWidget* window = context ? context->window() : nullptr;
  return openVisionSheet(context, new _VisionEditSheet(projectId, vision, cubit, AppTheme::isDark(context), window));
}

_ScopeEditSheet* openScopeEditSheet(QWidget* context, const QString& projectId,
                                    const std::optional<ProjectScope>& scope, VisionCubit* cubit) {
  QWidget* window = context ? context->window() : nullptr;
  return openVisionSheet(context, new _ScopeEditSheet(projectId, scope, cubit, AppTheme::isDark(context), window));
}

_TechStackEditSheet* openTechStackEditSheet(QWidget* context, const QString& projectId,
                                            const std::optional<ProjectTechStack>& stack, VisionCubit* cubit) {
  QWidget* window = context ? context->window() : nullptr;
  return openVisionSheet(context, new _TechStackEditSheet(projectId, stack, cubit, AppTheme::isDark(context), window));
}

}  // namespace hv
