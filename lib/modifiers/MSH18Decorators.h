// Decorators that declare the character set of each outgoing message in MSH-18: a fixed one, or
// a preferred one that the installation's "MODIFIERS"/"OverrideMSH18Selector" may replace. They
// write MSH-18 only; the text is not re-encoded here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Encoding.h"
#include "modifiers/DisplayDecorators.h"

namespace halyard {

inline constexpr const char* kOverrideMSH18SelectorNotFound =
    "OverrideMSH18Selector not found, using preferred charset. Invalid config is in data value.";

// One declared character set: its MSH-18 name, the MSH-18 values that count as already set, and
// its text encoding (none for "As is", which only copies).
struct TMSH18Charset {
  const char* NewCharset;
  std::vector<std::string> AcceptedCharsets;
  std::optional<TTextEncoding> TargetEncoding;
};

// The charsets an override may name, in the order they are tried: "As is", "UNICODE UTF-8",
// "8859/1", "Windows-1252", "ASCII".
const std::vector<TMSH18Charset>& MSH18Charsets();

// Copies the current message of `source` into `output` and, unless the output's first segment
// is no MSH or its first MSH-18 repetition already is one of the accepted names (exactly),
// writes the charset's name into MSH-18 of every MSH of version 2.3 or later (or unknown).
void CopyAndConvertMessage(const TMSH18Charset& charset, THL7MsgTranslator& source,
                           TIndividualMessageDecorator& output);

// The charset of `preferred`, or the one "OverrideMSH18Selector" names exactly; a name that is
// none of them is logged at level 2 and the preferred one kept.
const TMSH18Charset& SelectMSH18Charset(const TMSH18Charset& preferred);

class TSetMSH18CharsetBase : public TIndividualMessageDecorator {
 public:
  using TIndividualMessageDecorator::TIndividualMessageDecorator;
};

// `Index` is the charset's place in MSH18Charsets().
template <class Derived, std::size_t Index>
class TSetMSH18Charset : public TDecoratorOf<Derived, TSetMSH18CharsetBase> {
 public:
  using TDecoratorOf<Derived, TSetMSH18CharsetBase>::TDecoratorOf;
  static const TMSH18Charset& Charset() { return MSH18Charsets()[Index]; }
  static std::string GetNewCharset() { return Charset().NewCharset; }
  static std::string DisplayName() { return "Set MSH-18 Charset to " + GetNewCharset(); }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override {
    CopyAndConvertMessage(Charset(), *translator, *this);
  }
};

template <class Derived, class Preferred>
class TOverridableSetMSH18Charset : public TDecoratorOf<Derived, TSetMSH18CharsetBase> {
 public:
  using TDecoratorOf<Derived, TSetMSH18CharsetBase>::TDecoratorOf;
  static std::string DisplayName() { return Preferred::DisplayName() + " (Overridable)"; }

 protected:
  // The setting is read for each message, so a change applies from the next one.
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override {
    CopyAndConvertMessage(SelectMSH18Charset(Preferred::Charset()), *translator, *this);
  }
};

#define HALYARD_MSH18_CHARSET(Name, Index, Overridable)                       \
  class Name : public TSetMSH18Charset<Name, Index> {                         \
   public:                                                                    \
    using TSetMSH18Charset::TSetMSH18Charset;                                 \
  };                                                                          \
  class Overridable : public TOverridableSetMSH18Charset<Overridable, Name> { \
   public:                                                                    \
    using TOverridableSetMSH18Charset::TOverridableSetMSH18Charset;           \
  };
HALYARD_MSH18_CHARSET(TSetMSH18CharsetLeaveAsIs, 0, TOverridableSetMSH18CharsetLeaveAsIs)
HALYARD_MSH18_CHARSET(TSetMSH18CharsetToUnicodeUTF8, 1, TOverridableSetMSH18CharsetToUnicodeUTF8)
HALYARD_MSH18_CHARSET(TSetMSH18CharsetTo88591, 2, TOverridableSetMSH18CharsetTo88591)
HALYARD_MSH18_CHARSET(TSetMSH18CharsetToWindows1252, 3, TOverridableSetMSH18CharsetToWindows1252)
HALYARD_MSH18_CHARSET(TSetMSH18CharsetToASCII, 4, TOverridableSetMSH18CharsetToASCII)
#undef HALYARD_MSH18_CHARSET

void RegisterMSH18Decorators();

}  // namespace halyard
