#pragma once

namespace vl {

// How a paste into another application ended.
enum class PasteOutcome { Pasted, FocusNotReturned, KeysNotPosted };

// The keyboard focus goes back to the window that was active before ours, once our windows just hidden
// are gone from the display; returns when it is there. False when it could not be given back.
[[nodiscard]] bool returnToPreviousWindow();

// The one road by which our windows paste into the application the user came from: the keyboard focus
// goes back to the window that was active before ours, and only once it is there do the paste keys
// (the chord that window takes, down and up) go out. Terminals read Ctrl+V as a control character (^V,
// which quotes the next key in a shell): known by their window class, most get Ctrl+Shift+V, and those
// of the xterm line, which paste only the primary selection, get Shift+Insert with the pasteboard's
// contents offered there too. Keys posted while the focus is anywhere else would land in a stranger's
// window, so nothing is posted then.
[[nodiscard]] PasteOutcome pasteIntoPreviousWindow();

}  // namespace vl
