#include "panel/panel_tag_cuts.h"

#include <array>
#include <cstddef>
#include <functional>
#include <queue>

namespace trivane {

namespace {

// The kinds in the order they are served.
constexpr std::u16string_view kKinds = u"mdant";
constexpr char16_t kOpen = u'<';
constexpr char16_t kClose = u'>';

using TMinHeap = std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>>;

// The text as a linked list over its original positions, so a cut costs only the characters it
// removes. Positions keep their order, so "after" in the list is "after" in the original text.
class TTagCutter {
 public:
  explicit TTagCutter(std::u16string_view text)
      : text_(text),
        end_(text.size()),
        next_(text.size()),
        prev_(text.size()),
        alive_(text.size(), true),
        close_(text.size() + 1) {
    for (std::size_t i = 0; i < end_; ++i) {
      next_[i] = i + 1;
      prev_[i] = i == 0 ? end_ : i - 1;
      close_[i] = text_[i] == kClose ? i : i + 1;
      Propose(i);
    }
    close_[end_] = end_;
  }

  std::vector<TPanelTagCut> Run() {
    std::vector<TPanelTagCut> cuts;
    for (;;) {
      bool cut = false;
      for (std::size_t kind = 0; kind < kKinds.size() && !cut; ++kind) {
        const std::size_t open = FirstOpening(kind);
        if (open == end_) continue;
        const std::size_t close = FirstCloseFrom(open);
        if (close == end_) continue;
        cuts.push_back(Cut(open, close));
        cut = true;
      }
      if (!cut) return cuts;
    }
  }

 private:
  // Remembers At as a candidate opening when it is "<" and the next character is a kind letter.
  void Propose(std::size_t at) {
    if (text_[at] != kOpen || next_[at] == end_) return;
    const std::size_t kind = kKinds.find(text_[next_[at]]);
    if (kind != std::u16string_view::npos) openings_[kind].push(at);
  }

  bool Opens(std::size_t at, std::size_t kind) const {
    return alive_[at] && next_[at] != end_ && text_[next_[at]] == kKinds[kind];
  }

  // Candidates go stale when a cut removes them or changes what follows them; an opening that
  // a later join forms is proposed again then, so dropping stale ones loses nothing.
  std::size_t FirstOpening(std::size_t kind) {
    TMinHeap& heap = openings_[kind];
    while (!heap.empty() && !Opens(heap.top(), kind)) heap.pop();
    return heap.empty() ? end_ : heap.top();
  }

  // The first ">" still in the text at or after At: each removed ">" points past itself, and
  // the chains are shortened as they are followed.
  std::size_t FirstCloseFrom(std::size_t at) {
    std::size_t root = at;
    while (close_[root] != root) root = close_[root];
    while (close_[at] != root) {
      const std::size_t up = close_[at];
      close_[at] = root;
      at = up;
    }
    return root;
  }

  TPanelTagCut Cut(std::size_t open, std::size_t close) {
    const std::size_t letter = next_[open];
    TPanelTagCut cut{text_[letter], {}};
    for (std::size_t i = next_[letter]; i != close; i = next_[i]) cut.Rest.push_back(text_[i]);
    const std::size_t before = prev_[open];
    const std::size_t after = next_[close];
    for (std::size_t i = open;; i = next_[i]) {
      alive_[i] = false;
      if (text_[i] == kClose) close_[i] = i + 1;
      if (i == close) break;
    }
    if (before != end_) next_[before] = after;
    if (after != end_) prev_[after] = before;
    if (before != end_) Propose(before);
    return cut;
  }

  std::u16string_view text_;
  std::size_t end_;  // the position past the text: "none" for every link
  std::vector<std::size_t> next_;
  std::vector<std::size_t> prev_;
  std::vector<bool> alive_;
  std::vector<std::size_t> close_;
  std::array<TMinHeap, kKinds.size()> openings_;
};

}  // namespace

std::vector<TPanelTagCut> CutRequestTags(std::u16string_view Request) {
  return TTagCutter(Request).Run();
}

}  // namespace trivane
