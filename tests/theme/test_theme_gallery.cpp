// Renders one sample of every styled component for each super theme in light and dark,
// saves them as PNG (build/theme-gallery/<theme>-<mode>.png) for people to look at, and
// checks at a few pixels that the theme reached the widgets.
#include "app/shell_window.h"
#include "shared/ui/card_dialog.h"
#include "shared/ui/chip.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/switch_button.h"
#include "shared/ui/text_field.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;

namespace {

QLabel* text(const QString& s, const char* role, QWidget* parent, const char* tone = nullptr) {
  auto* l = new QLabel(s, parent);
  l->setProperty("hvText", QString::fromLatin1(role));
  if (tone) l->setProperty("hvTone", QString::fromLatin1(tone));
  return l;
}

QPushButton* button(const QString& s, const char* role, QWidget* parent) {
  auto* b = new QPushButton(s, parent);
  if (role) b->setProperty("hvRole", QString::fromLatin1(role));
  return b;
}

QFrame* card(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setProperty("hvRole", QStringLiteral("card"));
  return f;
}

// A column on `w` that adds no margin of its own.
QVBoxLayout* column(QWidget* w, int spacing) {
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(spacing);
  return v;
}

QWidget* section(const QString& title, QWidget* body, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* v = column(box, 10);
  v->addWidget(text(title.toUpper(), "labelSmall", box));
  body->setParent(box);
  v->addWidget(body);
  v->addStretch(1);
  return box;
}

QWidget* row(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(10);
  return w;
}

struct Gallery {
  QWidget* root = nullptr;
  QPushButton* filled = nullptr;
  QFrame* sampleCard = nullptr;
  QLineEdit* focused = nullptr;
};

Gallery buildGallery() {
  Gallery g;
  auto* root = new QWidget;
  g.root = root;
  root->setAutoFillBackground(true);
  auto* grid = new QGridLayout(root);
  grid->setContentsMargins(36, 32, 36, 36);
  grid->setHorizontalSpacing(36);
  grid->setVerticalSpacing(30);

  // Header and type scale.
  auto* header = new QWidget(root);
  auto* hv = column(header, 6);
  hv->addWidget(text(QStringLiteral("Halvenor %1").arg(AppTheme::active().label), "displaySmall", header));
  hv->addWidget(
      text(QStringLiteral("One workspace for your agents, projects and notes."), "bodyLarge", header, "muted"));
  grid->addWidget(header, 0, 0, 1, 3);

  auto* type = new QWidget;
  auto* tv = column(type, 4);
  tv->addWidget(text(QStringLiteral("Headline in the reading serif"), "headlineMedium", type));
  tv->addWidget(text(QStringLiteral("Title large for panels"), "titleLarge", type));
  tv->addWidget(text(QStringLiteral("Body medium, the text most of the window is set in."), "bodyMedium", type));
  tv->addWidget(text(QStringLiteral("Label medium · secondary"), "labelMedium", type));
  auto* code = new QLabel(QStringLiteral("hv::AppTheme::apply(AppTheme::dark());"), type);
  code->setProperty("hvRole", QStringLiteral("code"));
  tv->addWidget(code);
  auto* tones = row(type);
  for (const char* tone : {"success", "warning", "danger", "info", "violet"}) {
    tones->layout()->addWidget(text(QString::fromLatin1(tone), "labelLarge", tones, tone));
  }
  static_cast<QHBoxLayout*>(tones->layout())->addStretch(1);
  tv->addWidget(tones);
  grid->addWidget(section(QStringLiteral("Type"), type, root), 1, 0);

  // Buttons.
  auto* buttons = new QWidget;
  auto* bv = column(buttons, 10);
  auto* b1 = row(buttons);
  g.filled = button(QStringLiteral("Create project"), "filled", b1);
  b1->layout()->addWidget(g.filled);
  b1->layout()->addWidget(button(QStringLiteral("Import"), nullptr, b1));
  b1->layout()->addWidget(button(QStringLiteral("Learn more"), "text", b1));
  static_cast<QHBoxLayout*>(b1->layout())->addStretch(1);
  bv->addWidget(b1);
  auto* b2 = row(buttons);
  auto* disabled = button(QStringLiteral("Disabled"), "filled", b2);
  disabled->setEnabled(false);
  b2->layout()->addWidget(disabled);
  for (const QString& glyph : {QStringLiteral("\u2699"), QStringLiteral("\u2605"), QStringLiteral("\u22EF")}) {
    auto* t = new QToolButton(b2);
    t->setText(glyph);
    t->setFixedSize(36, 36);
    b2->layout()->addWidget(t);
  }
  auto* badge = new QLabel(QStringLiteral("3"), b2);
  badge->setProperty("hvRole", QStringLiteral("badge"));
  b2->layout()->addWidget(badge);
  b2->layout()->setAlignment(badge, Qt::AlignVCenter);
  static_cast<QHBoxLayout*>(b2->layout())->addStretch(1);
  bv->addWidget(b2);
  grid->addWidget(section(QStringLiteral("Buttons"), buttons, root), 1, 1);

  // Chips, switches and selection controls.
  auto* toggles = new QWidget;
  auto* ov = column(toggles, 12);
  auto* chips = row(toggles);
  const QStringList chipNames{QStringLiteral("All"), QStringLiteral("Plans"), QStringLiteral("Notes"),
                              QStringLiteral("Archived")};
  for (int i = 0; i < chipNames.size(); ++i) {
    auto* c = new Chip(chipNames[i], chips);
    c->setChecked(i == 1);
    c->setEnabled(i != 3);
    chips->layout()->addWidget(c);
  }
  static_cast<QHBoxLayout*>(chips->layout())->addStretch(1);
  ov->addWidget(chips);
  auto* switches = row(toggles);
  auto* on = new SwitchButton(switches);
  on->setChecked(true);
  switches->layout()->addWidget(on);
  switches->layout()->addWidget(text(QStringLiteral("Sync"), "bodyMedium", switches));
  switches->layout()->addWidget(new SwitchButton(switches));
  switches->layout()->addWidget(text(QStringLiteral("Voice"), "bodyMedium", switches));
  auto* check = new QCheckBox(QStringLiteral("Index"), switches);
  check->setChecked(true);
  switches->layout()->addWidget(check);
  switches->layout()->addWidget(new QCheckBox(QStringLiteral("Share"), switches));
  auto* radio = new QRadioButton(QStringLiteral("Local"), switches);
  radio->setChecked(true);
  switches->layout()->addWidget(radio);
  static_cast<QHBoxLayout*>(switches->layout())->addStretch(1);
  ov->addWidget(switches);
  auto* statuses = row(toggles);
  for (const auto& [label, tone] : {std::pair{"Done", "success"}, std::pair{"Blocked", "danger"},
                                    std::pair{"Review", "warning"}, std::pair{"Running", "info"}}) {
    auto* chip = new QLabel(QString::fromLatin1(label), statuses);
    chip->setProperty("hvRole", QStringLiteral("statusChip"));
    chip->setProperty("hvTone", QString::fromLatin1(tone));
    statuses->layout()->addWidget(chip);
  }
  static_cast<QHBoxLayout*>(statuses->layout())->addStretch(1);
  ov->addWidget(statuses);
  grid->addWidget(section(QStringLiteral("Chips and switches"), toggles, root), 1, 2);

  // Fields.
  auto* fields = new QWidget;
  auto* fv = column(fields, 6);
  auto* name = new TextField(QStringLiteral("Project name"), fields);
  name->setText(QStringLiteral("Lighthouse"));
  name->setHelpText(QStringLiteral("Shown in the switcher and the title bar."));
  g.focused = name->input();
  fv->addWidget(name);
  fv->addSpacing(6);
  auto* hint = new TextField(QString(), fields);
  hint->setPlaceholderText(QStringLiteral("Search notes"));
  fv->addWidget(hint);
  fv->addSpacing(6);
  auto* bad = new TextField(QStringLiteral("Address"), fields);
  bad->setText(QStringLiteral("http//example"));
  bad->setErrorText(QStringLiteral("Enter a full address, such as https://example.com."));
  fv->addWidget(bad);
  fv->addSpacing(6);
  auto* combo = new QComboBox(fields);
  combo->addItems({QStringLiteral("Claude-like model"), QStringLiteral("Fast model")});
  fv->addWidget(combo);
  grid->addWidget(section(QStringLiteral("Fields"), fields, root), 2, 0, 2, 1);

  // Cards and list tiles.
  auto* cards = new QWidget;
  auto* cv = column(cards, 12);
  g.sampleCard = card(cards);
  auto* cl = new QVBoxLayout(g.sampleCard);
  cl->setContentsMargins(16, 14, 16, 14);
  cl->setSpacing(4);
  cl->addWidget(text(QStringLiteral("Milestone 2 · Launch"), "titleMedium", g.sampleCard));
  cl->addWidget(text(QStringLiteral("Four tasks left, two decisions waiting on review."), "bodySmall", g.sampleCard));
  auto* progress = new QProgressBar(g.sampleCard);
  progress->setValue(62);
  cl->addSpacing(6);
  cl->addWidget(progress);
  cv->addWidget(g.sampleCard);
  auto* list = new QListWidget(cards);
  for (const QString& s : {QStringLiteral("Planner"), QStringLiteral("Researcher"), QStringLiteral("Reviewer")}) {
    auto* item = new QListWidgetItem(s, list);
    QPixmap dot(12, 12);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::agentColor(s));
    p.drawEllipse(1, 1, 10, 10);
    item->setIcon(QIcon(dot));
  }
  list->setCurrentRow(1);
  list->setFixedHeight(132);
  cv->addWidget(list);
  grid->addWidget(section(QStringLiteral("Cards and lists"), cards, root), 2, 1);

