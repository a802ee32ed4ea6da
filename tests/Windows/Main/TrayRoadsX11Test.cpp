// clang-format off
// Our headers before Xlib's, whose macros (None, Bool, Status) would break them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "support/ProgramHistory.h"
#include "support/RoadTestSupport.h"
#include "support/TestSupport.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
// clang-format on

namespace vl::x11test {
namespace {

// A rectangle in root pixels.
struct Area {
  int x, y, width, height;
  bool holds(const Area& other) const {
    return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
           other.y + other.height <= y + height;
  }
};

Area areaOf(Display* display, ::Window window) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, window, &a)) return {};
  int x = 0, y = 0;
  ::Window child = None;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return {x, y, a.width, a.height};
}

// The program's icon docked in a tray: a mapped window of the program's inside another client's.
::Window dockedIcon(Display* display, ::Window parent, int depth = 0) {
  ::Window root = None, up = None, *children = nullptr;
  unsigned int count = 0;
  if (depth > 8 || !XQueryTree(display, parent, &root, &up, &children, &count)) return None;
  ::Window found = None;
  for (unsigned int i = 0; i < count && found == None; ++i) {
    XWindowAttributes a{};
    if (depth > 0 && isProgramWindow(display, children[i]) &&
        XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && !a.override_redirect) {
      found = children[i];
    } else {
      found = dockedIcon(display, children[i], depth + 1);
    }
  }
  if (children) XFree(children);
  return found;
}

// Monitors of the test display as `xrandr --setmonitor` makes them (a dock or an undock does the
// same), for as long as the object lives; the display's own single monitor comes back after.
class Monitors {
 public:
  struct Monitor {
    const char* name;
    Area area;
    bool primary;
  };
  Monitors(Display* display, const std::vector<Monitor>& monitors) : display_(display) {
    const ::Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    for (const Monitor& m : monitors) {
      XRRMonitorInfo* info = XRRAllocateMonitor(display, m.primary ? 1 : 0);
      info->name = XInternAtom(display, m.name, False);
      info->primary = m.primary;
      info->x = m.area.x;
      info->y = m.area.y;
      info->width = m.area.width;
      info->height = m.area.height;
      info->mwidth = m.area.width / 4;
      info->mheight = m.area.height / 4;
      // The primary one takes the display's output, which replaces the monitor the server made for it.
      if (m.primary && resources && resources->noutput > 0) info->outputs[0] = resources->outputs[0];
      XRRSetMonitor(display, root, info);
      names_.push_back(info->name);
      XRRFreeMonitors(info);
    }
    if (resources) XRRFreeScreenResources(resources);
    XSync(display, False);
  }
  ~Monitors() {
    for (Atom name : names_) XRRDeleteMonitor(display_, DefaultRootWindow(display_), name);
    XSync(display_, False);
  }
  int count() const {
    int n = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display_, DefaultRootWindow(display_), True, &n);
    if (info) XRRFreeMonitors(info);
    return n;
  }

 private:
  Display* display_;
  std::vector<Atom> names_;
};

class TrayRoadsX11Test : public RoadTest {
 protected:
  void TearDown() override {
    trayer_.reset();
    RoadTest::TearDown();
  }
  // The program, with no session bus: its icon goes to the XEmbed tray.
  void start() { ASSERT_NO_FATAL_FAILURE(launch(root_.path(), {"VELLISTO_LOG=debug"}, false)); }

  // A click on the icon at a point of the root, and the menu it opened; nullopt when none opened.
  // `whileShown` is called with the menu on screen.
  std::optional<Area> menuAfterClickAt(int x, int y, const std::function<void()>& whileShown = {}) {
    const std::vector<Popup> before = popups(keys_);
    clickAt(keys_, x, y);
    std::vector<Popup> opened;
    if (!waitUntil([&] { return !(opened = popups(keys_, before)).empty(); }, kProgramAnswerMs))
      return std::nullopt;
    // Shown, it takes the keyboard; Escape then closes it.
    EXPECT_TRUE(waitUntil([&] { return keyboardGrabbed(keys_); }));
    const Area menu = areaOf(keys_, opened.front().id);
    if (whileShown) whileShown();
    press({XK_Escape});
    EXPECT_TRUE(waitUntil([&] { return popups(keys_, before).empty(); })) << program_->errors();
    return menu;
  }

