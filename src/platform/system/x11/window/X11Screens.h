#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/window/Screen.h"

// Xlib itself stays out of this header: its macros clash with the toolkit's names.
typedef struct _XDisplay Display;

namespace vl::x11 {

// A rectangle in X root pixels (top-left origin).
struct PixelRect {
  long x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

struct Monitor {
  PixelRect frame;
  bool primary = false;
  std::string name;
  bool operator==(const Monitor&) const = default;
};

// Between X root pixels and the toolkit's screen points (bottom-left origin, `scale` pixels per point;
// see screenSpaceFor for where (0, 0) lies).
class ScreenSpace {
 public:
  ScreenSpace() = default;
  ScreenSpace(const PixelRect& mainMonitor, double scale);
  double scale() const { return scale_; }
  ui::Rect toToolkit(const PixelRect& r) const;
  // Rounded to whole pixels; a size below one pixel becomes one pixel, and sizes are capped at what X
  // can address (32767), so no frame the toolkit holds makes a request the server refuses.
  PixelRect toPixels(const ui::Rect& r) const;
  bool operator==(const ScreenSpace&) const = default;

 private:
  long mainX_ = 0;
  long mainBottom_ = 0;
  double scale_ = 1;
};

// The toolkit's screens: the primary monitor first (the first one when none is primary), each visible
// frame the monitor less what lies outside the work area. Without monitors, one screen of `rootSize`.
std::vector<ui::Screen> screensFromMonitors(std::vector<Monitor> monitors, std::optional<PixelRect> workArea,
                                            const PixelRect& root, double scale);
// The space the screens above are measured in: x from the root's left edge, y up from the bottom of the
// monitor at the root's top-left corner (the root's bottom when none is there), whichever is primary.
ScreenSpace screenSpaceFor(const std::vector<Monitor>& monitors, const PixelRect& root, double scale);

// The backing scale the window server last read from the desktop; 1 before. Any thread.
double desktopScale();
void setDesktopScale(double scale);

// The root window and the RandR monitors as the server has them now, asked over `dpy`. Every connection
// measures with these: Xlib's DisplayWidth and DisplayHeight keep the root's size as the connection last
// heard of it, which for a connection that does not follow RandR's notices is the size at its opening, and
// with no monitor at the root's corner a stale height shifts every point (see screenSpaceFor).
// `nameOf` names a monitor from its atom; without it the names stay empty. No monitors without RandR.
PixelRect rootNow(Display* dpy);
std::vector<Monitor> monitorsNow(Display* dpy,
                                 const std::function<std::string(unsigned long atom)>& nameOf = {});

// A point in root pixels of `dpy` (top-left origin) as the toolkit's screens measure it, with the root and
// the monitors read from the display now. For threads that own an X connection but not the screens.
ui::Point toolkitPointOfRoot(Display* dpy, int rootX, int rootY, double scale);

}  // namespace vl::x11
