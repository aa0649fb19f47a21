#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace hv {

/// One image of an image node's viewer list or of an image grid: its address and caption.
struct ImageItem {
  QString url;
  std::optional<QString> caption;

  bool operator==(const ImageItem&) const = default;

  /// Reads "url" (text, empty) and "caption" (text or none); a wrong type throws JsonFormatError.
  [[nodiscard]] static ImageItem fromJson(const Json& obj);
};

class HvUiNode;
using HvUiNodePtr = std::shared_ptr<const HvUiNode>;

/// A node of a server-driven UI block: an immutable tree of layout, text, control and
/// image records parsed from the JSON object a model writes into its answer.
///
/// The model's JSON is not trusted: the tree is cut at depth 5 and after 50 nodes (the
/// cut places become visible placeholders), unknown kinds become placeholders too, and a
/// key of the wrong JSON type fails the whole block with JsonFormatError, so that no
/// half-understood form is ever drawn.
class HvUiNode {
 public:
  enum class Kind {
    Column,
    Row,
    Card,
    Text,
    Badge,
    Divider,
    Spacer,
    Button,
    ChipGroup,
    Slider,
    Image,
    ImageGrid,
    Unknown
  };

  /// Nodes parsed so far in one parse; shared by every nested call of that parse.
  struct Counter {
    int value = 0;
  };

  /// Deepest level that is still parsed (the root is level 0).
  static constexpr int kMaxDepth = 5;
  /// Nodes parsed per tree at most.
  static constexpr int kMaxNodes = 50;

  virtual ~HvUiNode() = default;
  [[nodiscard]] Kind kind() const { return kind_; }

  /// Parses one node object and its descendants. Callers pass the root alone; `depth` and
  /// `counter` serve the recursion. Throws JsonFormatError for a key of the wrong type or
  /// a root that is not an object.
  [[nodiscard]] static HvUiNodePtr fromJson(const Json& obj, int depth = 0, Counter* counter = nullptr);

  /// The "children" of a column, row or card: object elements parsed one level deeper,
  /// other elements skipped without being counted.
  [[nodiscard]] static std::vector<HvUiNodePtr> _parseChildren(const Json& obj, int depth, Counter& counter);

 protected:
  explicit HvUiNode(Kind kind) : kind_(kind) {}

 private:
  Kind kind_;
};

struct ColumnNode final : HvUiNode {
  ColumnNode() : HvUiNode(Kind::Column) {}
  std::vector<HvUiNodePtr> children;
  double gap = 8;
  [[nodiscard]] static HvUiNodePtr _parse(const Json& obj, int depth, Counter& counter);
};

/// "row" and "button_row".
struct RowNode final : HvUiNode {
  RowNode() : HvUiNode(Kind::Row) {}
  std::vector<HvUiNodePtr> children;
  double gap = 8;
  bool wrap = false;
  [[nodiscard]] static HvUiNodePtr _parse(const Json& obj, int depth, Counter& counter);
};

struct CardNode final : HvUiNode {
  CardNode() : HvUiNode(Kind::Card) {}
  std::optional<QString> title;
  std::vector<HvUiNodePtr> children;
  double padding = 12;
  [[nodiscard]] static HvUiNodePtr _parse(const Json& obj, int depth, Counter& counter);
};

struct TextNode final : HvUiNode {
  TextNode() : HvUiNode(Kind::Text) {}
  QString content;
  QString style = QStringLiteral("body");  ///< "headline", "caption", "label"; anything else draws as body
  bool bold = false;
  [[nodiscard]] static HvUiNodePtr _parse(const Json& obj);
};

struct BadgeNode final : HvUiNode {
  BadgeNode() : HvUiNode(Kind::Badge) {}
  QString label;
  std::optional<QString> color;  ///< "success", "warning", "error", "info"; else neutral
  [[nodiscard]] static HvUiNodePtr _parse(const Json& obj);
};

struct DividerNode final : HvUiNode {
  DividerNode() : HvUiNode(Kind::Divider) {}
  /// The one shared divider.
  [[nodiscard]] static HvUiNodePtr instance();
};

struct SpacerNode final : HvUiNode {
  SpacerNode() : HvUiNode(Kind::Spacer) {}
  double height = 8;
  [[nodiscard]] static HvUiNodePtr _parse(const Json& obj);
};

struct ButtonNode final : HvUiNode {
  ButtonNode() : HvUiNode(Kind::Button) {}
  QString label;
  std::optional<QString> action;
  std::optional<QString> variant;  ///< "primary", "secondary", "danger"; else primary
  [[nodiscard]] static HvUiNodePtr _parse(const Json& obj);
};

struct ChipGroupNode final : HvUiNode {
  ChipGroupNode() : HvUiNode(Kind::ChipGroup) {}
  QString id = QStringLiteral("chips");
  QStringList options;
  bool multiSelect = true;
  std::optional<QString> onSubmit;
  /// The trimmed "label" when that is non-empty, else the trimmed "question" (may be empty or none).
  std::optional<QString> prompt;
  [[nodiscard]] static HvUiNodePtr _parse(const Json& obj);
};

struct SliderNode final : HvUiNode {
  SliderNode() : HvUiNode(Kind::Slider) {}
  QString id = QStringLiteral("slider");
  double min = 0;
  double max = 100;
  double value = 50;
  double step = 1;
  std::optional<QString> label;
  [[nodiscard]] static HvUiNodePtr _parse(const Json& obj);
};

struct ImageNode final : HvUiNode {
  ImageNode() : HvUiNode(Kind::Image) {}
  QString url;
  std::optional<QString> caption;
  double height = 200;
  QString fit = QStringLiteral("cover");
  std::optional<QString> action;
  [[nodiscard]] static HvUiNodePtr _parse(const Json& obj);
};

struct ImageGridNode final : HvUiNode {
  ImageGridNode() : HvUiNode(Kind::ImageGrid) {}
  std::vector<ImageItem> images;
  double tileSize = 150;
  double aspect = 1;
  double gap = 6;
  [[nodiscard]] static HvUiNodePtr _parse(const Json& obj);
};

/// A kind this client does not know, or a place where a limit cut the tree
/// ("depth_exceeded", "nodes_exceeded"); drawn as a small "[?]" placeholder.
struct HvUnknownNode final : HvUiNode {
  explicit HvUnknownNode(QString widgetName) : HvUiNode(Kind::Unknown), widget(std::move(widgetName)) {}
  QString widget;
};

/// The node as its record type; the caller has checked kind().
template <typename T>
[[nodiscard]] const T& nodeAs(const HvUiNode& node) {
  return static_cast<const T&>(node);
}

}  // namespace hv
