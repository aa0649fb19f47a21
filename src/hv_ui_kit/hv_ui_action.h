#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace hv {

/// What a button, image or chip confirmation of a UI block does: send a text, send a
/// text filled from the block's controls, or hide the block.
class HvUiAction {
 public:
  enum class Kind { Send, SendTemplate, Dismiss };
  virtual ~HvUiAction() = default;
  [[nodiscard]] Kind kind() const { return kind_; }

  /// "send:<text>" and "send_template:<template>" (exact prefixes at the first character);
  /// none, the empty text and anything else dismiss.
  [[nodiscard]] static std::shared_ptr<const HvUiAction> parse(const std::optional<QString>& action);

 protected:
  explicit HvUiAction(Kind kind) : kind_(kind) {}

 private:
  Kind kind_;
};

struct HvSendAction final : HvUiAction {
  explicit HvSendAction(QString t) : HvUiAction(Kind::Send), text(std::move(t)) {}
  QString text;  ///< exactly as written after the prefix
};

struct HvSendTemplateAction final : HvUiAction {
  explicit HvSendTemplateAction(QString t) : HvUiAction(Kind::SendTemplate), templateText(std::move(t)) {}
  QString templateText;  ///< exactly as written after the prefix
};

struct HvDismissAction final : HvUiAction {
  HvDismissAction() : HvUiAction(Kind::Dismiss) {}
  [[nodiscard]] static std::shared_ptr<const HvUiAction> instance();
};

/// The values of one UI block's controls by control id, in the order each id was first
/// stored; template actions read them.
class HvUiFormState : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  /// Stores `value` under `id` (keeping the id's first place) and notifies, also when unchanged.
  void set(const QString& id, const QString& value);
  [[nodiscard]] std::optional<QString> value(const QString& id) const;
  [[nodiscard]] const std::vector<std::pair<QString, QString>>& values() const { return values_; }

  /// `templateText` with every "{ id }" (blanks optional, id literal and case-sensitive)
  /// replaced by the id's value, one stored id after another; unknown ids stay as written.
  [[nodiscard]] QString interpolate(const QString& templateText) const;

 signals:
  void changed();

 private:
  std::vector<std::pair<QString, QString>> values_;
};

/// A slider position as the form stores it: rounded half away from zero, integer notation.
[[nodiscard]] QString roundedValueText(double value);

}  // namespace hv
