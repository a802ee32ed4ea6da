// clang-format off
// Our headers before Xlib's, whose macros (None, Bool, Status) would break them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/ProgramHistory.h"
#include "support/RoadTestSupport.h"
#include "support/TestSupport.h"
#include <X11/Xutil.h>
#include <X11/keysym.h>
// clang-format on

namespace vl::x11test {
namespace {

// The centre of a row of the record list, from the main window content's top left, at `scale` pixels per
// point: rows are 32 points high, the first one's centre 145 points down and 150 in.
Spot rowCentre(int index, double scale) {
  return {static_cast<int>(std::lround(150 * scale)),
          static_cast<int>(std::lround((145 + 32 * index) * scale))};
}

struct WindowSize {
  int width = 0, height = 0;
};

// The real program on a desktop whose resources say how dense the screen is (Xft.dpi), as a laptop's
// settings do: its windows are drawn at that scale, fractions included, and clicks land where they are
// drawn.
class ScaleRoadX11Test : public RoadTest {
 protected:
  void TearDown() override {
    editor_.reset();
    program_.reset();
    // The next test of the suite starts on a display without resources, as Xvfb starts.
    setXftDpi(display_, 0);
    RoadTest::TearDown();
  }

  WindowSize sizeOf(::Window window) {
    XWindowAttributes a{};
    XGetWindowAttributes(keys_, window, &a);
    return {a.width, a.height};
  }

  // `now` is `scale` times the size at 96 dpi, to a pixel of rounding; a window that large would not fit
  // the screen, and one made to fit it passes too.
  ::testing::AssertionResult scaled(WindowSize at96, WindowSize now, double scale) {
    const int screenWidth = DisplayWidth(keys_, DefaultScreen(keys_));
    const int screenHeight = DisplayHeight(keys_, DefaultScreen(keys_));
    const double width = at96.width * scale, height = at96.height * scale;
    const bool exact = std::abs(now.width - width) <= 1 && std::abs(now.height - height) <= 1;
    const bool fitted = (width > screenWidth || height > screenHeight) && now.width <= screenWidth &&
                        now.height <= screenHeight && now.width > at96.width;
    if (exact || fitted) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << now.width << " x " << now.height << " where " << at96.width << " x " << at96.height
           << " at 96 dpi makes " << width << " x " << height;
  }

  std::optional<TestWindow> editor_;
};

TEST_F(ScaleRoadX11Test, WindowsAndClicksFollowTheResourcesDpiFractionsIncluded) {
  struct Case {
    int dpi;
    double scale;
  };
  std::optional<WindowSize> main96, preferences96;
  for (const Case& c : {Case{96, 1}, Case{144, 1.5}, Case{192, 2}}) {
    const std::string dpi = std::to_string(c.dpi) + "dpi";
    SCOPED_TRACE(dpi);
    editor_.reset();
    program_.reset();
    tray_.reset();
    ASSERT_TRUE(setXftDpi(display_, c.dpi));
    test::TempDir root{"vl-scale"};
    ASSERT_NO_FATAL_FAILURE(launch(root.path(), {"VELLISTO_LOG=debug"}, true));
    // Newest first: the list shows the third copy, the second, then the first.
    for (const char* text : {"first copy", "second copy", "third copy"})
      ASSERT_TRUE(copyKept(*program_, display_, text));
    editor_.emplace(display_, "Editor");
    ASSERT_TRUE(inFront(*editor_));

    ASSERT_TRUE(showMain());
    const ::Window main = window("Vellisto");
    const WindowSize mainSize = sizeOf(main);
    // A click at the centre of the third row chooses it; Return pastes what is chosen.
    click(main, rowCentre(2, c.scale));
    writeOnScreen(keys_, main, "main-window-road-" + dpi);
    editor_->heard();
    press({XK_Return});
    EXPECT_TRUE(pasted(*editor_)) << program_->errors();
    EXPECT_EQ(xclipGet(display_, "UTF8_STRING"), "first copy") << "the click chose another row\n"
                                                               << program_->errors();

    const ::Window preferences = openPreferences();
    ASSERT_NE(preferences, None) << program_->errors();
    const WindowSize preferencesSize = sizeOf(preferences);
    writeOnScreen(keys_, preferences, "preferences-road-" + dpi);

    if (!main96) {
      main96 = mainSize;
      preferences96 = preferencesSize;
      continue;
    }
    EXPECT_TRUE(scaled(*main96, mainSize, c.scale)) << "main window";
    EXPECT_TRUE(scaled(*preferences96, preferencesSize, c.scale)) << "Preferences";
  }
}

}  // namespace
}  // namespace vl::x11test
