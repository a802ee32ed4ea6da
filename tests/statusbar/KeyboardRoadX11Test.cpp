// clang-format off
// Our headers before Xlib's, whose macros (None, Bool, Status) would break them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/KeyboardLayout.h"
#include "support/RoadTestSupport.h"
#include "support/TestSupport.h"
#include <X11/keysym.h>
// clang-format on

namespace vl::x11test {
namespace {

// The hot keys and the program's own shortcuts with the keyboard layouts users have: a first layout
// without Latin letters, and a layout switched while the program runs. Keys are pressed by key code, as
// a keyboard sends them; what they type is the layout's business.
class KeyboardRoadX11Test : public RoadTest {
 protected:
  void SetUp() override {
    RoadTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    layout_.emplace(display_);
    if (!layout_->usable()) VL_SKIP_WITHOUT_DESKTOP("setxkbmap does not run (scripts/setup installs it)");
    ctrl_ = layout_->keyTyping(XK_Control_L);
    alt_ = layout_->keyTyping(XK_Alt_L);
  }
  void TearDown() override {
    editor_.reset();
    RoadTest::TearDown();
    // After the program: it would follow the change back for nothing.
    layout_.reset();
  }

  void start() { ASSERT_NO_FATAL_FAILURE(launch(root_.path(), {"VELLISTO_LOG=debug"}, true)); }
  // The main hot key, Ctrl+Alt+V, on the key given.
  void hotKeyOn(unsigned int key) { pressKeyCodes(keys_, {ctrl_, alt_, key}); }
  ::testing::AssertionResult mainWithKeyboard() {
    if (window("Vellisto") == None)
      return ::testing::AssertionFailure() << "no main window\n" << program_->errors();
    if (!waitUntil([&] { return focusedTitle() == "Vellisto"; }))
      return ::testing::AssertionFailure() << "the keyboard is on \"" << focusedTitle() << "\"";
    if (!programTakesKeys(keys_)) return ::testing::AssertionFailure() << "the program does not take keys";
    return ::testing::AssertionSuccess();
  }

  test::TempDir root_{"vl-keyboardroad"};
  std::optional<KeyboardLayout> layout_;
  std::optional<TestWindow> editor_;
  unsigned int ctrl_ = 0, alt_ = 0;
};

// Ctrl+, stands beside Preferences in the status menu: pressed in the main window, it opens Preferences.
TEST_F(KeyboardRoadX11Test, CtrlCommaInTheMainWindowOpensPreferences) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(showMain());
  press({XK_Control_L, XK_comma});
  EXPECT_NE(window("Vellisto Preferences"), None) << program_->errors();
  EXPECT_TRUE(waitUntil([&] { return focusedTitle() == "Vellisto Preferences"; })) << focusedTitle();
}

// With Russian as the first layout, V is on its key in the second group only. The hot key on that key
// opens the main window whichever group is active, and the program's own shortcuts are read the same
// way: Ctrl+, on the key where the second group has the comma opens Preferences.
TEST_F(KeyboardRoadX11Test, AFirstLayoutWithoutLatinLettersKeepsTheHotKeyAndShortcutsInEitherGroup) {
  const unsigned int comma = layout_->keyTyping(XK_comma);
  ASSERT_TRUE(layout_->set("ru,us"));
  const unsigned int v = layout_->keyTyping(XK_v);
  ASSERT_NE(v, 0u);
  ASSERT_NO_FATAL_FAILURE(start());

  hotKeyOn(v);  // the Russian group is active
  ASSERT_TRUE(mainWithKeyboard());
  hotKeyOn(v);
  ASSERT_TRUE(waitUntil([&] { return !mapped("Vellisto"); })) << program_->errors();

  layout_->lockGroup(1);
  hotKeyOn(v);
  ASSERT_TRUE(mainWithKeyboard());

  layout_->lockGroup(0);
  pressKeyCodes(keys_, {ctrl_, comma});
  EXPECT_NE(window("Vellisto Preferences"), None) << program_->errors();
}

// The layout switched from US to Dvorak while the program runs: the hot key follows V to the key that
// types it now, at once, and the key that typed V before goes to the application in front, as every key
// that is no hot key does. The shortcuts in our windows follow the new layout as well.
TEST_F(KeyboardRoadX11Test, ALayoutSwitchedWhileRunningMovesTheHotKeyAndFreesTheKeyItLeft) {
  const unsigned int before = layout_->keyTyping(XK_v);
  ASSERT_NO_FATAL_FAILURE(start());
  const std::size_t followed = program_->count("follows the new keyboard layout");
  ASSERT_TRUE(layout_->set("us", "dvorak"));
  const unsigned int now = layout_->keyTyping(XK_v);
  ASSERT_NE(now, before);
  EXPECT_TRUE(program_->logged("follows the new keyboard layout", followed)) << program_->errors();

  editor_.emplace(display_, "Editor");
  ASSERT_TRUE(inFront(*editor_));
  hotKeyOn(before);
  // Ctrl and Alt come first, each held by the state of the next; the key itself comes with both.
  bool heard = false;
  for (std::vector<TestWindow::Key> next; !heard && !(next = editor_->keys(1)).empty();)
    heard = next.front().press && (next.front().state & (ControlMask | Mod1Mask)) == (ControlMask | Mod1Mask);
  EXPECT_TRUE(heard) << "the key that typed V before never reached the application in front\n"
                     << program_->errors();

  hotKeyOn(now);
  ASSERT_TRUE(mainWithKeyboard());
  // The program's own shortcuts follow too: Ctrl+, on the key that types the comma now.
  pressKeyCodes(keys_, {ctrl_, layout_->keyTyping(XK_comma)});
  EXPECT_NE(window("Vellisto Preferences"), None) << program_->errors();
}

}  // namespace
}  // namespace vl::x11test
