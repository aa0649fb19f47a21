#include "shared/ui/virtual_rows.h"

#include <algorithm>

namespace hv {

VirtualRowsLayout settleVirtualRows(const VirtualRowsInput& input, const std::function<int(int)>& height,
                                    const std::function<bool(int)>& realise) {
  VirtualRowsLayout out;
  const int n = std::max(0, input.rowCount);
  out.tops.resize(static_cast<size_t>(n));
  const auto computeTops = [&] {
    int y = input.endPadding;
    for (int i = 0; i < n; ++i) {
      out.tops[static_cast<size_t>(i)] = y;
      y += height(i);
    }
    out.total = y + input.endPadding;
  };
  computeTops();

  // What stays put while heights change: the end when going there, else the first row on
  // screen at its offset.
  int value = input.value;
  int anchor = -1;
  int anchorOffset = 0;
  if (!input.toEnd) {
    for (int i = 0; i < n; ++i) {
      if (out.tops[static_cast<size_t>(i)] + height(i) > value) {
        anchor = i;
        anchorOffset = value - out.tops[static_cast<size_t>(i)];
        break;
      }
    }
  }

  const int margin = std::max(200, input.viewHeight / 2);
  for (int pass = 0; pass < 6; ++pass) {
    const int maxValue = std::max(0, out.total - input.viewHeight);
    if (input.toEnd)
      value = maxValue;
    else if (anchor >= 0)
      value = out.tops[static_cast<size_t>(anchor)] + anchorOffset;
    value = std::clamp(value, 0, maxValue);
    bool changed = false;
    out.wanted.clear();
    for (int i = 0; i < n; ++i) {
      const int top = out.tops[static_cast<size_t>(i)];
      const int h = height(i);
      if (top + h < value - margin || top > value + input.viewHeight + margin) continue;
      out.wanted.push_back(i);
      if (realise(i)) changed = true;
    }
    if (!changed) break;
    computeTops();
  }
  out.value = value;
  return out;
}

}  // namespace hv
