// The pieces of text read from a captured page on their way to form-field values: one piece with
// where it stood and how it was drawn, the per-field lists of them, and the orders that sort them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/Graphics.h"

namespace halyard {

// One piece of page text. Immutable: a changed text is a new piece with the old geometry.
class TImageText {
 public:
  TImageText(std::string aText, const TRect& aRect, int aFontHeight, int aSpaceWidth)
      : FText(std::move(aText)), FRect(aRect), FFontHeight(aFontHeight), FSpaceWidth(aSpaceWidth) {}

  // The font record's height (negative: character height), 0 for the device's default font.
  int FontHeight() const { return FFontHeight; }
  // Page coordinates as the page states them; (-1, -1, -1, -1) for a value-only entry.
  const TRect& Rect() const { return FRect; }
  int SpaceWidth() const { return FSpaceWidth; }
  const std::string& Text() const { return FText; }

 private:
  std::string FText;
  TRect FRect;
  int FFontHeight;
  int FSpaceWidth;
};

// The rectangle of an entry that stands for a value rather than for text on the page.
inline constexpr TRect kValueOnlyRect = {-1, -1, -1, -1};

using TImageTextList = std::vector<TImageText>;
// Field name (exact, case-sensitive) to the field's pieces.
using TFieldDictionary = std::map<std::string, TImageTextList>;

// Sub-IDs of captured observations (strict, unlike the lenient order segments sort by in
// hl7/model): 1 < 1.1 < 1.2 < 1.10 < 2; "01" equals "1". Equal
// texts give 0 unparsed; a component that is not an integer raises EConvertError.
int CompareDottedSubIDs(const std::string& a, const std::string& b);

// Raises EConvertError unless `subID` is empty or dotted integers.
void CheckDottedSubID(const std::string& subID);

// By top, then by left (the difference of the values, as a sign).
int CompareTopLeft(const TImageText& a, const TImageText& b);
// Reading order: pieces whose vertical extents overlap strictly are on one line and go by left;
// others go by top.
int CompareLine(const TImageText& a, const TImageText& b);
// A.Top < B.Bottom and B.Top < A.Bottom: touching edges do not overlap.
bool OverlapsVertically(const TRect& a, const TRect& b);

// Stable sorts by those orders.
void SortTopLeft(TImageTextList& list);
void SortLines(TImageTextList& list);

}  // namespace halyard
