#include "platform/ui/view/NativeSurfaceView.h"

#include <algorithm>
#include <atomic>

#include "platform/ui/controls/Scroller.h"

namespace vl::ui {

namespace {
std::atomic<int> nextSurfaceNumber{1};
}  // namespace

NativeSurfaceView::NativeSurfaceView(const Rect& frame) : View(frame), surfaceNumber_(nextSurfaceNumber++) {}

void NativeSurfaceView::setSurfaceColor(const Color& color) {
  surfaceColor_ = color;
  setNeedsDisplay(true);
}

std::optional<Rect> NativeSurfaceView::surfaceFrameInWindow() const {
  if (!window() || isHiddenOrHasHiddenAncestor()) return std::nullopt;
  const Rect visible = visibleRect();
  if (visible.isEmpty()) return std::nullopt;
  Rect mine = convertRectToView(visible, nullptr);
  // The native window lies above everything the toolkit draws, so a view drawn over this one (an
  // overlay sliding over the window, an alert) would vanish under it: the surface hides while one does.
  // Scrollers float over the edge of their content by design: the surface gives up the strip a scroller
  // of a scroll view holding it lies on, so the scroller stays in sight and in reach. Hairline separators
  // do not count.
  for (const View *child = this, *parent = superview(); parent;
       child = parent, parent = parent->superview()) {
    bool above = false;
    for (const auto& sibling : parent->subviews()) {
      if (sibling.get() == child) {
        above = true;
        continue;
      }
      if (!above || sibling->isHidden() || sibling->alphaValue() <= 0) continue;
      if (dynamic_cast<const Scroller*>(sibling.get())) {
        const Rect bar = sibling->convertRectToView(sibling->visibleRect(), nullptr);
        const Rect under = bar.intersection(mine);
        if (under.isEmpty() || under.width() <= 0 || under.height() <= 0) continue;
        double x0 = mine.minX(), x1 = mine.maxX(), y0 = mine.minY(), y1 = mine.maxY();
        if (bar.width() >= bar.height()) {  // along the top or bottom edge
          if (bar.midY() < mine.midY()) {
            y0 = std::max(y0, bar.maxY());
          } else {
            y1 = std::min(y1, bar.minY());
          }
        } else if (bar.midX() < mine.midX()) {
          x0 = std::max(x0, bar.maxX());
        } else {
          x1 = std::min(x1, bar.minX());
        }
        if (x1 - x0 <= 0 || y1 - y0 <= 0) return std::nullopt;
        mine = {x0, y0, x1 - x0, y1 - y0};
        continue;
      }
      const Rect covered = sibling->convertRectToView(sibling->visibleRect(), nullptr).intersection(mine);
      // A separator line along the edge may go under: only what covers more than a hairline counts.
      if (covered.width() > 1 && covered.height() > 1) return std::nullopt;
    }
  }
  return mine;
}

void NativeSurfaceView::setNativeWindow(unsigned long window) {
  if (window == nativeWindow_) return;
  nativeWindow_ = window;
  nativeWindowDidChange();
}

void NativeSurfaceView::viewDidMoveToWindow() {
  View::viewDidMoveToWindow();
  // The window server places surfaces when it repaints the window.
  setNeedsDisplay(true);
}

void collectNativeSurfaceViews(View& root, std::vector<NativeSurfaceView*>& out) {
  if (auto* surface = dynamic_cast<NativeSurfaceView*>(&root)) out.push_back(surface);
  for (const auto& sub : root.subviews()) collectNativeSurfaceViews(*sub, out);
}

}  // namespace vl::ui
