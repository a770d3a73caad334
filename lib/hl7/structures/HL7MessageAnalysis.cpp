// The message analyser and its testers, one per kind of message.
#include "hl7/structures/HL7MessageAnalysis.h"

#include <array>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/segments/HL7MSHMessageObjects.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/segments/HL7OBRMessageObjects.h"
#include "hl7/segments/HL7OBXMessageObjects.h"
#include "hl7/structures/HL7OBXSignature.h"
#include "hl7/types/HL7TypesBase.h"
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
constexpr std::size_t kFirstRadiologySection = 2;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading the scope

// Reads each part of the scope (the header, the OBR and the OBX facts the testers ask about) on
// first use, so that SingleMessageType reads every segment once instead of once per tester.
class THL7MessageScope {
 public:
  struct TOBXFacts {
    bool Image = false;
    std::int32_t Signature = 0;
  };

  explicit THL7MessageScope(THL7Translator& decoder) : FDecoder(decoder) {}

  bool StartsWithMSH() {
    ReadNames();
    return !FNames.empty() && FNames.front() == "MSH";
  }
  // The MSH of a scope starting with one; otherwise the assertion of the header testers.
  IMSH& RequiredMSH() {
    HALYARD_ASSERT(StartsWithMSH(), kScopeMustStartWithMSH);
    if (!FMSH) FMSH = Supports<IMSH>(FDecoder.GetSegment(0));
    HALYARD_ASSERT(FMSH, kScopeMustStartWithMSH);
    return *FMSH;
  }
  const std::string& MessageType() {
    if (!FMessageTypeRead) {
      if (DirectMSH()) {
        FMessageType = FieldView(0, kMSHMessageTypeField, 1);
        FTriggerEvent = FieldView(0, kMSHMessageTypeField, 2);
      } else {
        TRef<IHL7MSG> type = RequiredMSH().GetMessage_Type();
        FMessageType = type->GetMessageType();
        FTriggerEvent = type->GetTriggerEvent();
      }
      FMessageTypeRead = true;
    }
    return FMessageType;
  }
  const std::string& TriggerEvent() {
    MessageType();
    return FTriggerEvent;
  }
  const std::string& VersionID() {
    if (!FVersionRead) {
      FVersionID = DirectMSH() ? std::string(FieldView(0, kMSHVersionField, 1, 1))
                               : RequiredMSH().GetVersionID()->GetVersionID();
      FVersionRead = true;
    }
    return FVersionID;
  }

  // OBR-4 identifiers of every OBR, in order.
  const std::vector<std::string>& OBRServices() {
    ReadOBRs();
    return FOBRServices;
  }
  // OBR-24 of the first OBR; false when there is no OBR.
  bool FirstOBRSection(std::string& section) {
    ReadOBRs();
    section = FFirstOBRSection;
    return !FOBRServices.empty();
  }

  const std::vector<TOBXFacts>& OBXs() {
    if (FOBXRead) return FOBX;
    ReadNames();
    for (std::size_t index = 0; index < FNames.size(); ++index) {
      if (std::string_view(FNames[index]) != "OBX") continue;
      const auto position = static_cast<std::int32_t>(index);
      TRef<IOBX> obx;
      std::string valueType;
      if (ReadsDirectly<THL7OBX, IOBX>(position, FOBXDirect)) {
        // OBX-2, "TX" read as "FT" as the segment reads it.
        valueType = FieldView(position, kOBXValueTypeField, 0);
        if (std::string_view(valueType) == "TX") valueType = "FT";
      } else {
        obx = Supports<IOBX>(FDecoder.GetSegment(position));
        if (!obx) continue;
        valueType = obx->GetValue_Type();
      }
      const std::string_view type = valueType;
      const bool isImageType = type == "ED" || type == "RP";
      const bool isSignatureType = SignatureValueType(type);
      // Read directly, the segment is fetched only for the value or the identifier.
      if (!obx && (isImageType || isSignatureType))
        obx = Supports<IOBX>(FDecoder.GetSegment(position));
      TOBXFacts facts;
      facts.Image = (type == "ED" && IsImageValue(obx)) || (type == "RP" && IsRPImageValue(obx));
      // The identifier of an OBX whose value type no signature has is not read.
      if (isSignatureType)
        facts.Signature =
            OBXSignatureType(obx->GetObservation_Identifier()->GetIdentifier(), valueType);
      FOBX.push_back(facts);
    }
    FOBXRead = true;
    return FOBX;
  }

