/*
 * Supplies the STF branches that the generated dispatch declines: a provider number with a
 * fallback, titled contact texts, flags stored as STF-9 entries, and the routing institution
 * converted between CE and HD. TCatalogueMetadata tries the generated reader or writer first and
 * calls ReadSpecial or WriteSpecial only when that returns false. After a write that raised
 * nothing it calls Written, which turns the path's index into the name of the list that changed.
 * The index constants must therefore agree with the generated table.
 */
#include "hl7/metadata/HL7STFMessageObjects_MD.h"

#include "core/StrCase.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

namespace {

// Indexes of the branches written here and of the derived paths that signal (stf.tsv).
enum TSTFSpecialPath {
  kFirstIdentifier = 53,  // Quandrel_ID ... NZ_HPI_ROUTING_CPN@FACILITY_OR_ORGANISATION
  kLastIdentifier = 61,
  kProviderID = 62,
  kFirstTelecom = 63,  // Phone_Work ... Email_Address
  kLastTelecom = 72,
  kTitledPhoneWork = 73,
  kTitledPhoneMobile = 74,
  kTitledFaxNumber = 75,
  kTitledBeeper = 76,
  kTitledEmailAddress = 77,
  kIsSite = 78,
  kOnlineRoutableStatus = 79,
  kStfRecordsPriority = 80,
  kZDLActivationHD = 85,
  kZDLInactivationHD = 86,
};

// These names are stored in the entry's coding system and its identifier holds the flag's text, so
// changing one here hides the flags already stored in existing records.
constexpr const char* kFlagIsSite = "IsSite";
constexpr const char* kFlagRoutable = "QD_ROUTABLE";
constexpr const char* kFlagPriority = "QD_PRIORITY";
// The routing record's dates and institution are the second STF-12/STF-13 repetition.
constexpr std::int32_t kRoutingRepetition = 1;

TRef<IHL7XTN> Entry(ISTF& segment, TXTNType kind) {
  return segment.GetPhone_List()->GetSpecificItem(kind);
}

std::string IdentifierNumber(ISTF& segment, TCXType kind) {
  return segment.GetStaff_ID_Code_List()->GetSpecificItem(kind)->GetIDNumber();
}

// The activation index selects STF-12 and the other index STF-13, both at the second repetition
// (index 1). Null when that repetition gives no item.
TRef<IHL7CE> RoutingInstitution(ISTF& segment, int index) {
  TRef<IHL7CM_STF> item = index == kZDLActivationHD
                              ? segment.getActivation_Date(kRoutingRepetition)
                              : segment.getInactivation_Date_STF(kRoutingRepetition);
  return item ? item->GetInstitution_Name() : nullptr;
}

}  // namespace

TSTFMetaData::TSTFMetaData(IHL7MetadataModel* editingModel)
    : TCatalogueMetadata(editingModel, "STF", kSTFMetadataPaths, kSTFMetadataPathCount,
                         ReadSTFMetadataPath, WriteSTFMetadataPath) {}

TRef<IHL7HD> TSTFMetaData::CEToHD(const TRef<IHL7CE>& ce) {
  TRef<IHL7HD> hd = MakeRef<TDefaultHD>();
  AssignCEToHD(ce, hd);
  return hd;
}

std::string TSTFMetaData::GetServiceFlag(ISTF& segment, const std::string& flagName) {
  const std::int32_t count = segment.Service_count();
  for (std::int32_t i = 0; i < count; ++i) {
    TRef<IHL7CE> entry = segment.getService(i);
    if (entry && SameText(entry->GetNameOfCodingSystem(), flagName)) return entry->GetIdentifier();
  }
  return {};
}

