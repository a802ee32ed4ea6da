#include "ui/view/PanelScrollView.h"

#include <memory>

namespace vl {

PanelScrollView::PanelScrollView(const ui::Rect& frame) : ui::ScrollView(frame) {
  setDrawsBackground(false);
  setHasVerticalScroller(true);
  setHasHorizontalScroller(true);
}

void PanelScrollView::resizeSubviewsWithOldSize(ui::Size oldSize) {
  const std::shared_ptr<ui::View>& panel = documentView();
  if (!panel) {
    ui::ScrollView::resizeSubviewsWithOldSize(oldSize);
    return;
  }
  const ui::Rect seen = documentVisibleRect();
  const double belowTop = panel->bounds().maxY() - seen.maxY();
  ui::ScrollView::resizeSubviewsWithOldSize(oldSize);
  scrollToPoint({seen.minX(), panel->bounds().maxY() - belowTop - contentSize().height});
}

}  // namespace vl
