// The header decorators: each walks the segments the translator shows and edits them in place.
#include "modifiers/HeaderDecorators.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "collections/HDValue.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IBHSGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilSegments.h"
#include "modifiers/DecoratorClasses.h"

namespace halyard {

namespace {

// A segment the header decorators edit: its position and which of the names asked for it has.
struct THeaderSegmentAt {
  std::int32_t Index;
  std::size_t Name;
};

// A three-letter segment name as one number: its bytes and the terminating null the string
// holds after them (a std::string's data ends in one), so that a name is compared in one step.
std::uint32_t HeaderNameCode(const char* name) {
  std::uint32_t code = 0;
  std::memcpy(&code, name, sizeof code);
  return code;
}

// The positions, in order, of the segments the translator shows under one of `names` (each of
// three letters). Field writes leave positions as they are, so the walk reads the names once,
// before any write. Each name is compared as one number: a call of memcmp per segment and name
// was a tenth of the chain's run, and a byte at a time still a tenth of a batch's.
std::vector<THeaderSegmentAt> HeaderSegmentsNamed(THL7MsgTranslator& translator,
                                                  std::initializer_list<const char*> names) {
  std::array<std::uint32_t, 3> codes{};
  std::size_t asked = 0;
  for (const char* name : names) {
    HALYARD_ASSERT(std::strlen(name) == 3 && asked < codes.size(),
                   "A header name of three letters");
    codes[asked++] = HeaderNameCode(name);
  }
  std::vector<THeaderSegmentAt> found;
  std::int32_t count = 0;
  const std::string* segmentNames = translator.SegmentNames(count);
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string& segmentName = segmentNames[index];
    if (segmentName.size() != 3) continue;
    const std::uint32_t code = HeaderNameCode(segmentName.c_str());
    for (std::size_t which = 0; which < asked; ++which) {
      if (code == codes[which]) {
        found.push_back({index, which});
        break;
      }
    }
  }
  return found;
}

// MSH-4, the sending facility: field 3 of the segment, whose field 1 holds the encoding
// characters. MSH-13, the sequence number, is field 12; OBR-3, the filler order number, field 3.
constexpr std::int32_t kSendingFacilityField = 3;
constexpr std::int32_t kSequenceNumberField = 12;
constexpr std::int32_t kFillerOrderNumberField = 3;

constexpr std::size_t kMSHName = 0;

// Whether the segments of one name the walk meets give the interface I. Every segment of a name
// is an object of the one class the translator keeps for the name, so the first segment asked
// answers for all of them; the others are read through the translator's FieldText, which reads
// what the object's getters read without making or binding an object.
template <class I>
class THeaderNameProvides {
 public:
  bool At(THL7MsgTranslator& translator, std::int32_t index) {
    if (FAnswer < 0) {
      TRef<I> segment;
      FAnswer = translator.RetrieveSegment<I>(index, segment) ? 1 : 0;
    }
    return FAnswer == 1;
  }

 private:
  int FAnswer = -1;
};

// The message store under the translator, when it is one that can take written components.
THL7_Message* HeaderMessageStore(THL7MsgTranslator& translator) {
  return dynamic_cast<THL7_Message*>(translator.GetHL7Message().get());
}

// Sets all three components of the sending facility of the MSH at `index` of the translator, as
// the HD copy at hl7v_unknown does; each component is written only when it differs, since every
// write re-renders the field. Written into the received line where the message can give the same
// text that way (a tree of the line costs far more than the line), else through the MSH's HD.
void SetSendingFacility(THL7MsgTranslator& translator, THL7_Message* message, std::int32_t index,
                        const std::string& nameSpaceID, const std::string& universalID,
                        const std::string& universalIDType) {
  if (message &&
      message->SetComponentsAsText(translator.ToAbsoluteIndex(index), kSendingFacilityField,
                                   {nameSpaceID, universalID, universalIDType}))
    return;
  TRef<IMSH> msh;
  if (!translator.RetrieveSegment<IMSH>(index, msh)) return;
  const TRef<IHL7HD> dest = msh->GetSending_Facility();
  if (!dest) return;
  if (dest->GetNameSpaceID() != nameSpaceID) dest->SetNameSpaceID(nameSpaceID);
  if (dest->GetUniversalID() != universalID) dest->SetUniversalID(universalID);
  if (dest->GetUniversalIDType() != universalIDType) dest->SetUniversalIDType(universalIDType);
}

}  // namespace

