#include "platform/system/x11/input/X11HotKeyCenter.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "platform/foundation/Log.h"
#include "platform/system/x11/input/X11KeyMap.h"

namespace vl {

namespace {

constexpr int kCallTimeoutMs = 3000;

}  // namespace

std::shared_ptr<X11HotKeyCenter> X11HotKeyCenter::create(const std::string& displayName) {
  auto display = x11::X11Display::open(displayName);
  if (!display) return nullptr;
  std::shared_ptr<X11HotKeyCenter> center(new X11HotKeyCenter(std::move(display)));
  center->start();
  return center;
}

X11HotKeyCenter::X11HotKeyCenter(std::unique_ptr<x11::X11Display> display) : loop_(std::move(display)) {}

X11HotKeyCenter::~X11HotKeyCenter() { loop_.stop(); }

void X11HotKeyCenter::start() {
  Display* dpy = loop_.display().get();
  // Held keys repeat as presses only, without the releases in between, so a held hot key fires once.
  XkbSetDetectableAutoRepeat(dpy, True, nullptr);
  numLockMask_ = readNumLockMask();
  loop_.start("vl-x11-hotkeys", [this](XEvent& e) { onEvent(e); });
}

unsigned int X11HotKeyCenter::readNumLockMask() {
  Display* dpy = loop_.display().get();
  unsigned int mask = Mod2Mask;
  const unsigned int numLock = XKeysymToKeycode(dpy, XK_Num_Lock);
  if (XModifierKeymap* map = XGetModifierMapping(dpy)) {
    for (int mod = 0; numLock && mod < 8; ++mod) {
      for (int i = 0; i < map->max_keypermod; ++i) {
        if (map->modifiermap[mod * map->max_keypermod + i] == numLock) mask = 1u << mod;
      }
    }
    XFreeModifiermap(map);
  }
  return mask;
}

bool X11HotKeyCenter::grabCombination(std::uint16_t keyCode, std::uint64_t modifierFlags) {
  auto grabbed = loop_.call<bool>([=, this] { return grab(keyCode, modifierFlags); }, kCallTimeoutMs);
  return grabbed.value_or(false);
}

void X11HotKeyCenter::releaseCombination(std::uint16_t keyCode, std::uint64_t modifierFlags) {
  loop_.call<bool>(
      [=, this] {
        ungrab(keyCode, modifierFlags);
        return true;
      },
      kCallTimeoutMs);
}

bool X11HotKeyCenter::grab(std::uint16_t keyCode, std::uint64_t modifierFlags) {
  const unsigned int keycode = x11::xKeyCodeFor(loop_.display().get(), keyCode);
  if (keycode == 0) {
    logWarningf("hot key: key code %u has no key on this keyboard", keyCode);
    return false;
  }
  if (!grabKey(keycode, x11::stateForFlags(modifierFlags), numLockMask_)) {
    return false;
  }
  grabs_[{keyCode, modifierFlags}] = Grab{keycode, numLockMask_};
  return true;
}

void X11HotKeyCenter::ungrab(std::uint16_t keyCode, std::uint64_t modifierFlags) {
  auto it = grabs_.find({keyCode, modifierFlags});
  if (it == grabs_.end()) return;
  // The key grabbed, not the one that types the combination now: the layout may have changed since.
  if (it->second.xKeyCode != 0)
    ungrabKey(it->second.xKeyCode, x11::stateForFlags(modifierFlags), it->second.numLock);
  grabs_.erase(it);
}

bool X11HotKeyCenter::grabKey(unsigned int xKeyCode, unsigned int mods, unsigned int numLock) {
  x11::X11Display& x = loop_.display();
  x11::X11ErrorTrap trap(x.get());
  for (unsigned int locks : {0u, unsigned(LockMask), numLock, LockMask | numLock}) {
    XGrabKey(x.get(), static_cast<int>(xKeyCode), mods | locks, x.root(), False, GrabModeAsync,
             GrabModeAsync);
  }
  if (trap.sync()) return true;
  if (trap.errorCode() != BadAccess)
    logWarningf("hot key: grabbing X key %u failed with error %d", xKeyCode, trap.errorCode());
  // Some of the four may have been granted; none may stay behind a refusal.
  ungrabKey(xKeyCode, mods, numLock);
  return false;
}

void X11HotKeyCenter::ungrabKey(unsigned int xKeyCode, unsigned int mods, unsigned int numLock) {
  x11::X11Display& x = loop_.display();
  x11::X11ErrorTrap trap(x.get());
  for (unsigned int locks : {0u, unsigned(LockMask), numLock, LockMask | numLock}) {
    XUngrabKey(x.get(), static_cast<int>(xKeyCode), mods | locks, x.root());
  }
  trap.sync();
}

void X11HotKeyCenter::keyboardChanged() {
  // Xlib reads the new layout at the next look-up; the server keeps every grab on the key it was made
  // on, where the combination's key may no longer be.
  const unsigned int numLock = readNumLockMask();
  numLockMask_ = numLock;
  Display* dpy = loop_.display().get();
  std::map<std::pair<std::uint16_t, std::uint64_t>, unsigned int> moving;
  for (auto& [combination, held] : grabs_) {
    const unsigned int keycode = x11::xKeyCodeFor(dpy, combination.first);
    if (keycode == held.xKeyCode && (keycode == 0 || numLock == held.numLock)) continue;
    moving[combination] = keycode;
    // All are let go before any is taken again: two hot keys may swap their keys.
    if (held.xKeyCode != 0) ungrabKey(held.xKeyCode, x11::stateForFlags(combination.second), held.numLock);
    held = Grab{};
  }
  for (const auto& [combination, keycode] : moving) {
    const auto& [keyCode, flags] = combination;
    if (keycode == 0) {
      logWarningf("hot key: key code %u has no key in the new keyboard layout; not held until one has",
                  keyCode);
      continue;
    }
    if (!grabKey(keycode, x11::stateForFlags(flags), numLock)) {
      logWarningf(
          "hot key: key %u flags 0x%llx could not follow the new keyboard layout to X key %u (held "
          "by another application?)",
          keyCode, static_cast<unsigned long long>(flags), keycode);
      continue;
    }
    grabs_[combination] = Grab{keycode, numLock};
    logf("hot key: key %u flags 0x%llx follows the new keyboard layout to X key %u", keyCode,
         static_cast<unsigned long long>(flags), keycode);
  }
}

void X11HotKeyCenter::onEvent(XEvent& event) {
  if (event.type == MappingNotify) {
    if (event.xmapping.request == MappingPointer) return;
    XRefreshKeyboardMapping(&event.xmapping);
    keyboardChanged();
    return;
  }
  if (event.type == KeyRelease) {
    down_.erase(event.xkey.keycode);
    return;
  }
  if (event.type != KeyPress) return;
  // A press of a key that is still down is the key repeating. Repeats come many times a second, so an
  // entry older than that is a release this client never saw, and the press is a new one.
  auto it = down_.find(event.xkey.keycode);
  const bool repeat = it != down_.end() && event.xkey.time - it->second < 600;
  down_[event.xkey.keycode] = event.xkey.time;
  if (repeat) return;
  onPress(event.xkey);
}

void X11HotKeyCenter::onPress(const XKeyEvent& key) {
  // The grab that brought the press names the combination: the press of a key grabbed for V is V,
  // whatever group of the layout is active.
  const std::uint64_t flags = significantFlags(x11::flagsForState(key.state));
  for (const auto& [combination, held] : grabs_) {
    if (held.xKeyCode != key.keycode || combination.second != flags) continue;
    if (deliverPress(combination.first, combination.second)) return;
    break;
  }
  // A press only comes through a grab of ours; one that no hot key takes is said, never dropped unseen.
  logWarningf("hot key: a press of X key %u (state 0x%x) grabbed for no hot key of ours", key.keycode,
              key.state);
}

}  // namespace vl