  static bool IsImageValue(const TRef<IOBX>& obx) {
    TRef<IHL7ED> value = Supports<IHL7ED>(obx->GetObservation_Value(0));
    if (!value) return false;
    THL7ED_Type type = THL7ED_Type::edNone;
    THL7ED_SubType subType = THL7ED_SubType::stNone;
    value->DataTypesPresent(type, subType);
    return type == THL7ED_Type::edImage || type == THL7ED_Type::edNonScannedImage ||
           type == THL7ED_Type::edScannedDocument || type == THL7ED_Type::edScannedImage;
  }
  static bool IsRPImageValue(const TRef<IOBX>& obx) {
    TRef<IHL7RP> value = Supports<IHL7RP>(obx->GetObservation_Value(0));
    return value && SameText(value->GetTypeOfData(), "Image");
  }

 private:
  // Whether a segment type is known to read as its standard class does.
  enum class TDirect { Unknown, Yes, No };

  // Cursor field numbers; the header's field 1 is its encoding characters.
  static constexpr std::int32_t kMSHMessageTypeField = 8;
  static constexpr std::int32_t kMSHVersionField = 11;
  static constexpr std::int32_t kOBXValueTypeField = 2;
  static constexpr std::int32_t kOBRServiceField = 4;
  static constexpr std::int32_t kOBRSectionField = 24;

  // Whether the segments with the name of the one at `index` can be read from the message's
  // text: the translator is the message translator over a plain message, and the segment object
  // for that name is exactly the standard class T (one fetch per name and scope decides, as the
  // object's class follows from the name). The reads then give what the object's getters give.
  template <class T, class I>
  bool ReadsDirectly(std::int32_t index, TDirect& known) {
    if (known == TDirect::Unknown) {
      known = TDirect::No;
      if (!FDirectChecked) {
        FDirectChecked = true;
        FTranslator = dynamic_cast<THL7MsgTranslator*>(&FDecoder);
        if (FTranslator)
          FMessage = dynamic_cast<THL7_Message*>(FTranslator->GetHL7Message().get());
      }
      if (FMessage) {
        TRef<I> segment = Supports<I>(FDecoder.GetSegment(index));
        if (segment && typeid(*segment) == typeid(T)) known = TDirect::Yes;
      }
    }
    return known == TDirect::Yes;
  }
  // The text of the first repeat of a field (or of one of its components) of the segment at
  // `index`, escapes decoded as a typed read decodes them; the cursor is left there as a typed
  // read leaves it.
  std::string_view FieldView(std::int32_t index, std::int32_t field, std::int32_t component,
                             std::int32_t subComponent = 0) {
    FMessage->RestorePosition(
        {FTranslator->ToAbsoluteIndex(index), field, 0, component, subComponent});
    return FMessage->HL7FieldView(FScratch);
  }

  // The header read from the text; asserts a scope starting with MSH as RequiredMSH does.
  bool DirectMSH() {
    HALYARD_ASSERT(StartsWithMSH(), kScopeMustStartWithMSH);
    return ReadsDirectly<THL7MSH, IMSH>(0, FMSHDirect);
  }

  // IsSignatureValueType, remembered for the last value type (the OBX of a message mostly share
  // theirs).
  bool SignatureValueType(std::string_view valueType) {
    if (!FSignatureTypeKnown || valueType != FSignatureType) {
      FSignatureType = valueType;
      FSignatureTypeIs = IsSignatureValueType(valueType);
      FSignatureTypeKnown = true;
    }
    return FSignatureTypeIs;
  }

  void ReadNames() {
    if (FNamesRead) return;
    const std::int32_t count = FDecoder.GetCount();
    FNames.reserve(static_cast<std::size_t>(count));
    for (std::int32_t index = 0; index < count; ++index)
      FNames.push_back(FDecoder.GetSegmentName(index));
    FNamesRead = true;
  }
  void ReadOBRs() {
    if (FOBRRead) return;
    ReadNames();
    for (std::size_t index = 0; index < FNames.size(); ++index) {
      if (std::string_view(FNames[index]) != "OBR") continue;
      const auto position = static_cast<std::int32_t>(index);
      if (ReadsDirectly<THL7OBR, IOBR>(position, FOBRDirect)) {
        if (FOBRServices.empty())
          FFirstOBRSection = FieldView(position, kOBRSectionField, 0);
        FOBRServices.emplace_back(FieldView(position, kOBRServiceField, 1));
        continue;
      }
      TRef<IOBR> obr = Supports<IOBR>(FDecoder.GetSegment(position));
      if (!obr) continue;
      if (FOBRServices.empty()) FFirstOBRSection = obr->GetDiagnostic_Serv_Sect_ID();
      FOBRServices.push_back(obr->GetUniversal_Service_ID()->GetIdentifier());
    }
    FOBRRead = true;
  }

