#include "platform/richtext/RichTextBuilder.h"

#include <utility>

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

namespace vl::ui {

void RichTextBuilder::setAttributes(const TextAttributes& attributes) {
  if (runsCapped_ || attributes == attributes_) return;
  attributes_ = attributes;
  changed_ = true;
}

void RichTextBuilder::append(std::string_view text) {
  if (text.empty() || bytesCapped_) return;
  // Readers append a character at a time: compare attributes only after they were set anew.
  if (std::exchange(changed_, false) && !(attributes_ == pendingAttributes_)) {
    flush();
    if (runs_ >= maxRuns_) {
      // Keeping every style of a hostile text would cost a run per character.
      runsCapped_ = true;
      attributes_ = pendingAttributes_;
      logWarningf("rich text: more than %zu styled runs; the rest keeps one style", maxRuns_);
    } else {
      pendingAttributes_ = attributes_;
    }
  }
  if (size() + text.size() > maxBytes_) {
    bytesCapped_ = true;
    logWarningf("rich text: longer than %zu bytes; the rest is left out", maxBytes_);
    return;
  }
  pending_.append(text);
}

void RichTextBuilder::appendCodePoint(char32_t c) {
  std::string encoded;
  appendCodePointAsUtf8(encoded, c);
  append(encoded);
}

char RichTextBuilder::lastByte() const { return pending_.empty() ? lastFlushed_ : pending_.back(); }

void RichTextBuilder::trimTrailingSpaces() {
  while (!pending_.empty() && pending_.back() == ' ') pending_.pop_back();
}

void RichTextBuilder::flush() {
  if (pending_.empty()) return;
  out_.append(pending_, pendingAttributes_);
  ++runs_;
  written_ += pending_.size();
  lastFlushed_ = pending_.back();
  pending_.clear();
}

AttributedString RichTextBuilder::finish() {
  flush();
  return std::move(out_);
}

}  // namespace vl::ui
