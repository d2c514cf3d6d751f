#pragma once

// The part of a text configuration that is still to be coded. Section readers consume lines
// from its front; it only narrows a view of the caller's text, so coding stays linear in the
// length of the text however many lines it has.

#include <concepts>
#include <string>
#include <string_view>

#include "config/config_keywords.h"

namespace trivane {

class TConfigText {
 public:
  explicit TConfigText(std::u16string_view Text) : text_(Text) {}
  // Only a view is kept: the text must outlive the reader.
  template <typename T>
  requires std::same_as<T, std::u16string>
  explicit TConfigText(T&&) = delete;

  bool Empty() const { return text_.empty(); }

  // The text before the first CR LF, or all of it.
  std::u16string_view FirstLine() const { return text_.substr(0, text_.find(cCrLf)); }

  // Drops the first line with its CR LF; without a CR LF nothing is left.
  void DelLine() {
    const std::size_t at = text_.find(cCrLf);
    if (at == std::u16string_view::npos) {
      text_ = {};
    } else {
      text_.remove_prefix(at + cCrLf.size());
    }
  }

  std::u16string_view Rest() const { return text_; }

 private:
  std::u16string_view text_;
};

}  // namespace trivane
