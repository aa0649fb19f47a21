#include "settings/ui/sandbox_test_page.h"

#include "core/error_text.h"
#include "services/legacy_mcp/legacy_mcp_transport.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/glyph_icons.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kMaxWidth = 700;
constexpr const char* kResultEmpty = "(results appear here)";

/// The result box: the text on a fill that sets it apart from the page.
class ResultBox : public QFrame {
 public:
  using QFrame::QFrame;

 protected:
  void paintEvent(QPaintEvent*) override {
    const bool dark = AppTheme::isDark(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(dark ? AppTheme::darkDivider() : AppTheme::lightDivider(), 1));
    p.setBrush(dark ? QColor(0, 0, 0, 66) : QColor(0xF5, 0xF5, 0xF5));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
};

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  return line;
}

int lineHeight(const QWidget* w, int lines) { return w->fontMetrics().lineSpacing() * lines + 14; }

}  // namespace

const std::vector<SandboxTool>& sandboxToolCatalogue() {
  static const std::vector<SandboxTool> tools{
      {QStringLiteral("execute_command"),
       {{QStringLiteral("command"), QStringLiteral("ls -la /halvenor-files"), true},
        {QStringLiteral("timeout"), QStringLiteral("120")},
        {QStringLiteral("working_dir"), QStringLiteral("/halvenor-files")}}},
      {QStringLiteral("install_package"),
       {{QStringLiteral("package_name"), QStringLiteral("cowsay"), true},
        {QStringLiteral("pip_packages"), QStringLiteral("requests")}}},
      {QStringLiteral("read_file"),
       {{QStringLiteral("path"), QStringLiteral("/halvenor-files/test.txt"), true},
        {QStringLiteral("max_lines"), QStringLiteral("100")}}},
      {QStringLiteral("write_file"),
       {{QStringLiteral("path"), QStringLiteral("/halvenor-files/test.txt"), true},
        {QStringLiteral("content"), QStringLiteral("Hello from sandbox!"), true},
        {QStringLiteral("mode"), QStringLiteral("overwrite")}}},
      {QStringLiteral("list_directory"), {{QStringLiteral("path"), QStringLiteral("/halvenor-files")}}},
      {QStringLiteral("system_info"), {}},
      {QStringLiteral("process_status"), {}},
  };
  return tools;
}

const std::vector<SandboxQuickTest>& sandboxQuickTests() {
  static const std::vector<SandboxQuickTest> tests{
      {QStringLiteral("system_info"), QStringLiteral("system_info"), Json::object()},
      {QStringLiteral("install cowsay"), QStringLiteral("install_package"), Json{{"package_name", "cowsay"}}},
      {QStringLiteral("cowsay hello"), QStringLiteral("execute_command"), Json{{"command", "cowsay hello"}}},
      {QStringLiteral("write test.txt"), QStringLiteral("write_file"),
       Json{{"path", "/halvenor-files/test.txt"}, {"content", "test123"}}},
      {QStringLiteral("read test.txt"), QStringLiteral("read_file"), Json{{"path", "/halvenor-files/test.txt"}}},
      {QStringLiteral("list /halvenor-files"), QStringLiteral("list_directory"), Json{{"path", "/halvenor-files"}}},
      {QStringLiteral("install cowsay again"), QStringLiteral("install_package"), Json{{"package_name", "cowsay"}}},
  };
  return tests;
}