std::string TRemoveBatchNumbers::ModifyMessage(THL7MsgTranslator*& translator,
                                               bool singleMessageOnly) {
  translator->GetHL7Message()->SetRewritable(true);
  THeaderNameProvides<IMSH> header;
  for (const THeaderSegmentAt& segment : HeaderSegmentsNamed(*translator, {"MSH", "FHS", "BHS"})) {
    if (segment.Name == kMSHName) {
      if (header.At(*translator, segment.Index) &&
          !translator->FieldText(segment.Index, kSequenceNumberField, 0, 0).empty()) {
        TRef<IMSH> msh;
        if (translator->RetrieveSegment<IMSH>(segment.Index, msh)) msh->SetSequence_Number({});
      }
      if (singleMessageOnly) break;
    } else if (segment.Name == 1) {
      TRef<IFHS> fhs;
      if (translator->RetrieveSegment<IFHS>(segment.Index, fhs)) fhs->SetControl_ID({});
    } else {
      TRef<IBHS> bhs;
      if (translator->RetrieveSegment<IBHS>(segment.Index, bhs)) bhs->SetControl_ID({});
    }
  }
  return {};
}

std::string TSetMSHIDToQuandrel::ModifyMessage(THL7MsgTranslator*& translator,
                                               bool singleMessageOnly) {
  const std::string facility = kQuandrelFacility;
  const std::string facilityType = kQuandrelFacilityType;
  THL7_Message* const message = HeaderMessageStore(*translator);
  THeaderNameProvides<IMSH> header;
  for (const THeaderSegmentAt& segment : HeaderSegmentsNamed(*translator, {"MSH"})) {
    if (header.At(*translator, segment.Index))
      SetSendingFacility(*translator, message, segment.Index, facility, facility, facilityType);
    if (singleMessageOnly) break;
  }
  return {};
}

std::string TSetMSHSendingFacilityToOBRValue::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  // Each OBR with a namespace overwrites its message's MSH-4, so only the last one of each
  // message is written: the assigning authority of its OBR-3 (components 2 to 4).
  THL7_Message* const message = HeaderMessageStore(*translator);
  THeaderNameProvides<IMSH> headers;
  THeaderNameProvides<IOBR> orders;
  std::int32_t headerIndex = -1;
  std::int32_t producerIndex = -1;
  std::string producerNameSpace;
  const auto assignProducer = [&] {
    if (headerIndex >= 0 && producerIndex >= 0) {
      const std::string universalID =
          translator->FieldText(producerIndex, kFillerOrderNumberField, 3, 0);
      const std::string universalIDType =
          translator->FieldText(producerIndex, kFillerOrderNumberField, 4, 0);
      SetSendingFacility(*translator, message, headerIndex, producerNameSpace, universalID,
                         universalIDType);
    }
    producerIndex = -1;
  };
  for (const THeaderSegmentAt& segment : HeaderSegmentsNamed(*translator, {"MSH", "OBR"})) {
    if (segment.Name == kMSHName) {
      assignProducer();
      headerIndex = headers.At(*translator, segment.Index) ? segment.Index : -1;
      continue;
    }
    if (headerIndex < 0)
      throw EAssertionFailed(kNoMSHToAssignFacility + std::to_string(segment.Index));
    if (!orders.At(*translator, segment.Index)) continue;
    std::string nameSpace = translator->FieldText(segment.Index, kFillerOrderNumberField, 2, 0);
    if (Trim(nameSpace).empty()) continue;
    producerIndex = segment.Index;
    producerNameSpace = std::move(nameSpace);
  }
  assignProducer();
  return {};
}