  // Tabs and progress.
  auto* tabs = new QWidget;
  auto* tbv = column(tabs, 14);
  auto* bar = new QTabBar(tabs);
  for (const QString& s :
       {QStringLiteral("Timeline"), QStringLiteral("Plans"), QStringLiteral("Notes"), QStringLiteral("Tasks")}) {
    bar->addTab(s);
  }
  bar->setCurrentIndex(1);
  bar->setDrawBase(false);
  bar->setExpanding(false);
  tbv->addWidget(bar);
  auto* rings = row(tabs);
  auto* ring = new ProgressRing(rings, 28);
  ring->setValue(0.7);
  rings->layout()->addWidget(ring);
  rings->layout()->addWidget(text(QStringLiteral("Indexing 70 %"), "labelLarge", rings));
  static_cast<QHBoxLayout*>(rings->layout())->addStretch(1);
  tbv->addWidget(rings);
  grid->addWidget(section(QStringLiteral("Tabs and progress"), tabs, root), 2, 2);

  // Menu (shown in place) and dialog.
  auto* menuHolder = new QWidget;
  auto* mh = new QHBoxLayout(menuHolder);
  mh->setContentsMargins(0, 0, 0, 0);
  auto* menu = new QMenu(menuHolder);
  menu->setWindowFlags(Qt::Widget);
  menu->addAction(QStringLiteral("Rename"));
  QAction* active = menu->addAction(QStringLiteral("Duplicate"));
  menu->addAction(QStringLiteral("Move to project"));
  menu->addSeparator();
  menu->addAction(QStringLiteral("Archived"))->setEnabled(false);
  menu->addAction(QStringLiteral("Delete"));
  menu->setActiveAction(active);
  mh->addWidget(menu);
  mh->addStretch(1);
  grid->addWidget(section(QStringLiteral("Menus"), menuHolder, root), 3, 1);