  THL7Translator& FDecoder;
  bool FDirectChecked = false;
  THL7MsgTranslator* FTranslator = nullptr;
  THL7_Message* FMessage = nullptr;
  TDirect FMSHDirect = TDirect::Unknown;
  TDirect FOBXDirect = TDirect::Unknown;
  TDirect FOBRDirect = TDirect::Unknown;
  std::string FScratch;
  bool FSignatureTypeKnown = false;
  std::string FSignatureType;
  bool FSignatureTypeIs = false;
  bool FNamesRead = false;
  std::vector<std::string> FNames;
  TRef<IMSH> FMSH;
  bool FMessageTypeRead = false;
  std::string FMessageType;
  std::string FTriggerEvent;
  bool FVersionRead = false;
  std::string FVersionID;
  bool FOBRRead = false;
  std::vector<std::string> FOBRServices;
  std::string FFirstOBRSection;
  bool FOBXRead = false;
  std::vector<TOBXFacts> FOBX;
};

namespace {

bool AnyOBRWithService(THL7MessageScope& scope, std::string_view identifier) {
  for (const std::string& service : scope.OBRServices())
    if (service == identifier) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// The testers

class TTunnelledMessageTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtTunnelled; }
  bool ScopeContains(THL7MessageScope& scope) override {
    return AnyOBRWithService(scope, kTunnelledService);
  }
};

class TMDMGenericTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtMDM; }
  bool ScopeContains(THL7MessageScope& scope) override { return scope.MessageType() == "MDM"; }
};

class TREFGenericTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtREFGeneric; }
  bool ScopeContains(THL7MessageScope& scope) override { return scope.MessageType() == "REF"; }
};

class TREF_v2_4_Tester : public TREFGenericTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtREF_2_4; }
  bool ScopeContains(THL7MessageScope& scope) override {
    return TREFGenericTester::ScopeContains(scope) && Trim(scope.VersionID()) == "2.4";
  }
};

class TSignatureTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtSignature; }
  bool ScopeContains(THL7MessageScope& scope) override {
    for (const THL7MessageScope::TOBXFacts& obx : scope.OBXs())
      if (obx.Signature != 0) return true;
    return false;
  }
};

class TFileTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtFile; }
  bool ScopeContains(THL7MessageScope& scope) override {
    return AnyOBRWithService(scope, kFileService);
  }
};

// A result whose first OBR names a section that is not one of the other sections (compared in
// upper case); a message without OBR counts as one, an empty section does not.
class TNonClinicalNonRadiologyMessageTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtInvestigation; }
  bool ScopeContains(THL7MessageScope& scope) override {
    std::string section;
    if (!scope.FirstOBRSection(section)) return true;
    if (section.empty()) return false;
    const std::string upper = UpperCase(section);
    for (std::string_view other : kOtherDiagnosticServSectIDs)
      if (upper == other) return false;
    return true;
  }
};

class TEncapsulatedPITTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtEncapsulatedPIT; }
  bool ScopeContains(THL7MessageScope& scope) override {
    return scope.StartsWithMSH() && scope.TriggerEvent() == "PIT";
  }
};

class TQDCommand : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtCommand; }
  bool ScopeContains(THL7MessageScope& scope) override {
    return AnyOBRWithService(scope, kCommandService);
  }
};

// The first OBR's section is exactly one of the radiology sections.
class TRadiologyMessageTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtRadiology; }
  bool ScopeContains(THL7MessageScope& scope) override {
    std::string section;
    if (!scope.FirstOBRSection(section)) return false;
    for (std::size_t index = kFirstRadiologySection; index < kOtherDiagnosticServSectIDs.size();
         ++index)
      if (section == kOtherDiagnosticServSectIDs[index]) return true;
    return false;
  }
};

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

constexpr THL7ResultType kLastResultType = THL7ResultType::rtRadiology;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Testers with a public face

bool THL7MessageTypeTester::SingleMessageContains(THL7Translator& decoder) {
  THL7MessageScope scope(decoder);
  return ScopeContains(scope);
}

bool THL7MessageTypeTester::ScopeContains(THL7MessageScope&) { return false; }

bool TImageFileTester::ScopeContains(THL7MessageScope& scope) {
  for (const THL7MessageScope::TOBXFacts& obx : scope.OBXs())
    if (obx.Image) return true;
  return false;
}

bool TImageFileTester::IsImageOBX(const TRef<IOBX>& obx) {
  return obx->GetValue_Type() == "ED" && THL7MessageScope::IsImageValue(obx);
}