namespace {

// Runs `change` on each MSH the translator shows; with `single`, stops after the first one for
// which it answers true.
template <class F>
void ForEachMSH(THL7MsgTranslator& translator, bool single, F change) {
  for (const THeaderSegmentAt& segment : HeaderSegmentsNamed(translator, {"MSH"})) {
    TRef<IMSH> msh;
    if (!translator.RetrieveSegment<IMSH>(segment.Index, msh)) continue;
    if (change(msh) && single) break;
  }
}

// Runs `change` on each OBR with the last MSH before it (null before any).
template <class F>
void ForEachOBR(THL7MsgTranslator& translator, bool single, F change) {
  TRef<IMSH> header;
  for (const THeaderSegmentAt& segment : HeaderSegmentsNamed(translator, {"MSH", "OBR"})) {
    if (segment.Name == kMSHName) {
      translator.RetrieveSegment<IMSH>(segment.Index, header);
      continue;
    }
    TRef<IOBR> obr;
    if (!translator.RetrieveSegment<IOBR>(segment.Index, obr)) continue;
    if (change(header, obr) && single) break;
  }
}

bool IsBlank(const std::string& text) {
  return Trim(text).empty();
}

bool IsClinicalDocument(const TRef<IOBR>& obr) {
  return !obr->GetFiller_Order_No()->GetUniversalID().empty() && !IsPathologyOBR(obr) &&
         !IsImagingOBR(obr);
}

// Each component written only when it differs: a write re-renders the field, and an unchanged
// header keeps its text exactly.
void SetHD(const TRef<IHL7HD>& hd, const std::string& nameSpaceID, const std::string& universalID,
           const std::string& universalIDType) {
  if (hd->GetNameSpaceID() != nameSpaceID) hd->SetNameSpaceID(nameSpaceID);
  if (hd->GetUniversalID() != universalID) hd->SetUniversalID(universalID);
  if (hd->GetUniversalIDType() != universalIDType) hd->SetUniversalIDType(universalIDType);
}

void EmptyCE(const TRef<IHL7CE>& ce) {
  if (!ce) return;
  ce->SetIdentifier({});
  ce->SetText({});
  ce->SetNameOfCodingSystem({});
}

void Set24To231(THL7MsgTranslator& translator, bool single, const char* messageCode) {
  ForEachMSH(translator, single, [&](const TRef<IMSH>& msh) {
    TRef<IHL7VID> version = msh->GetVersionID();
    if (!SameText(msh->GetMessage_Type()->GetMessageType(), messageCode) ||
        !SameText(version->GetVersionID(), "2.4"))
      return false;
    version->SetVersionID("2.3.1");
    EmptyCE(version->GetInternationalization_Code());
    EmptyCE(version->GetInternational_VersionID());
    return true;
  });
}

void SetAckIfBlank(THL7MsgTranslator& translator, bool single, bool accept, const char* code) {
  ForEachMSH(translator, single, [&](const TRef<IMSH>& msh) {
    const std::string value =
        accept ? msh->GetAccept_Acknowledgement_Type() : msh->GetApplication_Acknowledgement_Type();
    if (IsBlank(value)) {
      if (accept)
        msh->SetAccept_Acknowledgement_Type(code);
      else
        msh->SetApplication_Acknowledgement_Type(code);
    }
    return true;
  });
}

void SetReportTitle(const TRef<IOBR>& obr, const std::string& title) {
  obr->GetUniversal_Service_ID()->SetText(title);
}

}  // namespace

std::string TSetMSHSendingFacilityToOBRValueNonClinical::ModifyMessage(
    THL7MsgTranslator*& translator, bool) {
  ForEachOBR(*translator, false, [](const TRef<IMSH>& header, const TRef<IOBR>& obr) {
    if (IsClinicalDocument(obr)) return false;
    if (!header) throw EAssertionFailed(kNoMSHToAssignNonClinical);
    TRef<IHL7EI> filler = obr->GetFiller_Order_No();
    SetHD(header->GetSending_Facility(), filler->GetNameSpaceID(), filler->GetUniversalID(),
          filler->GetUniversalIDType());
    return true;
  });
  return {};
}

std::string TSetMSHIDUniversalIDToNameSpaceID::ModifyMessage(THL7MsgTranslator*& translator,
                                                             bool single) {
  ForEachMSH(*translator, single, [](const TRef<IMSH>& msh) {
    TRef<IHL7HD> facility = msh->GetSending_Facility();
    if (!SameText(facility->GetNameSpaceID(), "NATA")) {
      facility->SetUniversalID(facility->GetNameSpaceID());
      facility->SetUniversalIDType("L");
    }
    return true;
  });
  return {};
}