  test::TempDir root_{"vl-trayroads"};
  std::unique_ptr<DisplayHelper> trayer_;
};

// In a panel's tray that names no icon size and sizes its icons by their size hints (trayer), the icon
// docks as a square as thick as the panel, and a click anywhere on it opens the status menu.
TEST_F(TrayRoadsX11Test, InAPanelsTrayTheIconDocksAsThickAsThePanelAndOpensItsMenuAnywhere) {
  trayer_ = std::make_unique<DisplayHelper>(
      display_,
      std::vector<std::string>{"trayer", "--edge", "top", "--align", "left", "--height", "32", "--widthtype",
                               "request", "--SetDockType", "false", "--SetPartialStrut", "false"},
      [](Display* d) { return XGetSelectionOwner(d, XInternAtom(d, "_NET_SYSTEM_TRAY_S0", False)) != None; });
  if (!trayer_->running()) VL_SKIP_WITHOUT_DESKTOP(trayer_->failure());
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitUntil([&] { return program_->count("tray: icon docked in the system tray") > 0; }))
      << program_->errors();
  ::Window icon = None;
  Area area{};
  // The panel lays the icon out after it read the icon's hints, and again when they change.
  EXPECT_TRUE(waitUntil([&] {
    icon = dockedIcon(keys_, DefaultRootWindow(keys_));
    area = icon != None ? areaOf(keys_, icon) : Area{};
    return area.width >= 16 && area.width == area.height;
  })) << "the icon is "
      << area.width << "x" << area.height << "\n"
      << program_->errors();
  ASSERT_NE(icon, None);
  // Its right edge opens the menu as its middle does.
  for (int x : {area.x + area.width / 2, area.x + area.width - 2}) {
    SCOPED_TRACE(x - area.x);
    EXPECT_TRUE(menuAfterClickAt(x, area.y + area.height / 2).has_value()) << program_->errors();
  }
}