SandboxTestPage::SandboxTestPage(SandboxTestPageOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), client_(options_.url, options_.clock, options_.boundMs) {
  setObjectName(QStringLiteral("SandboxTestPage"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QFrame(this);
  bar->setProperty("hvRole", QStringLiteral("appBar"));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 6, 16, 6);
  auto* back = new QToolButton(bar);
  back->setObjectName(QStringLiteral("SandboxTestBack"));
  back->setToolTip(QStringLiteral("Back"));
  back->setAccessibleName(QStringLiteral("Back"));
  back->setIconSize(QSize(20, 20));
  back->setIcon(glyphIcon(GlyphIcon::ArrowBack, 20, AppTheme::onBg(AppTheme::isDark(this))));
  connect(back, &QToolButton::clicked, this, &SandboxTestPage::closed);
  barRow->addWidget(back);
  auto* title = new QLabel(QStringLiteral("Sandbox Tool Tester"), bar);
  title->setProperty("hvRole", QStringLiteral("appBarTitle"));
  barRow->addWidget(title, 1);
  column->addWidget(bar);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setFocusPolicy(Qt::NoFocus);
  column->addWidget(scroll, 1);
  auto* outer = new QWidget(scroll);
  auto* centre = new QHBoxLayout(outer);
  centre->setContentsMargins(20, 20, 20, 20);
  auto* body = new QWidget(outer);
  body->setMaximumWidth(kMaxWidth);
  centre->addStretch(0);
  centre->addWidget(body, 1);
  centre->addStretch(0);
  scroll->setWidget(outer);
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);

  const auto caption = [this, body](const QString& text) {
    auto* label = new QLabel(text, body);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    captions_.append(label);
    return label;
  };

  auto* urlRow = new QHBoxLayout;
  urlRow->setSpacing(10);
  auto* urlColumn = new QVBoxLayout;
  urlColumn->setSpacing(4);
  auto* urlLabel = new QLabel(QStringLiteral("MCP Server URL"), body);
  urlColumn->addWidget(urlLabel);
  url_ = new QLineEdit(options_.url, body);
  url_->setPlaceholderText(QStringLiteral("http://localhost:9090/sse"));
  url_->setAccessibleName(QStringLiteral("MCP Server URL"));
  urlLabel->setBuddy(url_);
  urlColumn->addWidget(url_);
  urlRow->addLayout(urlColumn, 1);
  connect_ = new QPushButton(QStringLiteral("Connect"), body);
  connect(connect_, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto t = _connect(); });
  connect(url_, &QLineEdit::returnPressed, connect_, &QPushButton::click);
  urlRow->addWidget(connect_, 0, Qt::AlignBottom);
  col->addLayout(urlRow);

  status_ = new QLabel(body);
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  status_->setAccessibleName(QStringLiteral("Connection status"));
  col->addWidget(status_);

  col->addWidget(divider(body));
  auto* toolLabel = caption(QStringLiteral("Tool"));
  col->addWidget(toolLabel);
  tool_ = new QComboBox(body);
  tool_->setAccessibleName(QStringLiteral("Tool"));
  for (const SandboxTool& t : sandboxToolCatalogue()) tool_->addItem(t.name);
  toolLabel->setBuddy(tool_);
  connect(tool_, &QComboBox::activated, this, [this](int index) { _selectTool(tool_->itemText(index)); });
  col->addWidget(tool_);

  paramsCaption_ = caption(QStringLiteral("Parameters"));
  col->addWidget(paramsCaption_);
  params_ = new QWidget(body);
  paramsLayout_ = new QVBoxLayout(params_);
  paramsLayout_->setContentsMargins(0, 0, 0, 0);
  paramsLayout_->setSpacing(8);
  col->addWidget(params_);
  noParams_ = new QLabel(QStringLiteral("No parameters required."), body);
  col->addWidget(noParams_);

  execute_ = new QPushButton(QStringLiteral("Execute"), body);
  execute_->setObjectName(QStringLiteral("SandboxExecute"));
  execute_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  execute_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(execute_, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto t = _execute(); });
  col->addWidget(execute_);

  col->addWidget(divider(body));
  col->addWidget(caption(QStringLiteral("Quick Tests")));
  auto* quickBox = new QWidget(body);
  auto* flow = new FlowLayout(quickBox, 8, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  const auto& tests = sandboxQuickTests();
  for (int i = 0; i < int(tests.size()); ++i) {
    auto* button = new QPushButton(tests[i].label, quickBox);
    button->setProperty("hvRole", QStringLiteral("outlined"));
    QFont f = button->font();
    f.setPixelSize(12);
    button->setFont(f);
    connect(button, &QPushButton::clicked, this, [this, i] { [[maybe_unused]] auto t = _runQuickTest(i); });
    flow->addWidget(button);
    quick_.append(button);
  }
  col->addWidget(quickBox);

  col->addWidget(divider(body));
  auto* resultRow = new QHBoxLayout;
  resultRow->addWidget(caption(QStringLiteral("Result")));
  resultRow->addStretch(1);
  copy_ = new QToolButton(body);
  copy_->setToolTip(QStringLiteral("Copy"));
  copy_->setAccessibleName(QStringLiteral("Copy"));
  copy_->setAutoRaise(true);
  copy_->setText(QStringLiteral("Copy"));
  copy_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(copy_, &QToolButton::clicked, this, [this] { QApplication::clipboard()->setText(result_); });
  resultRow->addWidget(copy_);
  col->addLayout(resultRow);

  resultBox_ = new ResultBox(body);
  resultBox_->setMinimumHeight(120);
  auto* resultLayout = new QVBoxLayout(resultBox_);
  resultLayout->setContentsMargins(12, 12, 12, 12);
  resultLabel_ = new QLabel(resultBox_);
  resultLabel_->setTextFormat(Qt::PlainText);
  resultLabel_->setWordWrap(true);
  resultLabel_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  // Selectable with the mouse; from the keyboard, Copy takes the whole result.
  resultLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  resultLabel_->setAccessibleName(QStringLiteral("Result"));
  resultLayout->addWidget(resultLabel_);
  col->addWidget(resultBox_);
  col->addStretch(1);

  setStatus(QStringLiteral("Disconnected"), false);
  setResult(QString());
  _selectTool(QStringLiteral("execute_command"));
  restyle();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &SandboxTestPage::restyle);
}

