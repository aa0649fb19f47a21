#include "hv_ui_kit/hv_ui_node.h"
#include "hv_ui_kit/hv_ui_theme.h"
#include "theme/app_theme.h"

#include <QtTest>

#include "test_main.h"

using namespace hv;

namespace {

QString num(double v) { return QString::number(v); }

/// A compact, order-preserving picture of a parsed tree for table comparisons.
QString describe(const HvUiNode& node) {
  const auto list = [](const std::vector<HvUiNodePtr>& children) {
    QStringList parts;
    for (const auto& child : children) parts << describe(*child);
    return QStringLiteral("[") + parts.join(QStringLiteral(",")) + QStringLiteral("]");
  };
  switch (node.kind()) {
    case HvUiNode::Kind::Column: {
      const auto& n = nodeAs<ColumnNode>(node);
      return QStringLiteral("column:") + num(n.gap) + list(n.children);
    }
    case HvUiNode::Kind::Row: {
      const auto& n = nodeAs<RowNode>(node);
      return QStringLiteral("row:") + num(n.gap) + (n.wrap ? QStringLiteral(":wrap") : QString()) + list(n.children);
    }
    case HvUiNode::Kind::Card: {
      const auto& n = nodeAs<CardNode>(node);
      return QStringLiteral("card:") + n.title.value_or(QStringLiteral("-")) + QLatin1Char(':') + num(n.padding) +
             list(n.children);
    }
    case HvUiNode::Kind::Text: {
      const auto& n = nodeAs<TextNode>(node);
      return QStringLiteral("text:%1:%2:%3")
          .arg(n.style, n.bold ? QStringLiteral("bold") : QStringLiteral("plain"), n.content);
    }
    case HvUiNode::Kind::Badge: {
      const auto& n = nodeAs<BadgeNode>(node);
      return QStringLiteral("badge:%1:%2").arg(n.label, n.color.value_or(QStringLiteral("-")));
    }
    case HvUiNode::Kind::Divider:
      return QStringLiteral("divider");
    case HvUiNode::Kind::Spacer:
      return QStringLiteral("spacer:") + num(nodeAs<SpacerNode>(node).height);
    case HvUiNode::Kind::Button: {
      const auto& n = nodeAs<ButtonNode>(node);
      return QStringLiteral("button:%1:%2:%3")
          .arg(n.label, n.action.value_or(QStringLiteral("-")), n.variant.value_or(QStringLiteral("-")));
    }
    case HvUiNode::Kind::ChipGroup: {
      const auto& n = nodeAs<ChipGroupNode>(node);
      return QStringLiteral("chips:%1:%2:%3:%4:%5")
          .arg(n.id, n.options.join(QLatin1Char('|')),
               n.multiSelect ? QStringLiteral("multi") : QStringLiteral("single"),
               n.prompt ? QStringLiteral("'") + *n.prompt + QStringLiteral("'") : QStringLiteral("-"),
               n.onSubmit.value_or(QStringLiteral("-")));
    }
    case HvUiNode::Kind::Slider: {
      const auto& n = nodeAs<SliderNode>(node);
      return QStringLiteral("slider:%1:%2..%3=%4/%5:%6")
          .arg(n.id, num(n.min), num(n.max), num(n.value), num(n.step), n.label.value_or(QStringLiteral("-")));
    }
    case HvUiNode::Kind::Image: {
      const auto& n = nodeAs<ImageNode>(node);
      return QStringLiteral("image:%1:%2:%3:%4")
          .arg(n.url, n.caption.value_or(QStringLiteral("-")), num(n.height), n.fit);
    }
    case HvUiNode::Kind::ImageGrid: {
      const auto& n = nodeAs<ImageGridNode>(node);
      QStringList images;
      for (const auto& item : n.images)
        images << item.url + QLatin1Char('/') + item.caption.value_or(QStringLiteral("-"));
      return QStringLiteral("grid:%1:%2:%3:%4")
          .arg(images.join(QLatin1Char('|')), num(n.tileSize), num(n.aspect), num(n.gap));
    }
    case HvUiNode::Kind::Unknown:
      return QStringLiteral("?") + nodeAs<HvUnknownNode>(node).widget;
  }
  return {};
}

/// The tree's description, or "error" when the block fails to parse.
QString parseOrError(const QByteArray& text) {
  try {
    return describe(*HvUiNode::fromJson(json::parse(text)));
  } catch (const JsonFormatError&) {
    return QStringLiteral("error");
  }
}

Json nestedColumns(int count) {
  Json node = {{"widget", "text"}, {"content", "leaf"}};
  for (int i = 0; i < count; ++i) node = {{"widget", "column"}, {"children", Json::array({node})}};
  return node;
}

}  // namespace