std::string TSetMSHIDSendingFacilityToOBRNameSpaceID::ModifyMessage(THL7MsgTranslator*& translator,
                                                                    bool single) {
  TRef<IMSH> lastHeader;
  TRef<IOBR> lastOBR;
  ForEachOBR(*translator, single, [&](const TRef<IMSH>& header, const TRef<IOBR>& obr) {
    lastHeader = header;
    lastOBR = obr;
    return true;
  });
  // Without the flag the last MSH of the text, which may come after the last OBR.
  if (!single)
    ForEachMSH(*translator, false, [&](const TRef<IMSH>& msh) {
      lastHeader = msh;
      return false;
    });
  if (!lastHeader || !lastOBR) return {};
  const std::string nameSpaceID = lastOBR->GetFiller_Order_No()->GetNameSpaceID();
  if (nameSpaceID == "NATA" || IsBlank(nameSpaceID)) return {};
  SetHD(lastHeader->GetSending_Facility(), nameSpaceID, {}, {});
  return {};
}

std::string TBlankMSHSendingFacilityUniversalID::ModifyMessage(THL7MsgTranslator*& translator,
                                                               bool single) {
  ForEachOBR(*translator, single, [](const TRef<IMSH>& header, const TRef<IOBR>& obr) {
    if (obr->GetFiller_Order_No()->GetNameSpaceID() == "NATA" || !header) return true;
    TRef<IHL7HD> facility = header->GetSending_Facility();
    facility->SetUniversalID({});
    facility->SetUniversalIDType({});
    return true;
  });
  return {};
}

std::string TUpperCaseMSH4::ModifyMessage(THL7MsgTranslator*& translator, bool single) {
  ForEachMSH(*translator, single, [](const TRef<IMSH>& msh) {
    TRef<IHL7HD> facility = msh->GetSending_Facility();
    SetHD(facility, UpperCase(facility->GetNameSpaceID()), UpperCase(facility->GetUniversalID()),
          UpperCase(facility->GetUniversalIDType()));
    return true;
  });
  return {};
}

std::string TSetMSHApplicationToQuandrel::ModifyMessage(THL7MsgTranslator*& translator,
                                                        bool single) {
  ForEachMSH(*translator, single, [](const TRef<IMSH>& msh) {
    SetHD(msh->GetSending_Application(), kQuandrelFacility, kQuandrelFacility,
          kQuandrelFacilityType);
    return true;
  });
  return {};
}

std::string TClearMSH5::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  ForEachMSH(*translator, false, [](const TRef<IMSH>& msh) {
    SetHD(msh->GetReceiving_Application(), {}, {}, {});
    return false;
  });
  return {};
}

std::string TSetMSHReceivingFacility::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  const TRef<IHL7HD> own = HL7RegistrarServices()->MyAssigningFacility();
  ForEachMSH(*translator, false, [&](const TRef<IMSH>& msh) {
    if (own)
      SetHD(msh->GetReceiving_Facility(), own->GetNameSpaceID(), own->GetUniversalID(),
            own->GetUniversalIDType());
    return false;
  });
  return {};
}

std::string TSetSecurityFieldToQuandrel::ModifyMessage(THL7MsgTranslator*& translator,
                                                       bool single) {
  ForEachMSH(*translator, single, [](const TRef<IMSH>& msh) {
    msh->SetSecurity(kQuandrelFacility);
    return true;
  });
  return {};
}

std::string TMSHVersionID::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  ForEachMSH(*translator, false, [](const TRef<IMSH>& msh) {
    TRef<IHL7VID> version = msh->GetVersionID();
    const std::string id = version->GetVersionID();
    if (id != "2.3.1" && id != "2.4") version->SetVersionID("2.3.1");
    return false;
  });
  return {};
}

std::string TSetREF_MSH12_2_4To2_3_1::ModifyMessage(THL7MsgTranslator*& translator, bool single) {
  Set24To231(*translator, single, "REF");
  return {};
}

std::string TSetORU_MSH12_2_4To2_3_1::ModifyMessage(THL7MsgTranslator*& translator, bool single) {
  Set24To231(*translator, single, "ORU");
  return {};
}

std::string TSetMSHAcceptAckTypeToNeverIfUnvalued::ModifyMessage(THL7MsgTranslator*& translator,
                                                                 bool single) {
  SetAckIfBlank(*translator, single, true, "NE");
  return {};
}

std::string TSetMSHAcceptAckTypeToAlwaysIfUnvalued::ModifyMessage(THL7MsgTranslator*& translator,
                                                                  bool single) {
  SetAckIfBlank(*translator, single, true, "AL");
  return {};
}

