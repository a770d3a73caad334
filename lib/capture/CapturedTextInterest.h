// The part of a positioned text run that a rectangle of interest takes, shared by metafile and
// PDF pages so that both follow one rule: a run states count + 1 positions (each character's
// left, then the end); the characters whose positions lie inside are taken in order, the interest
// starts at the first inside position and ends at the first position after it that lies outside,
// else at the last position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halyard {

template <typename TText>
struct TCapturedInterest {
  // The first inside position; -1 when none is.
  std::int64_t Start = -1;
  std::int64_t Left = 0;
  std::int64_t Right = 0;
  TText Text;
};

// `inside(i)` tells whether position i lies inside the rectangle; `xs` holds text.size() + 1
// positions.
template <typename TText, typename TInside>
TCapturedInterest<TText> CapturedInterestOf(const TText& text, const std::vector<std::int64_t>& xs,
                                            TInside inside) {
  TCapturedInterest<TText> interest;
  bool rightSet = false;
  const std::size_t count = text.size();
  for (std::size_t i = 0; i <= count; ++i) {
    if (inside(i)) {
      if (interest.Start < 0) {
        interest.Start = static_cast<std::int64_t>(i);
        interest.Left = xs[i];
      }
      if (i < count) interest.Text += text[i];
    } else if (interest.Start >= 0 && !rightSet) {
      interest.Right = xs[i];
      rightSet = true;
    }
  }
  if (interest.Start >= 0 && !rightSet) interest.Right = xs[count];
  return interest;
}

}  // namespace halyard
