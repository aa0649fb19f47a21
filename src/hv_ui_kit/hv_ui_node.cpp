#include "hv_ui_kit/hv_ui_node.h"

namespace hv {

namespace {

double number(const Json& obj, std::string_view key, double fallback) {
  return json::optNumber(obj, key).value_or(fallback);
}

bool flag(const Json& obj, std::string_view key, bool fallback) { return json::optBool(obj, key).value_or(fallback); }

/// The elements of an array key that are objects; any other value reads as empty.
std::vector<const Json*> objectElements(const Json& obj, std::string_view key) {
  std::vector<const Json*> out;
  const auto it = obj.find(key);
  if (it == obj.end() || !it->is_array()) return out;
  for (const auto& element : *it) {
    if (element.is_object()) out.push_back(&element);
  }
  return out;
}

QString trimmedOrNone(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

}  // namespace

ImageItem ImageItem::fromJson(const Json& obj) {
  json::requireObject(obj, "image");
  return {.url = json::text(obj, "url"), .caption = json::optText(obj, "caption")};
}

HvUiNodePtr HvUiNode::fromJson(const Json& obj, int depth, Counter* counter) {
  Counter own;
  if (counter == nullptr) counter = &own;
  json::requireObject(obj, "node");
  // A cut node is not read at all: nothing below it can fail the block or use up the count.
  if (depth > kMaxDepth) return std::make_shared<HvUnknownNode>(QStringLiteral("depth_exceeded"));
  if (++counter->value > kMaxNodes) return std::make_shared<HvUnknownNode>(QStringLiteral("nodes_exceeded"));

  const QString widget = json::text(obj, "widget").toLower();
  if (widget == u"column") return ColumnNode::_parse(obj, depth, *counter);
  if (widget == u"row" || widget == u"button_row") return RowNode::_parse(obj, depth, *counter);
  if (widget == u"card") return CardNode::_parse(obj, depth, *counter);
  if (widget == u"text") return TextNode::_parse(obj);
  if (widget == u"badge") return BadgeNode::_parse(obj);
  if (widget == u"divider") return DividerNode::instance();
  if (widget == u"spacer") return SpacerNode::_parse(obj);
  if (widget == u"button") return ButtonNode::_parse(obj);
  if (widget == u"chip_group") return ChipGroupNode::_parse(obj);
  if (widget == u"slider") return SliderNode::_parse(obj);
  if (widget == u"image") return ImageNode::_parse(obj);
  if (widget == u"image_grid") return ImageGridNode::_parse(obj);
  return std::make_shared<HvUnknownNode>(widget.isEmpty() ? QStringLiteral("unknown") : widget);
}

std::vector<HvUiNodePtr> HvUiNode::_parseChildren(const Json& obj, int depth, Counter& counter) {
  std::vector<HvUiNodePtr> children;
  for (const Json* child : objectElements(obj, "children")) children.push_back(fromJson(*child, depth + 1, &counter));
  return children;
}

HvUiNodePtr ColumnNode::_parse(const Json& obj, int depth, Counter& counter) {
  auto node = std::make_shared<ColumnNode>();
  node->gap = number(obj, "gap", 8);
  node->children = _parseChildren(obj, depth, counter);
  return node;
}

HvUiNodePtr RowNode::_parse(const Json& obj, int depth, Counter& counter) {
  auto node = std::make_shared<RowNode>();
  node->gap = number(obj, "gap", 8);
  node->wrap = flag(obj, "wrap", false);
  node->children = _parseChildren(obj, depth, counter);
  return node;
}

HvUiNodePtr CardNode::_parse(const Json& obj, int depth, Counter& counter) {
  auto node = std::make_shared<CardNode>();
  node->title = json::optText(obj, "title");
  node->padding = number(obj, "padding", 12);
  node->children = _parseChildren(obj, depth, counter);
  return node;
}

HvUiNodePtr TextNode::_parse(const Json& obj) {
  auto node = std::make_shared<TextNode>();
  node->content = json::text(obj, "content");
  node->style = json::text(obj, "style", QStringLiteral("body"));
  node->bold = flag(obj, "bold", false);
  return node;
}

HvUiNodePtr BadgeNode::_parse(const Json& obj) {
  auto node = std::make_shared<BadgeNode>();
  node->label = json::text(obj, "label");
  node->color = json::optText(obj, "color");
  return node;
}

HvUiNodePtr DividerNode::instance() {
  static const HvUiNodePtr divider = std::make_shared<DividerNode>();
  return divider;
}

HvUiNodePtr SpacerNode::_parse(const Json& obj) {
  auto node = std::make_shared<SpacerNode>();
  node->height = number(obj, "height", 8);
  return node;
}

HvUiNodePtr ButtonNode::_parse(const Json& obj) {
  auto node = std::make_shared<ButtonNode>();
  node->label = json::text(obj, "label");
  node->action = json::optText(obj, "action");
  node->variant = json::optText(obj, "variant");
  return node;
}

HvUiNodePtr ChipGroupNode::_parse(const Json& obj) {
  auto node = std::make_shared<ChipGroupNode>();
  node->id = json::text(obj, "id", QStringLiteral("chips"));
  if (const auto it = obj.find("options"); it != obj.end() && it->is_array()) {
    for (const auto& option : *it) {
      node->options.push_back(option.is_string() ? json::toQ(option.get_ref<const std::string&>())
                                                 : QString::fromUtf8(json::dump(option)));
    }
  }
  node->multiSelect = flag(obj, "multiSelect", true);
  node->onSubmit = json::optText(obj, "onSubmit");
  const auto label = json::optText(obj, "label");
  const auto question = json::optText(obj, "question");
  if (!trimmedOrNone(label).isEmpty()) {
    node->prompt = trimmedOrNone(label);
  } else if (question) {
    node->prompt = question->trimmed();
  }
  return node;
}

HvUiNodePtr SliderNode::_parse(const Json& obj) {
  auto node = std::make_shared<SliderNode>();
  node->id = json::text(obj, "id", QStringLiteral("slider"));
  node->min = number(obj, "min", 0);
  node->max = number(obj, "max", 100);
  node->value = number(obj, "value", 50);
  node->step = number(obj, "step", 1);
  node->label = json::optText(obj, "label");
  return node;
}

HvUiNodePtr ImageNode::_parse(const Json& obj) {
  auto node = std::make_shared<ImageNode>();
  node->url = json::text(obj, "url");
  node->caption = json::optText(obj, "caption");
  node->height = number(obj, "height", 200);
  node->fit = json::text(obj, "fit", QStringLiteral("cover"));
  node->action = json::optText(obj, "action");
  return node;
}

HvUiNodePtr ImageGridNode::_parse(const Json& obj) {
  auto node = std::make_shared<ImageGridNode>();
  for (const Json* image : objectElements(obj, "images")) node->images.push_back(ImageItem::fromJson(*image));
  node->tileSize = number(obj, "tileSize", 150);
  node->aspect = number(obj, "aspect", 1);
  node->gap = number(obj, "gap", 6);
  return node;
}

}  // namespace hv
