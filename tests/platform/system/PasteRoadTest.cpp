#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/KeyEventPoster.h"
#include "platform/system/PasteRoad.h"
#include "platform/system/Pasteboard.h"
#include "platform/system/desktop/Workspace.h"
#include "platform/ui/view/Event.h"
#include "support/EmptyWorkspace.h"

namespace vl {
namespace {

// The window the user came from, of a class the test sets.
class ClassedDesktop final : public test::EmptyWorkspace {
 public:
  bool giveFocusBack() override { return true; }
  std::pair<std::string, std::string> previousWindowClass() const override { return windowClass; }
  std::pair<std::string, std::string> windowClass;
};

struct Posted {
  std::uint16_t key;
  std::uint64_t modifiers;
  bool down;
  bool operator==(const Posted&) const = default;
};

class RecordingPoster final : public KeyEventPoster {
 public:
  bool isAccessibilityTrusted() const override { return true; }
  bool postKeyEvent(std::uint16_t key, std::uint64_t modifiers, bool down) override {
    posted.push_back({key, modifiers, down});
    return true;
  }
  std::vector<Posted> posted;
};

// A pasteboard whose primary selection can be granted or refused.
class PrimaryPasteboard final : public Pasteboard {
 public:
  long long changeCount() const override { return 0; }
  std::vector<PasteboardItem> items() const override { return {}; }
  long long clearContents() override { return 0; }
  bool writeObjects(const std::vector<PasteboardItem>&) override { return true; }
  bool offerAsPrimarySelection() override {
    ++offers;
    return grants;
  }
  bool grants = true;
  int offers = 0;
};

class PasteRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Workspace::install(desktop_);
    KeyEventPoster::install(poster_);
    Pasteboard::install(board_);
  }
  void TearDown() override {
    Workspace::install(nullptr);
    KeyEventPoster::install(nullptr);
    Pasteboard::install(nullptr);
  }
  std::shared_ptr<ClassedDesktop> desktop_ = std::make_shared<ClassedDesktop>();
  std::shared_ptr<RecordingPoster> poster_ = std::make_shared<RecordingPoster>();
  std::shared_ptr<PrimaryPasteboard> board_ = std::make_shared<PrimaryPasteboard>();
};

constexpr std::uint16_t kInsert = 114;
constexpr std::uint64_t kCtrl = ui::ModifierFlags::Command, kShift = ui::ModifierFlags::Shift;

TEST_F(PasteRoadTest, EachWindowGetsThePasteChordItsClassTakes) {
  struct Case {
    std::pair<std::string, std::string> windowClass;
    std::uint16_t key;
    std::uint64_t modifiers;
    bool primary;
  };
  const Case cases[] = {
      {{"gnome-terminal-server", "Gnome-terminal"}, ui::KeyCode::V, kCtrl | kShift, false},
      {{"Alacritty", "Alacritty"}, ui::KeyCode::V, kCtrl | kShift, false},
      {{"konsole", "konsole"}, ui::KeyCode::V, kCtrl | kShift, false},
      {{"xfce4-terminal", "Xfce4-terminal"}, ui::KeyCode::V, kCtrl | kShift, false},
      {{"st", "st-256color"}, ui::KeyCode::V, kCtrl | kShift, false},
      {{"xterm", "UXTerm"}, kInsert, kShift, true},
      {{"urxvt", "URxvt"}, kInsert, kShift, true},
      // Not terminals: a text editor, a browser, a window without a class.
      {{"gnome-text-editor", "Gnome-text-editor"}, ui::KeyCode::V, kCtrl, false},
      {{"Navigator", "firefox"}, ui::KeyCode::V, kCtrl, false},
      {{"", ""}, ui::KeyCode::V, kCtrl, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowClass.first + "/" + c.windowClass.second);
    desktop_->windowClass = c.windowClass;
    poster_->posted.clear();
    board_->offers = 0;
    EXPECT_EQ(pasteIntoPreviousWindow(), PasteOutcome::Pasted);
    const std::vector<Posted> chord{{c.key, c.modifiers, true}, {c.key, c.modifiers, false}};
    EXPECT_EQ(poster_->posted, chord);
    EXPECT_EQ(board_->offers, c.primary ? 1 : 0);
  }
}

// Shift+Insert without our text on the primary selection would paste what another application last
// selected: no key goes out.
TEST_F(PasteRoadTest, AnOldTerminalGetsNoKeyWhenThePrimarySelectionCannotBeTaken) {
  desktop_->windowClass = {"xterm", "XTerm"};
  board_->grants = false;
  EXPECT_EQ(pasteIntoPreviousWindow(), PasteOutcome::KeysNotPosted);
  EXPECT_TRUE(poster_->posted.empty());
}

}  // namespace
}  // namespace vl
