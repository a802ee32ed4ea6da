#pragma once

#include <memory>
#include <string>

#include "ui/PassthroughAndArrowCursorTextView.h"

namespace vl {

// One run of a row's text on one line. Its colours are asset keys, so theme and light/dark changes
// follow; a selected row turns plain runs white on the accent colour.
class RenderTextView : public PassthroughAndArrowCursorTextView {
 public:
  static constexpr const char* kTextColorKey = "fontNormalColor";
  static constexpr const char* kBackgroundKey = "recordAreaBackgroundColor";
  static constexpr const char* kSelectedTextColorKey = "white";
  static constexpr const char* kSelectedBackgroundKey = "accentColor";

  explicit RenderTextView(const ui::Rect& frame = {});

  // Shows the text and takes the size that fits it.
  RenderTextView& setText(const std::string& text);
  virtual void setSelected(bool selected);
  bool isSelected() const { return selected_; }

 protected:
  // Takes the size, and puts the text where it fits, for text of this width.
  virtual void fitText(const std::string& text, double width) = 0;

 private:
  bool selected_ = false;
};

class NormalRenderTextView : public RenderTextView {
 public:
  NormalRenderTextView();

 protected:
  void fitText(const std::string&, double width) override { setFrameSize({width + 13, 15}); }
};

// A matched part of the search: a small bordered pill whose colours stay when the row is selected.
// The pill lies wholly behind its text and is as tall as the text's line, so the marks above capitals
// (É, Ä, İ) and the tails below the baseline stay in sight.
class MatchedRenderTextView : public RenderTextView {
 public:
  static constexpr const char* kBorderKey = "recordMatchedBorderColor";
  static constexpr const char* kPillKey = "recordMatchedColor";
  static constexpr double kCornerRadius = 5;
  static constexpr double kBorderWidth = 1;

  MatchedRenderTextView();
  // Run views join a row only through the factory, which gives the pill its layer.
  void setSelected(bool selected) override;
  void drawRect(const ui::Rect& dirtyRect) override;

 protected:
  void fitText(const std::string& text, double width) override;
};

class RenderTextViewFactory {
 public:
  static std::shared_ptr<NormalRenderTextView> normal();
  static std::shared_ptr<MatchedRenderTextView> matched();
};

}  // namespace vl