QString SandboxTestPage::statusText() const { return status_->text(); }

QPlainTextEdit* SandboxTestPage::paramField(const QString& name) const {
  const auto it = editors_.find(name);
  return it == editors_.end() ? nullptr : it->second;
}

void SandboxTestPage::_selectTool(const QString& name) {
  chosen_ = name;
  const int index = tool_->findText(name);
  if (index >= 0) tool_->setCurrentIndex(index);
  // Each tool starts from its own examples.
  while (QLayoutItem* item = paramsLayout_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  editors_.clear();
  const SandboxTool* tool = nullptr;
  for (const SandboxTool& t : sandboxToolCatalogue())
    if (t.name == name) tool = &t;
  const bool hasParams = tool && !tool->params.empty();
  if (tool) {
    for (const SandboxToolParam& param : tool->params) {
      auto* row = new QWidget(params_);
      auto* rowColumn = new QVBoxLayout(row);
      rowColumn->setContentsMargins(0, 0, 0, 0);
      rowColumn->setSpacing(4);
      auto* label = new QLabel(param.name, row);
      rowColumn->addWidget(label);
      auto* line = new QHBoxLayout;
      auto* editor = new QPlainTextEdit(param.example, row);
      editor->setPlaceholderText(param.example);
      editor->setTabChangesFocus(true);
      editor->setAccessibleName(param.required ? param.name + QStringLiteral(" (required)") : param.name);
      editor->setFixedHeight(lineHeight(editor, param.name == QLatin1String("content") ? 6 : 2));
      if (param.name == QLatin1String("content")) {
        editor->setMinimumHeight(lineHeight(editor, 6));
        editor->setMaximumHeight(lineHeight(editor, 16));
        editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
      }
      label->setBuddy(editor);
      line->addWidget(editor, 1);
      if (param.required) {
        auto* star = new QLabel(QStringLiteral("*"), row);
        star->setAccessibleName(QStringLiteral("required"));
        line->addWidget(star, 0, Qt::AlignTop);
      }
      rowColumn->addLayout(line);
      paramsLayout_->addWidget(row);
      editors_[param.name] = editor;
    }
  }
  // The fields are made after the rest of the page; Tab still reaches them between the
  // tool and Execute.
  QWidget* previous = tool_;
  if (tool)
    for (const SandboxToolParam& param : tool->params) {
      QWidget* editor = editors_[param.name];
      setTabOrder(previous, editor);
      previous = editor;
    }
  setTabOrder(previous, execute_);
  paramsCaption_->setVisible(hasParams);
  params_->setVisible(hasParams);
  noParams_->setVisible(!hasParams);
}

QCoro::Task<void> SandboxTestPage::_connect() {
  QPointer<SandboxTestPage> self(this);
  setBusy(true);
  setStatus(QStringLiteral("Connecting..."), connected_);
  client_ = SandboxTestClient(url_->text().trimmed(), options_.clock, options_.boundMs);
  const SandboxTestClient client = client_;
  QString failure;
  try {
    co_await client.connect();
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  if (failure.isEmpty())
    setStatus(QStringLiteral("🟢 Connected"), true);
  else
    setStatus(QStringLiteral("🔴 Failed: ") + failure, false);
  setBusy(false);
  emit runEnded();
}

QCoro::Task<void> SandboxTestPage::_call(QString tool, Json arguments) {
  QPointer<SandboxTestPage> self(this);
  if (!connected_) {
    // Whatever the probe says, the run goes on: the call tells its own story.
    client_ = SandboxTestClient(url_->text().trimmed(), options_.clock, options_.boundMs);
    const SandboxTestClient probe = client_;
    setStatus(QStringLiteral("Connecting..."), false);
    QString failure;
    try {
      co_await probe.connect();
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
    if (!self) co_return;
    if (failure.isEmpty())
      setStatus(QStringLiteral("🟢 Connected"), true);
    else
      setStatus(QStringLiteral("🔴 Failed: ") + failure, false);
  }
  const SandboxTestClient client = client_;
  QString text;
  try {
    const Json result = co_await client.callTool(tool, std::move(arguments));
    text = QString::fromStdString(result.dump(2));
  } catch (const std::exception& e) {
    text = QStringLiteral("Error: ") + QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  setResult(text);
}

QCoro::Task<void> SandboxTestPage::_execute() {
  if (!chosen_ || busy_) co_return;
  QPointer<SandboxTestPage> self(this);
  setBusy(true);
  setResult(QStringLiteral("Running..."));
  Json arguments = Json::object();
  for (const SandboxTool& t : sandboxToolCatalogue()) {
    if (t.name != *chosen_) continue;
    for (const SandboxToolParam& param : t.params) {
      QPlainTextEdit* editor = paramField(param.name);
      const QString value = editor ? editor->toPlainText().trimmed() : QString();
      // Every value goes as text, numbers too: the tools read them as they need.
      if (!value.isEmpty()) arguments[param.name.toStdString()] = value.toStdString();
    }
  }
  const QString tool = *chosen_;
  co_await _call(tool, std::move(arguments));
  if (!self) co_return;
  setBusy(false);
  emit runEnded();
}

QCoro::Task<void> SandboxTestPage::_runQuickTest(int index) {
  const auto& tests = sandboxQuickTests();
  if (busy_ || index < 0 || index >= int(tests.size())) co_return;
  QPointer<SandboxTestPage> self(this);
  const SandboxQuickTest test = tests[size_t(index)];
  setBusy(true);
  setResult(QStringLiteral("Running quick test: ") + test.label + QStringLiteral("..."));
  _selectTool(test.tool);
  for (const auto& [key, value] : test.arguments.items())
    if (QPlainTextEdit* editor = paramField(QString::fromStdString(key)))
      editor->setPlainText(value.is_string() ? QString::fromStdString(value.get<std::string>())
                                             : QString::fromUtf8(json::dump(value)));
  // Only what the test names is sent, whatever else the form shows.
  co_await _call(test.tool, test.arguments);
  if (!self) co_return;
  setBusy(false);
  emit runEnded();
}

void SandboxTestPage::setBusy(bool busy) {
  busy_ = busy;
  connect_->setEnabled(!busy);
  execute_->setEnabled(!busy);
  execute_->setText(busy ? QStringLiteral("Running…") : QStringLiteral("Execute"));
  for (QPushButton* b : std::as_const(quick_)) b->setEnabled(!busy);
}

void SandboxTestPage::setStatus(const QString& text, bool connected) {
  connected_ = connected;
  status_->setText(text);
  restyle();
}

void SandboxTestPage::setResult(const QString& text) {
  result_ = text;
  resultLabel_->setText(text.isEmpty() ? QString::fromLatin1(kResultEmpty) : text);
  copy_->setVisible(!text.isEmpty());
}

void SandboxTestPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    emit closed();
    return;
  }
  QWidget::keyPressEvent(event);
}

void SandboxTestPage::restyle() {
  const bool dark = AppTheme::isDark(this);
  QPalette sp = status_->palette();
  sp.setColor(QPalette::WindowText, connected_ ? AppTheme::primary(dark) : AppTheme::danger(dark));
  status_->setPalette(sp);
  QFont small = status_->font();
  small.setPixelSize(12);
  status_->setFont(small);
  noParams_->setFont(small);
  QFont mono(AppTheme::monoFamily());
  mono.setPixelSize(12);
  resultLabel_->setFont(mono);
  QPalette rp = resultLabel_->palette();
  rp.setColor(QPalette::WindowText, AppTheme::onBg(dark));
  resultLabel_->setPalette(rp);
  copy_->setIcon(QIcon());
  update();
}

}  // namespace hv