// With the primary monitor on the right, the status menu opens under the icon on whichever monitor
// the tray stands (the toolkit measures from the primary monitor, the X server from the root's corner),
// and so does the popover a paste without direct paste shows beside the icon.
TEST_F(TrayRoadsX11Test, TheStatusMenuAndThePastePopoverOpenBesideTheIconOnItsMonitor) {
  const Area left{0, 0, 500, 800}, right{500, 0, 780, 700};
  Monitors monitors(keys_, {{"vl-left", left, false}, {"vl-right", right, true}});
  ASSERT_EQ(monitors.count(), 2);
  struct Case {
    const char* what;
    int panelX, panelY;
    Area monitor;
  };
  const Case cases[] = {
      {"tray on the left monitor", 100, 20, left},
      {"tray on the primary monitor", 900, 300, right},
  };
  // Direct paste off: Return shows the popover that says to press Ctrl+V.
  const std::string settings = root_.path() + "/home/.config/vellisto";
  ASSERT_TRUE(files::createDirectories(settings));
  ASSERT_TRUE(files::atomicWrite(settings + "/Q4T8K2N6WZ.com.norrak.vellisto.json",
                                 R"({"119": false, "120": true})"));
  tray_.emplace(display_, 0xececec, cases[0].panelX, cases[0].panelY);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(copyKept(*program_, display_, "for the popover"));
  TestWindow editor(display_, "Editor");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (&c != &cases[0]) {
      // The panel moves: a new tray, which the icon docks in again.
      tray_.reset();
      tray_.emplace(display_, 0xececec, c.panelX, c.panelY);
    }
    const ::Window icon = tray_->accept(kProgramAnswerMs);
    ASSERT_NE(icon, None) << program_->errors();
    ASSERT_TRUE(waitUntil([&] { return tray_->iconCentre().has_value(); }));
    const Area at = areaOf(keys_, icon);
    const std::optional<Area> menu = menuAfterClickAt(at.x + at.width / 2, at.y + at.height / 2);
    ASSERT_TRUE(menu.has_value()) << program_->errors();
    // Its top-left corner at the icon's bottom-left one.
    EXPECT_NEAR(menu->x, at.x, 1) << "icon at " << at.x << "," << at.y;
    EXPECT_NEAR(menu->y, at.y + at.height, 1) << "icon at " << at.x << "," << at.y;
    EXPECT_TRUE(c.monitor.holds(*menu))
        << menu->x << "," << menu->y << " " << menu->width << "x" << menu->height;

    ASSERT_TRUE(inFront(editor));
    ASSERT_TRUE(showMain());
    const std::vector<Popup> before = popups(keys_);
    press({XK_Return});
    std::vector<Popup> shown;
    ASSERT_TRUE(waitUntil([&] { return !(shown = popups(keys_, before)).empty(); }, kProgramAnswerMs))
        << program_->errors();
    const Area popover = areaOf(keys_, shown.front().id);
    // Below or above the icon and across it (centred where the monitor's edge leaves room), on its
    // monitor.
    EXPECT_TRUE(popover.x <= at.x && popover.x + popover.width >= at.x + at.width) << popover.x;
    const int gap = popover.y >= at.y ? popover.y - (at.y + at.height) : at.y - (popover.y + popover.height);
    EXPECT_TRUE(gap >= 0 && gap < 24) << popover.y << " " << popover.height;
    EXPECT_TRUE(c.monitor.holds(popover))
        << popover.x << "," << popover.y << " " << popover.width << "x" << popover.height;
    // It goes by itself after a few seconds.
    ASSERT_TRUE(waitUntil([&] { return popups(keys_, before).empty(); })) << program_->errors();
  }
}

// The tray's desktop on a display of its own, large enough for a taller monitor docked later: Xvfb resizes
// its root only within the size it started at.
class DockRoadsX11Test : public TrayRoadsX11Test {
 protected:
  XvfbServer& server() override { return server_; }
  void TearDown() override {
    TrayRoadsX11Test::TearDown();
    wm_.reset();
    server_.stop();
  }

  // A click on the docked icon opens the status menu beside it, wholly on the icon's monitor: its left edge
  // at the icon's, its top at the icon's bottom, or where there is no room below, its bottom at the icon's
  // top (never over the icon, where a second click would choose a row). What the monitor shows with the
  // menu open goes to the gallery as `picture`.
  void menuBesideTheIcon(const Area& monitor, const std::string& picture) {
    const ::Window icon = tray_->accept(kProgramAnswerMs);
    ASSERT_NE(icon, None) << program_->errors();
    ASSERT_TRUE(waitUntil([&] { return tray_->iconCentre().has_value(); }));
    const Area at = areaOf(keys_, icon);
    const std::optional<Area> menu = menuAfterClickAt(at.x + at.width / 2, at.y + at.height / 2, [&] {
      writeScreenArea(keys_, monitor.x, monitor.y, monitor.width, monitor.height, picture);
    });
    ASSERT_TRUE(menu.has_value()) << program_->errors();
    const std::string where = "icon at " + std::to_string(at.x) + "," + std::to_string(at.y) + ", menu at " +
                              std::to_string(menu->x) + "," + std::to_string(menu->y);
    EXPECT_NEAR(menu->x, at.x, 1) << where;
    const bool roomBelow = at.y + at.height + menu->height <= monitor.y + monitor.height;
    EXPECT_NEAR(menu->y, roomBelow ? at.y + at.height : at.y - menu->height, 1) << where;
    EXPECT_TRUE(monitor.holds(*menu)) << where;
  }

