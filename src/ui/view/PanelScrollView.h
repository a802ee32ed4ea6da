#pragma once

#include "platform/ui/controls/ScrollView.h"

namespace vl {

// Holds a window's panel, which keeps its size: on a screen too small for it the window is made to fit
// and the panel scrolls, with scrollers as needed and no background of its own. The panel's top edge (its
// tabs, its search field) stays where it was in view whatever changes the size: the window manager's
// own moves and ours may arrive in any order, and a scroll view that kept its bottom edge would end
// showing the panel's foot.
class PanelScrollView : public ui::ScrollView {
 public:
  explicit PanelScrollView(const ui::Rect& frame = {});
  void resizeSubviewsWithOldSize(ui::Size oldSize) override;
};

}  // namespace vl
