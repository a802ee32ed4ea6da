#pragma once

#include <string_view>

namespace vl {

// How a paste into another application ended.
enum class PasteOutcome { Pasted, FocusNotReturned, KeysNotPosted };

// The keys that paste the clipboard in a window. Terminals read Ctrl+V as a control character (^V, which
// quotes the next key in a shell): most paste the clipboard with Ctrl+Shift+V, and the oldest ones paste
// only the primary selection, with Shift+Insert.
enum class PasteChord { ControlV, ControlShiftV, ShiftInsertPrimary };

// The chord for a window of that class (instance and class name, as WM_CLASS has them; case does not
// matter): terminals are known by their class, everything else takes Ctrl+V.
PasteChord pasteChordForWindowClass(std::string_view instance, std::string_view className);

// The keyboard focus goes back to the window that was active before ours, once our windows just hidden
// are gone from the display; returns when it is there. False when it could not be given back.
[[nodiscard]] bool returnToPreviousWindow();

// The one road by which our windows paste into the application the user came from: the keyboard focus
// goes back to the window that was active before ours, and only once it is there do the paste keys
// (the chord that window takes, down and up) go out. Keys posted while the focus is anywhere else would
// land in a stranger's window, so nothing is posted then.
[[nodiscard]] PasteOutcome pasteIntoPreviousWindow();

}  // namespace vl
