// The MSH-18 declarations and the override of the preferred character set.
#include "modifiers/MSH18Decorators.h"

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ModifierConfig.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "hl7/IMSHGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/er7/HL7MsgEncodings.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7Combo.h"
#include "modifiers/DecoratorClasses.h"

namespace halyard {

// Writes a character set name into MSH-18 of messages that have just been copied to the output.
// Decorators come here with a row of this table, either their own or the one the override setting
// picks; the row says which names count as already declared and which encoding to declare. The
// header's templates find their row by position, 0 to 4, so reordering or inserting rows changes
// what existing decorators declare. The rows are static, so references to them stay valid.
const std::vector<TMSH18Charset>& MSH18Charsets() {
  static const std::vector<TMSH18Charset> charsets = {
      {"As is", {}, std::nullopt},
      {kHL7CharsetUTF8, {kHL7CharsetUTF8}, teUTF8},
      {kHL7Charset8859_1, {kHL7Charset8859_1}, teLatin1},
      {kHL7CharsetWindows1252, {kHL7CharsetWindows1252}, teWindows1252},
      {kHL7CharsetASCII, {kHL7CharsetASCII}, teASCII},
  };
  return charsets;
}

void CopyAndConvertMessage(const TMSH18Charset& charset, THL7MsgTranslator& source,
                           TIndividualMessageDecorator& output) {
  // The copy comes first because the checks below look at the output, not at the source, and for
  // "As is" it is the whole job.
  output.CopyCurrentMessage(source);
  if (!charset.TargetEncoding) return;
  THL7MsgTranslator& out = output.Output().HL7Decoder();
  // The whole output's first segment decides: a batch (FHS first) is declared nowhere, and once
  // the first message carries an accepted name the later ones are not declared again.
  if (out.GetCount() == 0 || out.GetSegmentName(0) != "MSH") return;
  TRef<IMSH> first = Supports<IMSH>(out.GetSegment(0));
  if (!first) return;
  const std::string current = first->Character_Set_count() > 0 ? first->GetCharacter_Set(0) : "";
  for (const std::string& accepted : charset.AcceptedCharsets)
    if (current == accepted) return;
  output.Output().HL7Message().SetMSH18EncodingValues(
      *charset.TargetEncoding, -1, THL7Message_ChangeMSH18RuleStrategy::ForceChange);
}

const TMSH18Charset& SelectMSH18Charset(const TMSH18Charset& preferred) {
  const std::string selector = FrameworkConfig()->ModifierConfig()->GetOverrideMSH18Selector();
  if (selector.empty()) return preferred;
  // "As is" can be named too: it returns the row without an encoding, so a decorator that prefers
  // UTF-8 then copies messages and declares nothing.
  for (const TMSH18Charset& charset : MSH18Charsets())
    if (selector == charset.NewCharset) return charset;
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(2, kOverrideMSH18SelectorNotFound, selector);
  return preferred;
}

void RegisterMSH18Decorators() {
// The class name itself becomes the registered name, so renaming a class also changes the name it
// is registered under.
#define HALYARD_REGISTER_MSH18(Name, Overridable) \
  RegisterDecoratorClass<Name>(#Name);            \
  RegisterDecoratorClass<Overridable>(#Overridable);
  HALYARD_REGISTER_MSH18(TSetMSH18CharsetLeaveAsIs, TOverridableSetMSH18CharsetLeaveAsIs)
  HALYARD_REGISTER_MSH18(TSetMSH18CharsetToUnicodeUTF8, TOverridableSetMSH18CharsetToUnicodeUTF8)
  HALYARD_REGISTER_MSH18(TSetMSH18CharsetTo88591, TOverridableSetMSH18CharsetTo88591)
  HALYARD_REGISTER_MSH18(TSetMSH18CharsetToWindows1252, TOverridableSetMSH18CharsetToWindows1252)
  HALYARD_REGISTER_MSH18(TSetMSH18CharsetToASCII, TOverridableSetMSH18CharsetToASCII)
#undef HALYARD_REGISTER_MSH18
}

}  // namespace halyard