  auto* dialogHolder = new QWidget;
  auto* dh = new QVBoxLayout(dialogHolder);
  dh->setContentsMargins(0, 0, 0, 0);
  auto* dialog = new CardDialog(dialogHolder);
  dialog->setWindowFlags(Qt::Widget);  // shown in place rather than as its own window
  dialog->setTitle(QStringLiteral("Archive this project?"));
  dialog->setText(QStringLiteral("Its chats and notes stay searchable. You can restore it later."));
  dialog->addAction(QStringLiteral("Cancel"), CardDialog::ActionKind::Text);
  dialog->addAction(QStringLiteral("Archive"), CardDialog::ActionKind::Primary);
  dh->addWidget(dialog);
  grid->addWidget(section(QStringLiteral("Dialogs"), dialogHolder, root), 3, 2);

  // Snack bar over a panel.
  auto* snackPanel = new QFrame;
  snackPanel->setProperty("hvRole", QStringLiteral("panel"));
  snackPanel->setMinimumHeight(96);
  auto* host = new SnackBarHost(snackPanel);
  host->showAction(
      QStringLiteral("Project archived. Its chats stay searchable."), QStringLiteral("Undo"), [] {}, 60000);
  grid->addWidget(section(QStringLiteral("Snack bars"), snackPanel, root), 4, 0, 1, 3);

  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
  return g;
}

}  // namespace

