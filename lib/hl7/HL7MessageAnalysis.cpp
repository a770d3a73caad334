// The message analyser and its testers, one per kind of message.
#include "hl7/HL7MessageAnalysis.h"

#include <array>
#include <string_view>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7ComboBase.h"
#include "hl7/HL7DecoderComponent.h"
#include "hl7/HL7MsgTran.h"
#include "hl7/HL7OBXSignature.h"
#include "hl7/HL7TypesBase.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"

namespace halyard {

namespace {

// OBR-4 identifiers that mark a tunnelled message, a file and a command message.
constexpr const char* kTunnelledService = "QD_TUNNELLED";
constexpr const char* kFileService = "QD_FILE";
constexpr const char* kCommandService = "CLANG_CLANG_VUDU";

// Diagnostic service sections (OBR-24) of results that are not investigations; the radiology
// sections are the same without "PHY" and "OTH".
constexpr std::array<std::string_view, 11> kOtherDiagnosticServSectIDs = {
    "PHY", "OTH", "CUS", "CT", "NMS", "NMR", "OUS", "RAD", "RX", "RUS", "VUS"};
// Index of "CUS", so the radiology tester starts past "PHY" and "OTH". The order of the array
// matters: those two must stay in front, and a section added before "CUS" moves this index.
constexpr std::size_t kFirstRadiologySection = 2;

// ---------------------------------------------------------------------------------------------
// Reading the scope

template <class I, class Pred>
bool AnySegmentNamed(THL7Translator& decoder, std::string_view name, Pred pred) {
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    // The name is compared before the segment is fetched, so segments of other names are passed
    // over without asking the decoder for an object.
    if (decoder.GetSegmentName(index) != name) continue;
    // A segment that does not offer the interface is skipped, so pred is never handed a null
    // reference. The first segment that satisfies it ends the search.
    if (TRef<I> segment = Supports<I>(decoder.GetSegment(index)); segment && pred(segment))
      return true;
  }
  return false;
}

// The identifier must match exactly, including case: "QD_FILE" is found, "qd_file" is not. One
// matching OBR anywhere in the scope is enough.
bool AnyOBRWithService(THL7Translator& decoder, std::string_view identifier) {
  return AnySegmentNamed<IOBR>(decoder, "OBR", [&](const TRef<IOBR>& obr) {
    return obr->GetUniversal_Service_ID()->GetIdentifier() == identifier;
  });
}

// The first segment named OBR decides alone. If it does not support IOBR the result is null, and
// later OBRs are not tried, so callers see the same answer as for a scope without any OBR.
TRef<IOBR> FirstOBR(THL7Translator& decoder) {
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (decoder.GetSegmentName(index) == "OBR") return Supports<IOBR>(decoder.GetSegment(index));
  return nullptr;
}

bool ScopeStartsWithMSH(THL7Translator& decoder) {
  return decoder.GetCount() > 0 && decoder.GetSegmentName(0) == "MSH";
}

// For testers that cannot work without a header. The name check comes first so that GetSegment(0)
// is not reached with an empty scope; the second assertion covers a segment named MSH that does
// not support the interface.
TRef<IMSH> RequiredMSH(THL7Translator& decoder) {
  HALYARD_ASSERT(ScopeStartsWithMSH(decoder), kScopeMustStartWithMSH);
  TRef<IMSH> msh = Supports<IMSH>(decoder.GetSegment(0));
  HALYARD_ASSERT(msh, kScopeMustStartWithMSH);
  return msh;
}

std::string MessageTypeOf(THL7Translator& decoder) {
  return RequiredMSH(decoder)->GetMessage_Type()->GetMessageType();
}

// ---------------------------------------------------------------------------------------------
// The testers

class TTunnelledMessageTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtTunnelled; }
  bool SingleMessageContains(THL7Translator& decoder) override {
    return AnyOBRWithService(decoder, kTunnelledService);
  }
};