class TestHvUiNode : public QObject {
  Q_OBJECT
 private slots:
  void parses_data();
  void parses();
  void cutsDeepTrees();
  void cutsLargeTreesInPreOrder();
  void styleNamesAreExact();
};

void TestHvUiNode::parses_data() {
  QTest::addColumn<QByteArray>("json");
  QTest::addColumn<QString>("expected");
  QTest::newRow("kind lowered") << QByteArray(R"({"widget":"Column"})") << "column:8[]";
  QTest::newRow("marker ignored") << QByteArray(R"({"__type":"hv_ui","widget":"column","gap":2})") << "column:2[]";
  QTest::newRow("style kept as written") << QByteArray(R"({"widget":"Text","style":"Headline","content":"Hi"})")
                                         << "text:Headline:plain:Hi";
  QTest::newRow("text defaults") << QByteArray(R"({"widget":"text","content":null,"bold":null})") << "text:body:plain:";
  QTest::newRow("missing kind") << QByteArray(R"({"content":"x"})") << "?unknown";
  QTest::newRow("empty kind") << QByteArray(R"({"widget":""})") << "?unknown";
  QTest::newRow("null kind") << QByteArray(R"({"widget":null})") << "?unknown";
  QTest::newRow("unknown kind lowered") << QByteArray(R"({"widget":"Table"})") << "?table";
  QTest::newRow("integer gap") << QByteArray(R"({"widget":"column","gap":4})") << "column:4[]";
  QTest::newRow("gap as text fails") << QByteArray(R"({"widget":"column","gap":"4"})") << "error";
  QTest::newRow("flag as text fails") << QByteArray(R"({"widget":"chip_group","multiSelect":"yes"})") << "error";
  QTest::newRow("kind as number fails") << QByteArray(R"({"widget":3})") << "error";
  QTest::newRow("nested wrong type fails the block")
      << QByteArray(R"({"widget":"column","children":[{"widget":"text","content":5}]})") << "error";
  QTest::newRow("children not objects skipped")
      << QByteArray(R"({"widget":"column","children":["x",1,null,[],{"widget":"divider"}]})") << "column:8[divider]";
  QTest::newRow("children not an array") << QByteArray(R"({"widget":"card","children":"x","title":"T"})")
                                         << "card:T:12[]";
  QTest::newRow("row and button_row with wrap")
      << QByteArray(
             R"({"widget":"column","gap":0,"children":[{"widget":"row","wrap":true},{"widget":"button_row","wrap":true}]})")
      << "column:0[row:8:wrap[],row:8:wrap[]]";
  QTest::newRow("options to text") << QByteArray(R"({"widget":"chip_group","options":[1,"a",true,null,1.5]})")
                                   << "chips:chips:1|a|true|null|1.5:multi:-:-";
  QTest::newRow("options as text") << QByteArray(R"({"widget":"chip_group","options":"a"})")
                                   << "chips:chips::multi:-:-";
  QTest::newRow("prompt: blank label, question trimmed")
      << QByteArray(
             R"({"widget":"chip_group","label":"   ","question":"  Which one?  ","multiSelect":false,"onSubmit":"send:x"})")
      << "chips:chips::single:'Which one?':send:x";
  QTest::newRow("prompt: label wins") << QByteArray(R"({"widget":"chip_group","label":" Pick ","question":"Q"})")
                                      << "chips:chips::multi:'Pick':-";
  QTest::newRow("prompt: blank question")
      << QByteArray(R"({"widget":"chip_group","question":"  "})") << "chips:chips::multi:'':-";
  QTest::newRow("prompt: neither") << QByteArray(R"({"widget":"chip_group","id":"c"})") << "chips:c::multi:-:-";
  QTest::newRow("sliders without id share one")
      << QByteArray(R"({"widget":"row","children":[{"widget":"slider"},{"widget":"slider","value":7.5}]})")
      << "row:8[slider:slider:0..100=50/1:-,slider:slider:0..100=7.5/1:-]";
  QTest::newRow("image defaults") << QByteArray(R"({"widget":"image","url":"http://x/a.png"})")
                                  << "image:http://x/a.png:-:200:cover";
  QTest::newRow("grid drops non-objects")
      << QByteArray(R"({"widget":"image_grid","images":[{"url":"a","caption":"A"},"b",{"url":"c"}],"aspect":1.5})")
      << "grid:a/A|c/-:150:1.5:6";
  QTest::newRow("grid image of wrong type fails")
      << QByteArray(R"({"widget":"image_grid","images":[{"url":3}]})") << "error";
  QTest::newRow("badge and button")
      << QByteArray(R"({"widget":"row","children":[{"widget":"badge","label":"New","color":"info"},)"
                    R"({"widget":"button","label":"Go","action":"send:go","variant":"danger"},)"
                    R"({"widget":"spacer","height":3}]})")
      << "row:8[badge:New:info,button:Go:send:go:danger,spacer:3]";
  QTest::newRow("root not an object") << QByteArray(R"([1])") << "error";
}

void TestHvUiNode::parses() {
  QFETCH(QByteArray, json);
  QFETCH(QString, expected);
  QCOMPARE(parseOrError(json), expected);
}

void TestHvUiNode::cutsDeepTrees() {
  // Seven nested columns: the seventh sits at depth 6 and becomes a placeholder whose
  // contents are never read, so even a wrong type below it does not fail the block.
  Json deep = nestedColumns(7);
  Json* seventh = &deep;
  for (int i = 0; i < 6; ++i) seventh = &(*seventh)["children"][0];
  (*seventh)["gap"] = "not read";
  const auto root = HvUiNode::fromJson(deep);
  QCOMPARE(describe(*root),
           QStringLiteral("column:8[column:8[column:8[column:8[column:8[column:8[?depth_exceeded]]]]]]"));

  // The cut node is not counted: 44 more texts beside the six columns still fit in 50.
  Json wide = nestedColumns(7);
  for (int i = 0; i < 44; ++i) wide["children"].push_back({{"widget", "text"}});
  const auto wideRoot = HvUiNode::fromJson(wide);
  const auto& children = nodeAs<ColumnNode>(*wideRoot).children;
  QCOMPARE(children.back()->kind(), HvUiNode::Kind::Text);
}

void TestHvUiNode::cutsLargeTreesInPreOrder() {
  Json column = {{"widget", "column"}, {"children", Json::array()}};
  column["children"].push_back("a string child is not counted");
  for (int i = 0; i < 60; ++i) column["children"].push_back({{"widget", "text"}, {"content", std::to_string(i)}});
  const auto root = HvUiNode::fromJson(column);
  const auto& children = nodeAs<ColumnNode>(*root).children;
  QCOMPARE(children.size(), size_t(60));
  for (size_t i = 0; i < 49; ++i) QCOMPARE(nodeAs<TextNode>(*children[i]).content, QString::number(i));
  for (size_t i = 49; i < 60; ++i) QCOMPARE(describe(*children[i]), QStringLiteral("?nodes_exceeded"));

  // Depth first: a nested card's children use up the count before its next sibling.
  Json tree = {{"widget", "column"}, {"children", Json::array()}};
  Json card = {{"widget", "card"}, {"children", Json::array()}};
  for (int i = 0; i < 47; ++i) card["children"].push_back({{"widget", "divider"}});
  tree["children"].push_back(card);
  tree["children"].push_back({{"widget", "spacer"}});
  tree["children"].push_back({{"widget", "spacer"}});
  const auto cut = HvUiNode::fromJson(tree);
  const auto& top = nodeAs<ColumnNode>(*cut).children;
  QCOMPARE(nodeAs<CardNode>(*top[0]).children.size(), size_t(47));
  QCOMPARE(describe(*top[1]), QStringLiteral("spacer:8"));
  QCOMPARE(describe(*top[2]), QStringLiteral("?nodes_exceeded"));
}

void TestHvUiNode::styleNamesAreExact() {
  const HvUiTheme theme(AppTheme::build(false).colorScheme);
  QCOMPARE(theme.textStyle(QStringLiteral("Headline")), theme.textStyle(QStringLiteral("body")));
  QCOMPARE(theme.textStyle(QStringLiteral("headline")).size, std::optional<double>(16));
  QCOMPARE(theme.textStyle(QStringLiteral("caption"), true).weight, std::optional<int>(700));
  // A badge without a colour, or with an unknown one, is neutral with white text.
  QCOMPARE(theme.badgeColor(QString()), theme.badgeColor(QStringLiteral("neutral")));
  QCOMPARE(theme.badgeColor(QStringLiteral("Success")), theme.badgeColor(QStringLiteral("neutral")));
  QCOMPARE(theme.badgeForeground(QStringLiteral("Success")), QColor(Qt::white));
  QVERIFY(theme.badgeForeground(QStringLiteral("neutral")) != QColor(Qt::white));
  QCOMPARE(theme.buttonColor(QStringLiteral("Danger")), theme.buttonColor(QStringLiteral("primary")));
}

HV_TEST_MAIN(TestHvUiNode)
#include "test_hv_ui_node.moc"
