#include "platform/system/PasteRoad.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/system/KeyEventPoster.h"
#include "platform/system/Pasteboard.h"
#include "platform/system/desktop/Workspace.h"
#include "platform/ui/view/Event.h"
#include "platform/ui/window/WindowServer.h"

namespace vl {

namespace {

constexpr int kFlushWaitMs = 1000;

// The key code of the key X11 knows as Insert.
constexpr std::uint16_t kInsertKey = 114;

// Terminals of the xterm and rxvt line, by instance or class name, between spaces: Shift+Insert pastes
// the primary selection, and nothing pastes the clipboard without configuration.
constexpr std::string_view kPrimaryTerminals = " xterm uxterm rxvt urxvt rxvt-unicode mrxvt aterm eterm ";
// Terminals that paste the clipboard with Ctrl+Shift+V. Names with "terminal" in them need no entry.
constexpr std::string_view kClipboardTerminals =
    " gnome-terminal-server konsole kitty alacritty tilix terminator lxterminal qterminal terminology sakura"
    " guake tilda roxterm st st-256color org.wezfurlong.wezterm wezterm kgx org.gnome.console ptyxis"
    " org.gnome.ptyxis termite cool-retro-term hyper com.raggesilver.blackbox ";

bool listed(std::string_view names, const std::string& name) {
  return !name.empty() && name.find(' ') == std::string::npos && names.find(" " + name + " ") != names.npos;
}

enum class PasteChord { ControlV, ControlShiftV, ShiftInsertPrimary };

const char* nameOf(PasteChord chord) {
  switch (chord) {
    case PasteChord::ControlShiftV:
      return "Ctrl+Shift+V";
    case PasteChord::ShiftInsertPrimary:
      return "Shift+Insert";
    case PasteChord::ControlV:
      break;
  }
  return "Ctrl+V";
}

// The chord for a window of that class (instance and class name as WM_CLASS has them; case does not
// matter): terminals are known by their class, everything else takes Ctrl+V.
PasteChord pasteChordForWindowClass(std::string_view instance, std::string_view className) {
  const std::string names[] = {lowercase(instance), lowercase(className)};
  for (const std::string& name : names) {
    if (listed(kPrimaryTerminals, name)) return PasteChord::ShiftInsertPrimary;
  }
  for (const std::string& name : names) {
    if (listed(kClipboardTerminals, name) || name.find("terminal") != std::string::npos)
      return PasteChord::ControlShiftV;
  }
  return PasteChord::ControlV;
}

}  // namespace

bool returnToPreviousWindow() {
  // Our windows just hidden must be gone on the display before the focus is asked back: withdrawn
  // later, the window manager would choose a window for the focus after it granted ours (another window
  // of ours, as Preferences), and the paste keys would land there.
  if (ui::WindowServer* server = ui::WindowServer::installed();
      server && !server->flushToDisplay(kFlushWaitMs))
    logWarning("paste: our windows' changes were slow to reach the display; asking for the focus anyway");
  return Workspace::shared()->giveFocusBack();
}

PasteOutcome pasteIntoPreviousWindow() {
  if (!returnToPreviousWindow()) return PasteOutcome::FocusNotReturned;
  const auto [instance, className] = Workspace::shared()->previousWindowClass();
  const PasteChord chord = pasteChordForWindowClass(instance, className);
  std::uint16_t key = ui::KeyCode::V;
  std::uint64_t modifiers = ui::ModifierFlags::Command;
  if (chord == PasteChord::ControlShiftV) {
    modifiers |= ui::ModifierFlags::Shift;
  } else if (chord == PasteChord::ShiftInsertPrimary) {
    // Shift+Insert would paste whatever another application last selected.
    if (!Pasteboard::general()->offerAsPrimarySelection()) {
      logWarning("paste: the primary selection could not be taken for a terminal; no keys sent");
      return PasteOutcome::KeysNotPosted;
    }
    key = kInsertKey;
    modifiers = ui::ModifierFlags::Shift;
  }
  // The class is the other client's text: it stays out of the log.
  if (chord != PasteChord::ControlV) logDebugf("paste: %s, as the terminal takes it", nameOf(chord));
  std::shared_ptr<KeyEventPoster> poster = KeyEventPoster::shared();
  const bool down = poster->postKeyEvent(key, modifiers, true);
  // The key-up goes out even after a failed key-down, so a half-posted chord cannot leave a key held.
  const bool up = poster->postKeyEvent(key, modifiers, false);
  return down && up ? PasteOutcome::Pasted : PasteOutcome::KeysNotPosted;
}

}  // namespace vl