bool TImageFileTester::IsRPImageOBX(const TRef<IOBX>& obx) {
  return obx->GetValue_Type() == "RP" && THL7MessageScope::IsRPImageValue(obx);
}

// ---------------------------------------------------------------------------------------------
// The analyser

THl7MessageAnalyser::THl7MessageAnalyser() : FEvaluationObject(NewTester(THL7ResultType::rtNone)) {}

THl7MessageAnalyser::~THl7MessageAnalyser() = default;

THL7ResultType THl7MessageAnalyser::EvaluationType() const {
  HALYARD_ASSERT(FEvaluationObject, kNoEvaluationTester);
  return FEvaluationObject->EvaluationType();
}

void THl7MessageAnalyser::SetEvaluationType(THL7ResultType value) {
  if (FEvaluationObject && FEvaluationObject->EvaluationType() == value) return;
  // Made before the old tester goes, so a refused kind leaves the analyser as it was.
  std::unique_ptr<THL7MessageTypeTester> tester = NewTester(value);
  FEvaluationObject = std::move(tester);
}

bool THl7MessageAnalyser::SingleMessageContains(THL7Translator& decoder,
                                                THL7ResultType resultType) {
  SetEvaluationType(resultType);
  return FEvaluationObject->SingleMessageContains(decoder);
}

bool THl7MessageAnalyser::ScopeContains(THL7MessageScope& scope, THL7ResultType resultType) {
  SetEvaluationType(resultType);
  return FEvaluationObject->ScopeContains(scope);
}

bool THl7MessageAnalyser::MessageContains(THL7MsgTranslator& decoder,
                                          THL7ResultTypes resultTypes) {
  const bool wasIndividual = decoder.IndividualMessages();
  const std::int32_t oldIndex = decoder.MessageIndex();
  auto restore = [&] {
    decoder.SetIndividualMessages(true);
    decoder.SetMessageIndex(oldIndex);
    decoder.SetIndividualMessages(wasIndividual);
  };
  bool found = false;
  try {
    decoder.SetIndividualMessages(true);
    const std::int32_t messageCount = decoder.MessageCount();
    for (std::int32_t message = 0; message < messageCount && !found; ++message) {
      decoder.SetMessageIndex(message);
      THL7MessageScope scope(decoder);
      for (int kind = 0; kind <= static_cast<int>(kLastResultType) && !found; ++kind) {
        const auto resultType = static_cast<THL7ResultType>(kind);
        if (resultTypes.Contains(resultType)) found = ScopeContains(scope, resultType);
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return found;
}

bool THl7MessageAnalyser::MessageContains(THL7ComboBase& combo, THL7ResultTypes resultTypes) {
  return MessageContains(combo.HL7Decoder(), resultTypes);
}

bool THl7MessageAnalyser::MessageContains(const std::string& hl7Message,
                                          THL7ResultTypes resultTypes) {
  THL7ComboBase combo;
  combo.LoadFromString(hl7Message);
  return MessageContains(combo, resultTypes);
}

THL7ResultType THl7MessageAnalyser::SingleMessageType(THL7Translator& decoder,
                                                      THL7ResultTypes excludedEvaluationTypes) {
  // Every kind not excluded is tested, highest first, so the lowest match is the one kept.
  // The analyser is left holding the tester of the last kind tested, as after ScopeContains.
  static_assert(static_cast<std::size_t>(kLastResultType) < std::tuple_size_v<decltype(FTesters)>);
  THL7ResultType result = THL7ResultType::rtNone;
  THL7MessageScope scope(decoder);
  int lastTested = 0;
  try {
    for (int kind = static_cast<int>(kLastResultType); kind >= 1; --kind) {
      const auto resultType = static_cast<THL7ResultType>(kind);
      if (excludedEvaluationTypes.Contains(resultType)) continue;
      lastTested = kind;
      std::unique_ptr<THL7MessageTypeTester>& tester = FTesters[static_cast<std::size_t>(kind)];
      if (!tester) tester = NewTester(resultType);
      if (tester->ScopeContains(scope)) result = resultType;
    }
  } catch (...) {
    SetEvaluationType(static_cast<THL7ResultType>(lastTested));
    throw;
  }
  if (lastTested != 0) SetEvaluationType(static_cast<THL7ResultType>(lastTested));
  return result;
}

TRef<IHL7MessageAnalyser> CreateMessageAnalyser() {
  return TRef<IHL7MessageAnalyser>(MakeRef<THl7MessageAnalyser>());
}

}  // namespace halyard