// Decides on the message type in MSH alone. Like the REF testers it goes through RequiredMSH, so a
// scope that does not begin with MSH is an assertion failure and not a plain "no".
class TMDMGenericTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtMDM; }
  bool SingleMessageContains(THL7Translator& decoder) override {
    return MessageTypeOf(decoder) == "MDM";
  }
};

class TREFGenericTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtREFGeneric; }
  bool SingleMessageContains(THL7Translator& decoder) override {
    return MessageTypeOf(decoder) == "REF";
  }
};

// Narrows the generic REF test by version: " 2.4 " passes after trimming, "2.4.1" does not.
// Whatever passes here passes the generic tester too, so SingleMessageType reports whichever of
// the two kinds has the lower enum value.
class TREF_v2_4_Tester : public TREFGenericTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtREF_2_4; }
  bool SingleMessageContains(THL7Translator& decoder) override {
    return TREFGenericTester::SingleMessageContains(decoder) &&
           Trim(RequiredMSH(decoder)->GetVersionID()->GetVersionID()) == "2.4";
  }
};

class TSignatureTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtSignature; }
  bool SingleMessageContains(THL7Translator& decoder) override {
    return AnySegmentNamed<IOBX>(decoder, "OBX",
                                 [](const TRef<IOBX>& obx) { return OBXSignatureType(obx) != 0; });
  }
};

class TFileTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtFile; }
  bool SingleMessageContains(THL7Translator& decoder) override {
    return AnyOBRWithService(decoder, kFileService);
  }
};

// A result whose first OBR names a section that is not one of the other sections (compared in
// upper case); a message without OBR counts as one, an empty section does not.
class TNonClinicalNonRadiologyMessageTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtInvestigation; }
  bool SingleMessageContains(THL7Translator& decoder) override {
    TRef<IOBR> obr = FirstOBR(decoder);
    if (!obr) return true;
    const std::string section = obr->GetDiagnostic_Serv_Sect_ID();
    if (section.empty()) return false;
    // With section "ct" the upper-case form "CT" is in the list and the answer is false; a section
    // such as "LAB" is not in it and counts as an investigation.
    const std::string upper = UpperCase(section);
    for (std::string_view other : kOtherDiagnosticServSectIDs)
      if (upper == other) return false;
    return true;
  }
};

// Looks at the trigger event, not the message type. A scope without a leading MSH is answered with
// false here, where the MDM and REF testers assert.
class TEncapsulatedPITTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtEncapsulatedPIT; }
  bool SingleMessageContains(THL7Translator& decoder) override {
    if (!ScopeStartsWithMSH(decoder)) return false;
    TRef<IMSH> msh = Supports<IMSH>(decoder.GetSegment(0));
    return msh && msh->GetMessage_Type()->GetTriggerEvent() == "PIT";
  }
};

class TQDCommand : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtCommand; }
  bool SingleMessageContains(THL7Translator& decoder) override {
    return AnyOBRWithService(decoder, kCommandService);
  }
};

// The first OBR's section is exactly one of the radiology sections.
class TRadiologyMessageTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtRadiology; }
  bool SingleMessageContains(THL7Translator& decoder) override {
    TRef<IOBR> obr = FirstOBR(decoder);
    if (!obr) return false;
    const std::string section = obr->GetDiagnostic_Serv_Sect_ID();
    // The section is compared as it stands: "CT" matches, "ct" does not. "PHY" and "OTH" lie
    // before the starting index, so they are neither radiology here nor an investigation in the
    // other tester.
    for (std::size_t index = kFirstRadiologySection; index < kOtherDiagnosticServSectIDs.size();
         ++index)
      if (section == kOtherDiagnosticServSectIDs[index]) return true;
    return false;
  }
};

