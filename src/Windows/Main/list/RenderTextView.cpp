#include "Windows/Main/list/RenderTextView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/graphics/BezierPath.h"
#include "platform/ui/graphics/DisplayList.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/view/Layer.h"
#include "theme/VLFont.h"
#include "theme/VLThemeCategories.h"

namespace vl {

RenderTextView::RenderTextView(const ui::Rect& frame) : PassthroughAndArrowCursorTextView(frame) {
  setMaximumNumberOfLines(1);
  setLineBreakMode(ui::LineBreakMode::Clipping);
  setTextContainerInset({0, 0});
  // A plain run covers the spare width of its neighbour, so it paints its own background.
  setDrawsBackground(true);
}

RenderTextView& RenderTextView::setText(const std::string& text) {
  if (text != string()) setString(text);
  fitText(text, ui::TextMetrics::widthOfString(text, font()));
  return *this;
}

void RenderTextView::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  setTextColorAssetKey(*this, selected ? kSelectedTextColorKey : kTextColorKey);
  setBackgroundColorAssetKey(*this, selected ? kSelectedBackgroundKey : kBackgroundKey);
}

NormalRenderTextView::NormalRenderTextView() { setFont(VLFont::mainFont()); }

MatchedRenderTextView::MatchedRenderTextView() {
  // The pill's colour is its layer's; a fill of the text view's own would cover it.
  setDrawsBackground(false);
  setFont(VLFont::matched());
  setTextColor(ui::Color::rgba(69 / 255.0, 65 / 255.0, 66 / 255.0, 1));
}

void MatchedRenderTextView::setSelected(bool) {}

void MatchedRenderTextView::fitText(const std::string& text, double width) {
  // The text's ink inside the border, at least the pill's own 16 points, in an even number of whole
  // points: the pill then stands on whole points in the 32-point row and its edges stay sharp.
  const auto ink = ui::TextMetrics::inkExtent(text, font());
  const double height = std::max(16.0, 2 * std::ceil((ink.above + ink.below + 2 * kBorderWidth) / 2));
  setFrameSize({width + 10, height});
  // The ink in the middle: the line's top lies that far above the ink's baseline less the ascender.
  const double baseline = (height - ink.above - ink.below) / 2 + ink.above;
  setTextContainerInset({0, std::max(0.0, baseline - font().ascender())});
}

void MatchedRenderTextView::drawRect(const ui::Rect& dirtyRect) {
  // The layer fills the pill before this drawing; the border follows here, so the text comes last of all.
  if (const ui::Layer* pill = layer().get(); pill && pill->borderColor() && !bounds().isEmpty()) {
    const double inset = kBorderWidth / 2;
    ui::BezierPath border = ui::BezierPath::roundedRect(bounds().insetBy(inset, inset), kCornerRadius - inset,
                                                        kCornerRadius - inset);
    border.setLineWidth(kBorderWidth);
    if (auto* ctx = ui::GraphicsContext::current()) ctx->strokePath(border, *pill->borderColor());
  }
  RenderTextView::drawRect(dirtyRect);
}

std::shared_ptr<NormalRenderTextView> RenderTextViewFactory::normal() {
  auto view = std::make_shared<NormalRenderTextView>();
  setTextColorAssetKey(*view, RenderTextView::kTextColorKey);
  setBackgroundColorAssetKey(*view, RenderTextView::kBackgroundKey);
  return view;
}

std::shared_ptr<MatchedRenderTextView> RenderTextViewFactory::matched() {
  auto view = std::make_shared<MatchedRenderTextView>();
  view->setWantsLayer(true);
  view->layer()->setCornerRadius(MatchedRenderTextView::kCornerRadius);
  // The layer keeps the border's colour, following the theme; the view strokes it under the text.
  view->layer()->setBorderWidth(0);
  setBorderColorAssetKey(*view->layer(), MatchedRenderTextView::kBorderKey);
  setBackgroundColorAssetKey(*view->layer(), MatchedRenderTextView::kPillKey);
  return view;
}

}  // namespace vl