void TSTFMetaData::SetServiceFlag(ISTF& segment, const std::string& flagName,
                                  const std::string& text) {
  // Only the first match is updated. Null entries are passed over, and names are compared as in
  // GetServiceFlag, so both methods settle on the same entry.
  const std::int32_t count = segment.Service_count();
  for (std::int32_t i = 0; i < count; ++i) {
    TRef<IHL7CE> entry = segment.getService(i);
    if (entry && SameText(entry->GetNameOfCodingSystem(), flagName)) {
      entry->SetIdentifier(text);
      return;
    }
  }
  // Valid indexes run from 0 to count - 1, so asking for `count` appends: with two entries
  // present, index 2 becomes the third.
  TRef<IHL7CE> added = segment.getService(count);
  // Without the flag name as coding system, later look-ups would miss this entry and each write
  // would append another.
  added->SetNameOfCodingSystem(flagName);
  added->SetIdentifier(text);
}

TRef<IInterface> TSTFMetaData::ReadSpecial(ISTF& segment, int index) {
  switch (index) {
    case kProviderID: {
      // The provider number wins; the Quandrel number is given only when the former is empty.
      const std::string number = IdentifierNumber(segment, TCXType::cxProviderNumber);
      return MetadataText(number.empty() ? IdentifierNumber(segment, TCXType::cxQuandrel) : number);
    }
    // CreateValued drops the title when the number is empty, so a form shows no bare "Work
    // Phone:"; a number 1234 gives "Work Phone: 1234".
    case kTitledPhoneWork:
      return TSimpleHL7DataType::CreateValued(
          Entry(segment, TXTNType::xtWorkPhone)->GetPhoneNumber(), "Work Phone:");
    case kTitledPhoneMobile:
      return TSimpleHL7DataType::CreateValued(
          Entry(segment, TXTNType::xtWorkMobile)->GetPhoneNumber(), "Work Mobile:");
    case kTitledFaxNumber:
      return TSimpleHL7DataType::CreateValued(Entry(segment, TXTNType::xtWorkFax)->GetPhoneNumber(),
                                              "Fax:");
    case kTitledBeeper:
      return TSimpleHL7DataType::CreateValued(Entry(segment, TXTNType::xtBeeper)->GetPhoneNumber(),
                                              "Beeper:");
    case kTitledEmailAddress:
      return TSimpleHL7DataType::CreateValued(Entry(segment, TXTNType::xtEMail)->GetEmailAddress(),
                                              "EMail:");
    case kIsSite:
      return MetadataText(GetServiceFlag(segment, kFlagIsSite));
    case kOnlineRoutableStatus:
      return MetadataText(GetServiceFlag(segment, kFlagRoutable));
    case kStfRecordsPriority:
      return MetadataText(GetServiceFlag(segment, kFlagPriority));
    case kZDLActivationHD:
    case kZDLInactivationHD:
      // The HD is a detached copy, so a change to it reaches the segment only when it is written
      // back through the same path.
      return CEToHD(RoutingInstitution(segment, index));
    default:
      return nullptr;
  }
}

void TSTFMetaData::WriteSpecial(ISTF& segment, int index, const TRef<IInterface>& value) {
  switch (index) {
    case kIsSite:
      SetServiceFlag(segment, kFlagIsSite, MetadataTextOf(value));
      return;
    case kStfRecordsPriority:
      SetServiceFlag(segment, kFlagPriority, MetadataTextOf(value));
      return;
    case kZDLActivationHD:
    case kZDLInactivationHD: {
      const TRef<IHL7HD> hd = MetadataValueAs<IHL7HD>(value);
      // Nothing is stored back after the assignment, so the CE from RoutingInstitution has to be
      // the segment's own object.
      AssignHDToCE(hd, RoutingInstitution(segment, index));
      return;
    }
    default:
      return;
  }
}

// Relies on the identifier and telecom indexes being contiguous: 53 to 61 signal the identifier
// list and 63 to 72 the phone list, while 62 lies between them and signals nothing.
void TSTFMetaData::Written(int index, TStringList* fieldsToSignal) {
  if (!fieldsToSignal) return;
  if (index >= kFirstIdentifier && index <= kLastIdentifier)
    fieldsToSignal->Add(kSignalStaffIDCodeList);
  else if (index >= kFirstTelecom && index <= kLastTelecom)
    fieldsToSignal->Add(kSignalPhoneList);
  else if (index == kIsSite || index == kStfRecordsPriority)
    fieldsToSignal->Add(kSignalServiceList);
}

}  // namespace halyard