  // With the pointer at a point of the root, the hot key shows the main window wholly on `monitor`; it is
  // hidden again after.
  ::testing::AssertionResult mainWindowOpensOn(const Area& monitor, int pointerX, int pointerY) {
    XWarpPointer(keys_, None, DefaultRootWindow(keys_), 0, 0, 0, 0, pointerX, pointerY);
    XSync(keys_, False);
    if (::testing::AssertionResult shown = showMain(); !shown) return shown;
    const ::Window main = window("Vellisto");
    Area place{};
    const bool on = waitUntil([&] { return monitor.holds(place = areaOf(keys_, main)); });
    press({XK_Escape});
    if (!waitUntil([&] { return !mapped("Vellisto"); }))
      return ::testing::AssertionFailure() << "Escape left the main window\n" << program_->errors();
    if (on) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the main window stood at " << place.x << "," << place.y << " "
                                         << place.width << "x" << place.height << "\n"
                                         << program_->errors();
  }

  XvfbServer server_{"5760x2160x24"};
};

// Monitor L, 1920 x 1080, bottom-aligned left of the primary R, 2560 x 1440, no monitor at the root's
// corner, a panel with the tray along L's bottom. Then a taller R is docked while the program runs: the
// root grows from 4480 x 1440 to 5760 x 2160 and L, bottom-aligned still, moves down with its panel. Every
// connection of the program measures against the root as it is: the status menu opens beside the icon on
// L before and after, and the main window on the monitor under the pointer.
TEST_F(DockRoadsX11Test, WhenATallerMonitorIsDockedTheMenuAndTheMainWindowOpenWhereTheyShould) {
  RootLayout layout(keys_);
  ASSERT_TRUE(layout.usable()) << "the test display has no RandR output";
  const Area left{0, 360, 1920, 1080}, right{1920, 0, 2560, 1440};
  ASSERT_TRUE(layout.set(4480, 1440,
                         {{"vl-left", left.x, left.y, left.width, left.height, false},
                          {"vl-right", right.x, right.y, right.width, right.height, true}}));
  tray_.emplace(display_, 0xececec, 112, 1400);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(program_->logged("monitors now vl-right 2560x1440+1920+0 (primary), vl-left 1920x1080+0+360"))
      << program_->errors();
  ASSERT_TRUE(program_->logged("work area now 4480x1440+0+0")) << program_->errors();
  ASSERT_NO_FATAL_FAILURE(menuBesideTheIcon(left, "dock-tray-menu-before"));
  // The user works on R: a click there chooses it for the main window.
  const std::size_t clicks = program_->count("placement: a click at");
  clickAt(keys_, 3200, 700);
  ASSERT_TRUE(program_->logged("placement: a click at", clicks)) << program_->errors();
  EXPECT_TRUE(mainWindowOpensOn(right, 3200, 700));

  const Area dockedLeft{0, 1080, 1920, 1080}, dockedRight{1920, 0, 3840, 2160};
  const std::size_t wholeRoot = program_->count("work area now 5760x2160+0+0");
  ASSERT_TRUE(
      layout.set(5760, 2160,
                 {{"vl-left", dockedLeft.x, dockedLeft.y, dockedLeft.width, dockedLeft.height, false},
                  {"vl-right", dockedRight.x, dockedRight.y, dockedRight.width, dockedRight.height, true}}));
  // Each notice has the program read the desktop as it is by then, halfway set up or not.
  ASSERT_TRUE(program_->logged("monitors now vl-right 3840x2160+1920+0 (primary), vl-left 1920x1080+0+1080"))
      << program_->errors();
  ASSERT_TRUE(program_->logged("work area now 5760x2160+0+0", wholeRoot)) << program_->errors();
  // R, clicked last, is another monitor now: the pointer, low on L, tells where the main window goes.
  EXPECT_TRUE(mainWindowOpensOn(dockedLeft, 960, 1800));
  tray_.reset();
  tray_.emplace(display_, 0xececec, 112, 2122);
  ASSERT_NO_FATAL_FAILURE(menuBesideTheIcon(dockedLeft, "dock-tray-menu-after"));
}

}  // namespace
}  // namespace vl::x11test
