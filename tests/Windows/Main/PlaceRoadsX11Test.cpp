// clang-format off
// Our headers before Xlib's, whose macros (None, Bool, Status) would break them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Files.h"
#include "support/RoadTestSupport.h"
#include "support/TestSupport.h"
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
// clang-format on

namespace vl::x11test {
namespace {

// The main window: the pin tab bar's "+" while only the clipboard tab is there, then the first pin tab
// in its place; a panel's navigation bar's right item (OK).
constexpr Spot kAddPinTab{135, 20}, kFirstPinTab{175, 20}, kPanelRightItem{485, 22};
// The main window's bar right of its pin tabs, where a press drags the window.
constexpr Spot kBarBackground{600, 20};

// Where a window stands on the root, in pixels.
struct Place {
  int x = 0, y = 0, width = 0, height = 0;
  int bottom() const { return y + height; }
};
std::string text(const Place& p) {
  return std::to_string(p.width) + "x" + std::to_string(p.height) + "+" + std::to_string(p.x) + "+" +
         std::to_string(p.y);
}
bool wholly(const Place& p, int x, int y, int width, int height) {
  return p.x >= x && p.y >= y && p.x + p.width <= x + width && p.y + p.height <= y + height;
}

// Roads of placement through the assembled program under a window manager: where menus open, and where
// windows that open at a place of their own come to stand.
class PlaceRoadsX11Test : public RoadTest {
 protected:
  void start() { ASSERT_NO_FATAL_FAILURE(launch(root_.path(), {"VELLISTO_LOG=debug"}, true)); }
  // The window as it stands on screen with what the window manager put around it.
  Place outerOf(::Window w) {
    ::Window top = w;
    for (;;) {
      ::Window root = None, parent = None, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(keys_, top, &root, &parent, &children, &count)) break;
      if (children) XFree(children);
      if (parent == root || parent == None) break;
      top = parent;
    }
    XWindowAttributes a{};
    XGetWindowAttributes(keys_, top, &a);
    return {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
  }

  // Waits until the program holds the work area the window manager set for the monitors now: the manager
  // sets it once it has heard of them itself, which may be after the program has, and a window shown in
  // between is placed inside the area of the monitors before.
  ::testing::AssertionResult workAreaIs(const std::string& area) {
    constexpr std::string_view kLine = "work area now ";
    std::string last;
    const bool settled = waitUntil(
        [&] {
          const std::string text = program_->errors();
          const auto at = text.rfind(kLine);
          last = at == std::string::npos
                     ? ""
                     : text.substr(at + kLine.size(), text.find('\n', at) - at - kLine.size());
          return last == area;
        },
        kProgramAnswerMs);
    if (settled) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the work area is \"" << last << "\", not " << area << "\n"
                                         << program_->errors();
  }

  void preferencesFitsAt(int dpi);

  // Waits until what `measure` reads of a window (placeOf, outerOf) lies wholly inside the rect; says where
  // it stood when it did not.
  ::testing::AssertionResult comesWhollyInside(const std::function<Place()>& measure, int x, int y, int width,
                                               int height) {
    Place p;
    if (waitUntil([&] { return wholly(p = measure(), x, y, width, height); }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << text(p) << "\n" << program_->errors();
  }

  test::TempDir root_{"vl-placeroads"};
};

// Monitors on the test display's one screen, as a dock and an undock make them: each set by hand, the
// display's one output held by the monitor that stays (the others go), and after each change the RandR
// notice a real output change sends (the server sends none for monitors alone). What was set goes with
// the object.
class Monitors {
 public:
  explicit Monitors(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
    if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root_)) {
      if (resources->noutput > 0) output_ = resources->outputs[0];
      XRRFreeScreenResources(resources);
    }
  }
  ~Monitors() {
    for (const std::string& name : std::vector<std::string>(names_)) remove(name);
    announce();
  }
  void set(const std::string& name, int x, int y, int width, int height, bool primary, bool holdsOutput) {
    XRRMonitorInfo* m = XRRAllocateMonitor(display_, holdsOutput ? 1 : 0);
    m->name = XInternAtom(display_, name.c_str(), False);
    m->primary = primary ? True : False;
    m->automatic = False;
    m->x = x;
    m->y = y;
    m->width = width;
    m->height = height;
    m->mwidth = width * 254 / 960;  // 96 dpi
    m->mheight = height * 254 / 960;
    if (holdsOutput) m->outputs[0] = output_;
    XRRSetMonitor(display_, root_, m);
    XRRFreeMonitors(m);
    names_.push_back(name);
    XSync(display_, False);
  }
  void remove(const std::string& name) {
    XRRDeleteMonitor(display_, root_, XInternAtom(display_, name.c_str(), False));
    names_.erase(std::remove(names_.begin(), names_.end(), name), names_.end());
    XSync(display_, False);
  }
  // The notice of a changed configuration, as an output that came or went sends.
  void announce() {
    XRRSetOutputPrimary(display_, root_, None);
    XRRSetOutputPrimary(display_, root_, output_);
    XSync(display_, False);
  }
  bool usable() const { return output_ != None; }