class ThemeGalleryTest : public QObject {
  Q_OBJECT
 private slots:
  void rendersEveryComponent_data() {
    QTest::addColumn<QString>("variant");
    QTest::addColumn<bool>("dark");
    for (const QString& v : {QStringLiteral("studio"), QStringLiteral("ember")}) {
      QTest::addRow("%s-light", qPrintable(v)) << v << false;
      QTest::addRow("%s-dark", qPrintable(v)) << v << true;
    }
  }

  void rendersEveryComponent() {
    QFETCH(QString, variant);
    QFETCH(bool, dark);
    AppFonts::load();
    AppTheme::applyVariant(variant);
    Gallery g = buildGallery();
    g.root->resize(1280, 900);
    AppTheme::setFirstView(g.root);
    const ThemeData theme = dark ? AppTheme::dark() : AppTheme::light();
    AppTheme::apply(theme);
    g.root->show();
    QApplication::setActiveWindow(g.root);
    g.focused->setFocus();
    g.root->adjustSize();
    g.root->resize(1280, g.root->sizeHint().height());
    QCoreApplication::processEvents();

    const QString dir = hv::test::buildDir() + QStringLiteral("/theme-gallery");
    QDir().mkpath(dir);
    const QImage image = g.root->grab().toImage();
    QVERIFY(image.save(QStringLiteral("%1/%2-%3.png").arg(dir, variant, dark ? "dark" : "light")));

    // The theme reached the widgets: window, filled button and card take its colours.
    QCOMPARE(image.pixelColor(4, 4).rgb(), theme.palette.bg.rgb());
    const QPoint buttonEdge = g.filled->mapTo(g.root, QPoint(5, g.filled->height() / 2));
    QCOMPARE(image.pixelColor(buttonEdge).rgb(), theme.palette.primary.rgb());
    const QPoint cardInside = g.sampleCard->mapTo(g.root, QPoint(g.sampleCard->width() - 8, 8));
    QCOMPARE(image.pixelColor(cardInside).rgb(), theme.palette.card.rgb());
    delete g.root;
  }

  void shellAndSnackBarFollowTheTheme_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void shellAndSnackBarFollowTheTheme() {
    QFETCH(bool, dark);
    AppTheme::applyVariant(QStringLiteral("ember"));
    ShellWindow window;
    window.resize(900, 520);
    AppTheme::setFirstView(&window);
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->addStretch(1);
    v->addWidget(text(QStringLiteral("Halvenor"), "displayMedium", content), 0, Qt::AlignCenter);
    v->addWidget(text(QStringLiteral("Your AI workspace is getting ready."), "bodyLarge", content, "muted"), 0,
                 Qt::AlignCenter);
    v->addStretch(1);
    window.setContent(content);
    window.show();
    // Start in the other brightness, then switch: the open window must follow.
    AppTheme::apply(dark ? AppTheme::light() : AppTheme::dark());
    int undone = 0;
    window.snackBarHost()->showAction(QStringLiteral("Theme changed."), QStringLiteral("Undo"),
                                      [&undone] { ++undone; });
    const ThemeData theme = dark ? AppTheme::dark() : AppTheme::light();
    AppTheme::apply(theme);
    QCoreApplication::processEvents();

    const QImage image = window.grab().toImage();
    const QString dir = hv::test::buildDir() + QStringLiteral("/theme-gallery");
    QDir().mkpath(dir);
    QVERIFY(image.save(QStringLiteral("%1/shell-ember-%2.png").arg(dir, dark ? "dark" : "light")));
    QCOMPARE(image.pixelColor(window.width() / 2, 200).rgb(), theme.palette.bg.rgb());
    QCOMPARE(image.pixelColor(window.width() / 2, 6).rgb(), theme.palette.surface.rgb());  // title bar
    SnackBarHost* host = window.snackBarHost();
    const QPoint snackInside = host->mapTo(&window, QPoint(6, host->height() / 2));
    QCOMPARE(image.pixelColor(snackInside).rgb(), theme.snackBar.fill.rgb());
    auto* snackText = host->findChild<QLabel*>();
    QCOMPARE(snackText->palette().color(QPalette::WindowText).rgb(), theme.snackBar.text.rgb());

    auto* action = host->findChild<QPushButton*>();
    QVERIFY(action && action->isVisible());
    QTest::mouseClick(action, Qt::LeftButton);
    QCOMPARE(undone, 1);
    QVERIFY(host->currentText().isEmpty());
  }
};

HV_TEST_MAIN(ThemeGalleryTest)
#include "test_theme_gallery.moc"
