#pragma once

// clang-format off
// gtest before any X11 header: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/X11TestSupport.h"

// Keyboard layouts on a test display, and keys pressed there as a keyboard sends them: by key code.
// Header-only, for the suites that check what a layout does to our keys.
namespace vl::x11test {

// The layouts of a test display chosen with setxkbmap while the object lives; the layout the display had
// (and the first group) comes back at the end. Only the test display is touched.
class KeyboardLayout {
 public:
  explicit KeyboardLayout(std::string display) : display_(std::move(display)) {
    std::string query;
    if (FILE* out = ::popen(("setxkbmap -display '" + display_ + "' -query 2>/dev/null").c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, out)) query += buffer;
      usable_ = ::pclose(out) == 0;
    }
    std::istringstream lines(query);
    for (std::string line; std::getline(lines, line);) {
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      for (auto& [name, saved] : saved_) {
        if (line.compare(0, colon, name == "option" ? "options" : name) == 0) saved = value;
      }
    }
  }
  ~KeyboardLayout() {
    if (!changed_) return;
    lockGroup(0);
    // Every part named, an empty one too: setxkbmap keeps what it is not told.
    std::vector<std::string> args{"-option", ""};
    for (const auto& [name, value] : saved_) {
      if (value.empty() && (name == "rules" || name == "model")) continue;
      args.push_back("-" + name);
      args.push_back(value);
    }
    run(args);
  }
  KeyboardLayout(const KeyboardLayout&) = delete;
  KeyboardLayout& operator=(const KeyboardLayout&) = delete;

  // Whether setxkbmap runs against the display.
  bool usable() const { return usable_; }
  // setxkbmap -layout `layout` [-variant `variant`]; it returns once the server took the new keyboard.
  [[nodiscard]] bool set(const std::string& layout, const std::string& variant = "") {
    changed_ = true;
    return run({"-layout", layout, "-variant", variant});
  }
  // Locks the group a user switches to (0 the first layout, 1 the second).
  void lockGroup(unsigned int group) {
    if (Display* d = XOpenDisplay(display_.c_str())) {
      XkbLockGroup(d, XkbUseCoreKbd, group);
      XSync(d, False);
      XCloseDisplay(d);
    }
  }
  // The key that types `keysym` in the layout now, asked on a fresh connection; 0 when none does.
  unsigned int keyTyping(KeySym keysym) const {
    unsigned int code = 0;
    if (Display* d = XOpenDisplay(display_.c_str())) {
      code = XKeysymToKeycode(d, keysym);
      XCloseDisplay(d);
    }
    return code;
  }

 private:
  bool run(const std::vector<std::string>& args) {
    std::vector<std::string> all{"setxkbmap", "-display", display_};
    all.insert(all.end(), args.begin(), args.end());
    return runQuietly(std::move(all));
  }

  std::string display_;
  std::vector<std::pair<std::string, std::string>> saved_{
      {"rules", ""}, {"model", ""}, {"layout", ""}, {"variant", ""}, {"option", ""}};
  bool usable_ = false;
  bool changed_ = false;
};

// Presses the keys (hardware key codes) in order and lets them go in reverse; returns once the server
// has them.
inline void pressKeyCodes(Display* xtest, const std::vector<unsigned int>& keys) {
  for (unsigned int key : keys) XTestFakeKeyEvent(xtest, key, True, CurrentTime);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) XTestFakeKeyEvent(xtest, *it, False, CurrentTime);
  XSync(xtest, False);
}

}  // namespace vl::x11test
