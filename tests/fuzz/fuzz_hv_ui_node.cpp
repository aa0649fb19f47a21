// Feeds arbitrary JSON text to the UI block parser. Besides the sanitizers' findings, it
// checks the parser's promises about model-written trees: a wrong type fails the whole
// block with JsonFormatError and nothing else escapes, at most 50 nodes are real, and no
// real node lies deeper than level 5.
#include "hv_ui_kit/hv_ui_node.h"

#include <cstdint>
#include <cstdlib>

namespace {

using hv::HvUiNode;

void walk(const HvUiNode& node, int depth, int& real) {
  if (node.kind() == HvUiNode::Kind::Unknown) {
    const QString& widget = hv::nodeAs<hv::HvUnknownNode>(node).widget;
    if (widget == u"depth_exceeded" && depth <= HvUiNode::kMaxDepth) std::abort();
    if (widget != u"depth_exceeded" && widget != u"nodes_exceeded") ++real;
    return;
  }
  if (depth > HvUiNode::kMaxDepth) std::abort();
  ++real;
  const std::vector<hv::HvUiNodePtr>* children = nullptr;
  switch (node.kind()) {
    case HvUiNode::Kind::Column:
      children = &hv::nodeAs<hv::ColumnNode>(node).children;
      break;
    case HvUiNode::Kind::Row:
      children = &hv::nodeAs<hv::RowNode>(node).children;
      break;
    case HvUiNode::Kind::Card:
      children = &hv::nodeAs<hv::CardNode>(node).children;
      break;
    default:
      break;
  }
  if (children) {
    for (const auto& child : *children) walk(*child, depth + 1, real);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto value = hv::json::tryParse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (!value || !value->is_object()) return 0;
  try {
    const auto root = HvUiNode::fromJson(*value);
    int real = 0;
    walk(*root, 0, real);
    if (real > HvUiNode::kMaxNodes) std::abort();
  } catch (const hv::JsonFormatError&) {
  }
  return 0;
}