 private:
  Display* display_;
  ::Window root_;
  RROutput output_ = None;
  std::vector<std::string> names_;
};

// The desktop's density as the X resources tell it (what xrdb sets), for as long as the object lives.
class Density {
 public:
  Density(Display* display, int dpi) : display_(display) {
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(display_, False);
  }
  ~Density() {
    XDeleteProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER);
    XSync(display_, False);
  }

 private:
  Display* display_;
};

// The main window's place on the root: borderless, it is its own frame.
Place placeOf(Display* display, ::Window window) {
  Place p;
  ::Window child = None;
  XWindowAttributes a{};
  XGetWindowAttributes(display, window, &a);
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &p.x, &p.y, &child);
  p.width = a.width;
  p.height = a.height;
  return p;
}
// A window manager that reparents the main window into a frame it places only afterwards, with no word
// to the window (it ends where it asked to be): the window's own configure event came while the frame
// still stood at the screen's corner. A pin tab's menu, right-clicked then, opens at the click.
TEST_F(PlaceRoadsX11Test, APinTabsMenuOpensAtTheClickWhereverTheFrameStoodWhenTheWindowWasConfigured) {
  ASSERT_NO_FATAL_FAILURE(start());
  TestWindow editor(display_, "Editor");
  ASSERT_TRUE(inFront(editor));
  ASSERT_TRUE(showMain());
  const ::Window main = window("Vellisto");
  click(main, kAddPinTab, kSlides);
  type("tickets");
  click(main, kPanelRightItem, kSlides);
  ASSERT_TRUE(waitUntil([&] { return !pinFolder("tickets").empty(); })) << program_->errors();

  // Played here with the manager kept out (override-redirect): the frame goes to the corner, the window
  // is configured in it, and once the program has read that (it answered a key typed after), the frame
  // goes back where it was, which moves the window on screen without an event of its own.
  ::Window root = None, frame = None, *children = nullptr;
  unsigned int count = 0;
  ASSERT_TRUE(XQueryTree(keys_, main, &root, &frame, &children, &count));
  if (children) XFree(children);
  ASSERT_NE(frame, root) << "the window manager did not reparent the main window";
  XWindowAttributes placed{};
  ASSERT_TRUE(XGetWindowAttributes(keys_, frame, &placed));
  auto keepManagerOut = [&](bool out) {
    XSetWindowAttributes a{};
    a.override_redirect = out ? True : False;
    for (::Window w : {frame, main}) XChangeWindowAttributes(keys_, w, CWOverrideRedirect, &a);
  };
  keepManagerOut(true);
  XMoveWindow(keys_, frame, 0, 0);
  XMoveWindow(keys_, main, 1, 0);
  XMoveWindow(keys_, main, 0, 0);
  XSync(keys_, False);
  ASSERT_TRUE(typeIntoSearch("z"));
  XMoveWindow(keys_, frame, placed.x, placed.y);
  keepManagerOut(false);
  XSync(keys_, False);
  ASSERT_TRUE(windowManagerCaughtUp(keys_));

  const auto [x, y] = onRoot(keys_, main, kFirstPinTab);
  const std::vector<Popup> before = popups(keys_);
  clickAt(keys_, x, y, Button3);
  std::vector<Popup> menus;
  ASSERT_TRUE(waitUntil([&] { return !(menus = popups(keys_, before)).empty(); })) << program_->errors();
  // Its top left at the click, where the pointer stands in its first row.
  EXPECT_LE(std::abs(menus.front().attributes.x - x), 2) << "click at " << x << ", " << y;
  EXPECT_LE(std::abs(menus.front().attributes.y - y), 2) << "click at " << x << ", " << y;
  press({XK_Escape});
}