std::string TSetMSHApplicationAckTypeAlwaysIfUnvalued::ModifyMessage(THL7MsgTranslator*& translator,
                                                                     bool single) {
  SetAckIfBlank(*translator, single, false, "AL");
  return {};
}

std::string TSetClinicalToLetter::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  ForEachOBR(*translator, false, [](const TRef<IMSH>&, const TRef<IOBR>& obr) {
    if (IsClinicalDocument(obr)) SetReportTitle(obr, "Letter");
    return false;
  });
  return {};
}

std::string TSetGenieClinicalToLetter::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  if (!FrameworkConfig()->ServerParameters()->GetTolvaneGenieReportTitleToLetters()) return {};
  ForEachOBR(*translator, false, [](const TRef<IMSH>&, const TRef<IOBR>& obr) {
    if (!IsPathologyOBR(obr) && !IsImagingOBR(obr)) SetReportTitle(obr, "Letter");
    return false;
  });
  return {};
}

std::string TSetClinicalToResults::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  ForEachOBR(*translator, false, [](const TRef<IMSH>&, const TRef<IOBR>& obr) {
    if (!SameText(obr->GetUniversal_Service_ID()->GetText(), "Letter")) return false;
    SetReportTitle(obr, SameText(obr->GetFiller_Order_No()->GetNameSpaceID(), "Buderim GE Centre")
                            ? "Buderim GE Letter"
                            : "Clinical Letter");
    return false;
  });
  return {};
}

void RegisterHeaderDecorators() {
  RegisterDecoratorClass<TRemoveBatchNumbers>("TRemoveBatchNumbers");
  RegisterDecoratorClass<TSetMSHIDToQuandrel>("TSetMSHIDToQuandrel");
  RegisterDecoratorClass<TSetMSHSendingFacilityToOBRValue>("TSetMSHSendingFacilityToOBRValue");
  RegisterDecoratorClass<TSetMSHSendingFacilityToOBRValueNonClinical>(
      "TSetMSHSendingFacilityToOBRValueNonClinical");
  RegisterDecoratorClass<TSetMSHIDUniversalIDToNameSpaceID>("TSetMSHIDUniversalIDToNameSpaceID");
  RegisterDecoratorClass<TSetMSHIDSendingFacilityToOBRNameSpaceID>(
      "TSetMSHIDSendingFacilityToOBRNameSpaceID");
  RegisterDecoratorClass<TBlankMSHSendingFacilityUniversalID>(
      "TBlankMSHSendingFacilityUniversalID");
  RegisterDecoratorClass<TUpperCaseMSH4>("TUpperCaseMSH4");
  RegisterDecoratorClass<TSetMSHApplicationToQuandrel>("TSetMSHApplicationToQuandrel");
  RegisterDecoratorClass<TClearMSH5>("TClearMSH5");
  RegisterDecoratorClass<TSetMSHReceivingFacility>("TSetMSHReceivingFacility");
  RegisterDecoratorClass<TSetSecurityFieldToQuandrel>("TSetSecurityFieldToQuandrel");
  RegisterDecoratorClass<TMSHVersionID>("TMSHVersionID");
  RegisterDecoratorClass<TSetREF_MSH12_2_4To2_3_1>("TSetREF_MSH12_2_4To2_3_1");
  RegisterDecoratorClass<TSetORU_MSH12_2_4To2_3_1>("TSetORU_MSH12_2_4To2_3_1");
  RegisterDecoratorClass<TSetMSHAcceptAckTypeToNeverIfUnvalued>(
      "TSetMSHAcceptAckTypeToNeverIfUnvalued");
  RegisterDecoratorClass<TSetMSHAcceptAckTypeToAlwaysIfUnvalued>(
      "TSetMSHAcceptAckTypeToAlwaysIfUnvalued");
  RegisterDecoratorClass<TSetMSHApplicationAckTypeAlwaysIfUnvalued>(
      "TSetMSHApplicationAckTypeAlwaysIfUnvalued");
  RegisterDecoratorClass<TSetClinicalToLetter>("TSetClinicalToLetter");
  RegisterDecoratorClass<TSetGenieClinicalToLetter>("TSetGenieClinicalToLetter");
  RegisterDecoratorClass<TSetClinicalToResults>("TSetClinicalToResults");
}

}  // namespace halyard