// Each kind has its own case and there is no default, so a value outside the list falls through to
// the exception. A new kind needs a case here, and kLastResultType must still name the highest
// one. rtNone gets the base tester, which answers false for every message.
std::unique_ptr<THL7MessageTypeTester> NewTester(THL7ResultType kind) {
  switch (kind) {
    case THL7ResultType::rtNone: return std::make_unique<THL7MessageTypeTester>();
    case THL7ResultType::rtImage: return std::make_unique<TImageFileTester>();
    case THL7ResultType::rtTunnelled: return std::make_unique<TTunnelledMessageTester>();
    case THL7ResultType::rtMDM: return std::make_unique<TMDMGenericTester>();
    case THL7ResultType::rtREF_2_4: return std::make_unique<TREF_v2_4_Tester>();
    case THL7ResultType::rtREFGeneric: return std::make_unique<TREFGenericTester>();
    case THL7ResultType::rtSignature: return std::make_unique<TSignatureTester>();
    case THL7ResultType::rtFile: return std::make_unique<TFileTester>();
    case THL7ResultType::rtInvestigation:
      return std::make_unique<TNonClinicalNonRadiologyMessageTester>();
    case THL7ResultType::rtEncapsulatedPIT: return std::make_unique<TEncapsulatedPITTester>();
    case THL7ResultType::rtCommand: return std::make_unique<TQDCommand>();
    case THL7ResultType::rtRadiology: return std::make_unique<TRadiologyMessageTester>();
  }
  throw Exception(kNewEvaluationType);
}

// Upper bound of the loops in MessageContains and SingleMessageType, which walk the kinds as
// integers. It has to be the highest enum value: a kind above it would never be tested, and a gap
// below it would reach the exception in NewTester.
constexpr THL7ResultType kLastResultType = THL7ResultType::rtRadiology;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Testers with a public face

bool THL7MessageTypeTester::SingleMessageContains(THL7Translator&) { return false; }

bool TImageFileTester::SingleMessageContains(THL7Translator& decoder) {
  return AnySegmentNamed<IOBX>(decoder, "OBX", [](const TRef<IOBX>& obx) {
    return IsImageOBX(obx) || IsRPImageOBX(obx);
  });
}

// OBX-2 is checked first, then only the first value is examined. The two out variables start as
// "none", so a call that leaves them alone yields false; the subtype is needed for the call but
// plays no part in the answer.
bool TImageFileTester::IsImageOBX(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() != "ED") return false;
  TRef<IHL7ED> value = Supports<IHL7ED>(obx->GetObservation_Value(0));
  if (!value) return false;
  THL7ED_Type type = THL7ED_Type::edNone;
  THL7ED_SubType subType = THL7ED_SubType::stNone;
  value->DataTypesPresent(type, subType);
  return type == THL7ED_Type::edImage || type == THL7ED_Type::edNonScannedImage ||
         type == THL7ED_Type::edScannedDocument || type == THL7ED_Type::edScannedImage;
}

// The reference-pointer counterpart of IsImageOBX. SameText ignores case, so "image" and "IMAGE"
// both match, and a value without the IHL7RP interface gives false.
bool TImageFileTester::IsRPImageOBX(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() != "RP") return false;
  TRef<IHL7RP> value = Supports<IHL7RP>(obx->GetObservation_Value(0));
  return value && SameText(value->GetTypeOfData(), "Image");
}

// ---------------------------------------------------------------------------------------------
// The analyser

THl7MessageAnalyser::THl7MessageAnalyser() : FEvaluationObject(NewTester(THL7ResultType::rtNone)) {}

THl7MessageAnalyser::~THl7MessageAnalyser() = default;

THL7ResultType THl7MessageAnalyser::EvaluationType() const {
  HALYARD_ASSERT(FEvaluationObject, kNoEvaluationTester);
  return FEvaluationObject->EvaluationType();
}