// Preferences opens inside the work area of the 800-pixel-high screen, which a dock along the bottom
// edge makes shorter still: its frame with the title bar the window manager draws around it, the tallest
// pane showing.
TEST_F(PlaceRoadsX11Test, PreferencesOpensInsideTheWorkArea) {
  constexpr long kDockHeight = 48;
  const ::Window root = DefaultRootWindow(keys_);
  const int screenWidth = DisplayWidth(keys_, DefaultScreen(keys_));
  const int screenHeight = DisplayHeight(keys_, DefaultScreen(keys_));
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x303030;
  const ::Window dock = XCreateWindow(keys_, root, 0, screenHeight - kDockHeight, screenWidth, kDockHeight, 0,
                                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
  const Atom dockType = XInternAtom(keys_, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(keys_, dock, XInternAtom(keys_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dockType), 1);
  const long strut[12] = {0, 0, 0, kDockHeight, 0, 0, 0, 0, 0, 0, 0, screenWidth - 1};
  XChangeProperty(keys_, dock, XInternAtom(keys_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
  XSelectInput(keys_, root, PropertyChangeMask);
  XMapWindow(keys_, dock);
  XSync(keys_, False);
  auto workAreaHeight = [&]() -> long {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long height = -1;
    if (XGetWindowProperty(keys_, root, XInternAtom(keys_, "_NET_WORKAREA", False), 0, 4, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data && count >= 4) {
      height = reinterpret_cast<long*>(data)[3];
    }
    if (data) XFree(data);
    return height;
  };
  ASSERT_TRUE(waitOnEvents(keys_, PropertyChangeMask, [&] {
    return workAreaHeight() == screenHeight - kDockHeight;
  })) << "the window manager made no room for the dock";
  XSelectInput(keys_, root, NoEventMask);

  ASSERT_NO_FATAL_FAILURE(start());
  const ::Window preferences = openPreferences();
  ASSERT_NE(preferences, None) << program_->errors();
  // The General pane, the tallest, shows once the window has taken its height.
  ASSERT_TRUE(waitUntil([&] { return heightOf(preferences) > 500; })) << program_->errors();
  ASSERT_TRUE(windowManagerCaughtUp(keys_));
  const Place outer = outerOf(preferences);
  EXPECT_GE(outer.y, 0);
  EXPECT_LE(outer.bottom(), screenHeight - kDockHeight)
      << "from " << outer.y << ", " << outer.height << " high";
  EXPECT_GE(outer.x, 0);
  EXPECT_LE(outer.x + outer.width, screenWidth);
  XDestroyWindow(keys_, dock);
  XSync(keys_, False);
}

// A laptop that left its dock: the main window's place was remembered on the dock's large monitor
// (stored as earlier versions store it), and only the smaller panel at the corner is left. The place lies
// on the panel, but the window does not fit there: it opens wholly on the panel, its search field in
// view. Then the dock comes back while the window shows on it, and goes again: the window does not stay
// where the window manager left it, across the edge.
TEST_F(PlaceRoadsX11Test, TheMainWindowStaysWhollyOnTheMonitorsThatAreLeft) {
  Monitors monitors(keys_);
  ASSERT_TRUE(monitors.usable()) << "the test display has no RandR output";
  constexpr int kPanelWidth = 960, kPanelHeight = 540;
  monitors.set("panel", 0, 0, kPanelWidth, kPanelHeight, false, true);
  monitors.announce();
  // Dragged to 560, 40 on the 1280 x 800 dock: its bottom left 513 + 40 pixels below the dock's top.
  const std::string settings = root_.path() + "/home/.config/vellisto";
  ASSERT_TRUE(files::createDirectories(settings));
  ASSERT_TRUE(
      files::atomicWrite(settings + "/Q4T8K2N6WZ.com.norrak.vellisto.json", R"({"111": ["{560, 247}"]})"));
  XWarpPointer(keys_, None, DefaultRootWindow(keys_), 0, 0, 0, 0, 100, 100);
  XSync(keys_, False);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(showMain());
  const ::Window main = window("Vellisto");
  const auto mainPlace = [&] { return placeOf(keys_, main); };
  EXPECT_TRUE(comesWhollyInside(mainPlace, 0, 0, kPanelWidth, kPanelHeight));

  // Docked again, the window shown on the dock (the pointer there, past the panel's corner), then
  // undocked while it shows.
  press({XK_Escape});
  ASSERT_TRUE(waitUntil([&] { return !mapped("Vellisto"); }));
  const std::size_t seen = program_->count("monitors now");
  // The dock first in the server's list, as the monitor the toolkit measures from.
  monitors.set("dock", 0, 0, 1280, 800, true, false);
  monitors.remove("panel");
  monitors.set("panel", 0, 0, kPanelWidth, kPanelHeight, false, true);
  monitors.announce();
  ASSERT_TRUE(program_->logged("monitors now", seen)) << program_->errors();
  ASSERT_TRUE(workAreaIs("1280x800+0+0"));
  XWarpPointer(keys_, None, DefaultRootWindow(keys_), 0, 0, 0, 0, 1200, 700);
  XSync(keys_, False);
  ASSERT_TRUE(showMain());
  Place p;
  ASSERT_TRUE(waitUntil([&] { return !wholly(p = placeOf(keys_, main), 0, 0, kPanelWidth, kPanelHeight); }))
      << "centred on the dock, at " << text(p) << "\n"
      << program_->errors();
  const std::size_t docked = program_->count("monitors now");
  monitors.remove("dock");
  monitors.announce();
  ASSERT_TRUE(program_->logged("monitors now", docked)) << program_->errors();
  EXPECT_TRUE(comesWhollyInside(mainPlace, 0, 0, kPanelWidth, kPanelHeight));
}

// Preferences with its tallest pane, open on the dock when the laptop leaves it: the panel that is left
// is lower than the window, which is made to fit it, its pane scrolling, rather than only moved.
TEST_F(PlaceRoadsX11Test, PreferencesOpenWhenItsMonitorGoesIsMadeToFitTheOneLeft) {
  Monitors monitors(keys_);
  ASSERT_TRUE(monitors.usable()) << "the test display has no RandR output";
  constexpr int kPanelWidth = 960, kPanelHeight = 540;
  monitors.set("dock", 0, 0, 1280, 800, true, false);
  monitors.set("panel", 0, 0, kPanelWidth, kPanelHeight, false, true);
  monitors.announce();
  XWarpPointer(keys_, None, DefaultRootWindow(keys_), 0, 0, 0, 0, 1200, 700);
  XSync(keys_, False);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(workAreaIs("1280x800+0+0"));
  const ::Window preferences = openPreferences();
  ASSERT_NE(preferences, None) << program_->errors();
  ASSERT_TRUE(waitUntil([&] { return heightOf(preferences) > 500; })) << program_->errors();
  ASSERT_TRUE(windowManagerCaughtUp(keys_));
  ASSERT_GT(outerOf(preferences).height, kPanelHeight) << "the test needs a window taller than the panel";

  const std::size_t seen = program_->count("monitors now");
  monitors.remove("dock");
  monitors.announce();
  ASSERT_TRUE(program_->logged("monitors now", seen)) << program_->errors();
  EXPECT_TRUE(comesWhollyInside([&] { return outerOf(preferences); }, 0, 0, kPanelWidth, kPanelHeight));
  writeOnScreen(keys_, preferences, "preferences-monitor-gone");
}

// The primary monitor on the right: a place the main window was dragged to on the left monitor is still
// its place there once the right one goes (and the left one becomes the primary).
TEST_F(PlaceRoadsX11Test, APlaceRememberedBesideThePrimaryMonitorStaysWhenThePrimaryGoes) {
  Monitors monitors(keys_);
  ASSERT_TRUE(monitors.usable()) << "the test display has no RandR output";
  monitors.set("left", 0, 0, 700, 800, false, true);
  monitors.set("right", 700, 0, 580, 700, true, false);
  monitors.announce();
  XWarpPointer(keys_, None, DefaultRootWindow(keys_), 0, 0, 0, 0, 100, 400);
  XSync(keys_, False);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(showMain());
  const ::Window main = window("Vellisto");
  ASSERT_TRUE(windowManagerCaughtUp(keys_));
  const Place shown = placeOf(keys_, main);
  ASSERT_TRUE(wholly(shown, 0, 0, 700, 800)) << text(shown);

  // Dragged in two steps, each taken before the next, as a hand moves slower than the window follows.
  constexpr int kDx = -6, kDy = 120;
  const auto [x, y] = onRoot(keys_, main, kBarBackground);
  XTestFakeMotionEvent(keys_, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(keys_, Button1, True, CurrentTime);
  Place p;
  for (int step = 1; step <= 2; ++step) {
    XTestFakeMotionEvent(keys_, -1, x + kDx * step / 2, y + kDy * step / 2, CurrentTime);
    XSync(keys_, False);
    ASSERT_TRUE(waitUntil([&] {
      p = placeOf(keys_, main);
      return p.x == shown.x + kDx * step / 2 && p.y == shown.y + kDy * step / 2;
    })) << "dragged from "
        << text(shown) << " to " << text(p) << "\n"
        << program_->errors();
  }
  XTestFakeButtonEvent(keys_, Button1, False, CurrentTime);
  XSync(keys_, False);

  press({XK_Escape});
  ASSERT_TRUE(waitUntil([&] { return !mapped("Vellisto"); }));
  const std::size_t seen = program_->count("monitors now");
  monitors.remove("right");
  monitors.announce();
  ASSERT_TRUE(program_->logged("monitors now", seen)) << program_->errors();
  ASSERT_TRUE(showMain());
  EXPECT_TRUE(waitUntil([&] {
    p = placeOf(keys_, main);
    return p.x == shown.x + kDx && p.y == shown.y + kDy;
  })) << "dragged to "
      << shown.x + kDx << ", " << shown.y + kDy << ", shown at " << text(p) << "\n"
      << program_->errors();
}

// At 144 dpi the 1280 x 800 screen is 853 x 533 points, at 192 dpi 640 x 400, both smaller than
// Preferences with its tallest pane (650 points wide, near 600 high): the window is made to fit the
// screen, its frame, title bar and all, and its pane scrolls in it.
void PlaceRoadsX11Test::preferencesFitsAt(int dpi) {
  const Density denser(keys_, dpi);
  const int screenWidth = DisplayWidth(keys_, DefaultScreen(keys_));
  const int screenHeight = DisplayHeight(keys_, DefaultScreen(keys_));

  ASSERT_NO_FATAL_FAILURE(start());
  const ::Window preferences = openPreferences();
  ASSERT_NE(preferences, None) << program_->errors();
  // The General pane, the tallest, larger than at 96 dpi, had it not been made to fit.
  ASSERT_TRUE(waitUntil([&] { return heightOf(preferences) > 500; })) << program_->errors();
  ASSERT_TRUE(windowManagerCaughtUp(keys_));
  EXPECT_TRUE(comesWhollyInside([&] { return outerOf(preferences); }, 0, 0, screenWidth, screenHeight));
}

TEST_F(PlaceRoadsX11Test, AtOneAndAHalfTimesTheDensityPreferencesIsMadeToFitTheScreen) {
  preferencesFitsAt(144);
}

TEST_F(PlaceRoadsX11Test, AtTwiceTheDensityPreferencesIsMadeToFitTheScreen) { preferencesFitsAt(192); }

// At 192 dpi the 1280 x 800 screen is 640 x 400 points, smaller than the main window (680 x 513): it is
// made to fit the screen, its tabs and search field at its top, where the keys typed arrive.
TEST_F(PlaceRoadsX11Test, AtTwiceTheDensityTheMainWindowIsMadeToFitTheScreen) {
  const Density twice(keys_, 192);
  const int screenWidth = DisplayWidth(keys_, DefaultScreen(keys_));
  const int screenHeight = DisplayHeight(keys_, DefaultScreen(keys_));
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(showMain());
  const ::Window main = window("Vellisto");
  EXPECT_TRUE(comesWhollyInside([&] { return placeOf(keys_, main); }, 0, 0, screenWidth, screenHeight));
  EXPECT_TRUE(typeIntoSearch("fit")) << program_->errors();
}

}  // namespace
}  // namespace vl::x11test
