// Word wrapping of plain text into lines of a given width, hyphenating long words, with a set of
// formatting characters that are copied but take no width.
#pragma once

#include <string>
#include <string_view>

#include "core/ebInterface.h"
#include "util/ebStringBuffer.h"

namespace halyard {

class TStringList;

// Breaks one text into lines.
class IWordwrapper : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{015CC8B7-9377-4101-B3E4-D3250AEA355B}";
  // Appends the wrapped lines to `list`; with `removeExistingCR` the text's own line breaks
  // become blanks first.
  virtual void Execute(TStringList& list, bool removeExistingCR) = 0;
};

// The word wrapper. Widths count code points; characters of the exclude set take none.
class TebWordwrapper : public TebInterfacedObject, public IWordwrapper {
 public:
  // Asserts lineLength > 10.
  TebWordwrapper(std::string_view text, const TCharSet& excludeChars, int lineLength);
  ~TebWordwrapper() override;

  void Execute(TStringList& list, bool removeExistingCR) override;

  int LineLength() const { return FLineLength; }
  void SetLineLength(int lineLength) { FLineLength = lineLength; }

 private:
  bool IsExcluded(char32_t codePoint) const;
  // Width of `text` without the excluded characters.
  int CountedLength(std::string_view text) const;
  // Byte offset of the end of the word of `text` that starts at FCursor, and its width.
  std::size_t ScanWord(std::string_view text, int& width) const;

  TCharSet FExcludeChars;
  std::string FInput;
  int FLineLength;
  std::size_t FCursor = 0;  // byte offset into FInput
  int FCurrentLineLength = 0;
  int FNextWordLength = 0;
};

TRef<IWordwrapper> CreateWordwrapper(std::string_view s, const TCharSet& excludeFromCount,
                                     int lineLength);
// When `lineLength` is less than the length of `s`: the wrapped lines joined by CR LF, with STX
// and ETX taking no width; otherwise `s` unchanged.
std::string WordwrapText(std::string_view s, int lineLength);

}  // namespace halyard
