#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui/text/Font.h"

namespace vl::ui {

// Measures text the way a renderer draws it. A desktop backend installs one so that what TextMetrics,
// TextLayout and Font measure is what gets painted; without one the toolkit keeps its fixed headless
// metrics. Implementations answer from any thread.
class TextEngine {
 public:
  virtual ~TextEngine() = default;
  // Above and below the baseline (both positive), in points.
  virtual double ascender(const Font& font) = 0;
  virtual double descender(const Font& font) = 0;
  // The advance of each code point of one line of text in one font, shaped together: a cluster's
  // advance goes to its first code point and the rest of the cluster gets 0. `out` is resized to exactly
  // chars.size(). The text holds no line ends.
  virtual void advances(std::u32string_view chars, const Font& font, std::vector<double>& out) = 0;
  // How far the ink of one line of text reaches above and below its baseline (both positive), in points,
  // never less than the font's ascender and descender: marks on capitals (É, Ä, İ) can reach higher.
  struct InkExtent {
    double above = 0;
    double below = 0;
  };
  virtual InkExtent inkExtent(std::string_view /*text*/, const Font& font) {
    return {ascender(font), descender(font)};
  }
};

// The installed engine, or nullptr for the headless metrics. An engine is installed at start-up (or by a
// test) before windows lay out text; nullptr goes back to the headless metrics. An engine once installed
// is kept to the end of the process, since another thread may still be measuring with it.
void setTextEngine(std::shared_ptr<TextEngine> engine);
TextEngine* textEngine();

}  // namespace vl::ui