// Asking for the kind already in place keeps the present tester, so testing many messages for one
// kind builds it once.
void THl7MessageAnalyser::SetEvaluationType(THL7ResultType value) {
  if (FEvaluationObject && FEvaluationObject->EvaluationType() == value) return;
  // Made before the old tester goes, so a refused kind leaves the analyser as it was.
  std::unique_ptr<THL7MessageTypeTester> tester = NewTester(value);
  FEvaluationObject = std::move(tester);
}

// Leaves the analyser set to resultType, so EvaluationType afterwards reports the kind tested
// last. When MessageContains returns true, that is the kind that matched.
bool THl7MessageAnalyser::SingleMessageContains(THL7Translator& decoder,
                                                THL7ResultType resultType) {
  SetEvaluationType(resultType);
  return FEvaluationObject->SingleMessageContains(decoder);
}

// Goes through the messages in order and, within each, through the wanted kinds from the lowest
// value up, stopping at the first hit. An empty set of kinds therefore gives false without running
// a tester.
bool THl7MessageAnalyser::MessageContains(THL7MsgTranslator& decoder,
                                          THL7ResultTypes resultTypes) {
  const bool wasIndividual = decoder.IndividualMessages();
  const std::int32_t oldIndex = decoder.MessageIndex();
  // The old index is put back while individual mode is on, the mode in which the loop moved it,
  // and only then does the caller's own mode return.
  auto restore = [&] {
    decoder.SetIndividualMessages(true);
    decoder.SetMessageIndex(oldIndex);
    decoder.SetIndividualMessages(wasIndividual);
  };
  bool found = false;
  try {
    // Switched on before the count is read, so that the count and the indexes below belong to the
    // same mode and each tester sees one message as its scope.
    decoder.SetIndividualMessages(true);
    const std::int32_t messageCount = decoder.MessageCount();
    for (std::int32_t message = 0; message < messageCount && !found; ++message) {
      decoder.SetMessageIndex(message);
      for (int kind = 0; kind <= static_cast<int>(kLastResultType) && !found; ++kind) {
        const auto resultType = static_cast<THL7ResultType>(kind);
        if (resultTypes.Contains(resultType))
          found = SingleMessageContains(decoder, resultType);
      }
    }
  } catch (...) {
    // A tester can throw, for example when a message does not begin with MSH. The caller's decoder
    // is put back before the exception goes on.
    restore();
    throw;
  }
  restore();
  return found;
}

bool THl7MessageAnalyser::MessageContains(THL7ComboBase& combo, THL7ResultTypes resultTypes) {
  return MessageContains(combo.HL7Decoder(), resultTypes);
}

// The text is loaded into a combo of its own that lives until the answer is known, so no decoder
// of the caller is touched.
bool THl7MessageAnalyser::MessageContains(const std::string& hl7Message,
                                          THL7ResultTypes resultTypes) {
  THL7ComboBase combo;
  combo.HL7Message().SetHL7MessageString(hl7Message);
  return MessageContains(combo, resultTypes);
}

// Tests the decoder's current scope and does not switch to individual messages itself. Unless the
// MDM and both REF kinds are excluded, that scope must begin with MSH.
THL7ResultType THl7MessageAnalyser::SingleMessageType(THL7Translator& decoder,
                                                      THL7ResultTypes excludedEvaluationTypes) {
  // Every kind not excluded is tested, highest first, so the lowest match is the one kept.
  THL7ResultType result = THL7ResultType::rtNone;
  // All kinds are run even after a match, so the analyser ends on the lowest kind not excluded,
  // which need not be the result; callers should use the return value and not EvaluationType.
  for (int kind = static_cast<int>(kLastResultType); kind >= 1; --kind) {
    const auto resultType = static_cast<THL7ResultType>(kind);
    if (excludedEvaluationTypes.Contains(resultType)) continue;
    if (SingleMessageContains(decoder, resultType)) result = resultType;
  }
  return result;
}

TRef<IHL7MessageAnalyser> CreateMessageAnalyser() {
  return TRef<IHL7MessageAnalyser>(MakeRef<THl7MessageAnalyser>());
}

}  // namespace halyard
