// The decorator classes the modifiers register: the full list in its order, that every preset
// member and offered name is one of them, and the display names of the classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ModifierTestSupport.h"
#include "modifiers/DecoratorClasses.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "modifiers/ModifierPresets.h"

namespace halyard {
namespace {

// The classes the decorator unit registers at start-up, in order.
const std::vector<std::string> kRegisteredDecoratorNames = {
    "TNullDecorator",
    "TRemoveBatchNumbers",
    "TSetMSHIDToQuandrel",
    "TSetMSHSendingFacilityToOBRValue",
    "TSetMSHSendingFacilityToOBRValueNonClinical",
    "TAddPITDisplay",
    "TReplaceSignatureWithEvaluation",
    "TPITAndACKinMessage",
    "TSetClinicalToLetter",
    "TSetGenieClinicalToLetter",
    "TSetClinicalToResults",
    "TRemoveOBXUnitCodingSystem",
    "TSetMSHIDUniversalIDToNameSpaceID",
    "TAddHeaderSegments",
    "TNoHeaderSegments",
    "TSetMSHApplicationToQuandrel",
    "TSetMSHIDSendingFacilityToOBRNameSpaceID",
    "TBlankMSHSendingFacilityUniversalID",
    "TRestrictCopyDoctorsTo5",
    "TConvertREF2ORU",
    "TConvertMDM2ORU",
    "TUseXCNFromSTF",
    "TMedTechPutProviderIDinCheckDigitField",
    "TConvertOBX_CEtoST",
    "TConvertOBX_TStoST",
    "TConvertOBX_TMtoST",
    "TConvert2PITPreserveSendingFacility",
    "TConvert2PITUseQDSendingFacility",
    "TFixMDEncapsulatedPITBlankLines",
    "TCopyMedicareNumberToOBRSSNfield",
    "TCopyPIDSurgeryReferenceToOBRPlacerOrderID",
    "TFormatXCN",
    "TConvertOBX_NMtoAppropriateDatatype",
    "TOverrideOBRFillerOrderHDWithSourceExceptions",
    "TLineWrapFTFields",
    "TStripNonFTBoldCodes",
    "TUseRTFDisplaySegment",
    "TRemoveRTFDisplaySegment",
    "TConvertClinicalORU2REF",
    "TExpandPITDisplayToFullPIT",
    "TSetSecurityFieldToQuandrel",
    "TSetMSHAcceptAckTypeToAlwaysIfUnvalued",
    "TSetMSHAcceptAckTypeToNeverIfUnvalued",
    "TSetMSHApplicationAckTypeAlwaysIfUnvalued",
    "TConvertAnd",
    "TAlwaysAddPITDisplaySegment",
    "TAlwaysAddPITDisplaySegmentDisable",
    "TSetReportScanningNever",
    "TSetDetachHTMLOff",
    "TSetDetachPDFOff",
    "TSetDetachRTFOff",
    "TSetSaveRTFOnlyMessagesasPITOff",
    "TAddLine110ToPIT",
    "TRemoveArchetypeInformation",
    "TBalanceBoldCodes",
    "THL7RTFConvertBinaryToASCIIHex",
    "TConvertHL7ToHL7V2XML",
    "TMSHVersionID",
    "TRemoveSignature",
    "TAlwaysAddXHTMLDisplaySegment",
    "TAlwaysAddXHTMLDisplaySegmentDisable",
    "TAddXHTMLDisplay",
    "THTMLDisplaySegmentDeleteOBR3TextComponent",
    "TSelectOnlyHTMLDisplaySegmentIfPresent",
    "TConvertHTMLDisplayEDToFT",
    "TXHTMLToHTML",
    "TXHTMLRemoveHTMLParentNodeAttributes",
    "TXHTMLStripPatientHeader",
    "TConvertHTMLDisplayFTToED",
    "TXHTMLReplacePatientHeader",
    "TConvertPIT2HL7AndStrip",
    "TConvertOBX_RP_URLToFT",
    "TAppendOBX_RP_URLToReportFT",
    "TResequence_HTML_OBX_ToFirst",
    "TAddXHTMLDisplayForOBX_RP_URI",
    "TIfHTMLDisplaySegmentIfPresentDontUseREPORTLN_InOBX3",
    "TBase64EncodeOBXED",
    "TDetachAUSPDIFromFilesOver5mb",
    "TXHTMLStripResultsHeader",
    "TAddPDFDisplay",
    "TAddPDFDisplayForOBX_RP_URI",
    "TNoAUSPDIAddPDFDisplay",
    "TEnsureOBXSetIdIsUnique",
    "TSetRTFEDSubtypeTXToAP",
    "TShortURLs",
    "TReplaceInsecureOBXRPLinks",
    "TRenumberOBXs",
    "TConvertToPITOnAPPSendingFacilityHD",
    "TConvertPIT2HL7AndStripUnlessSpecificHD",
    "TTurnOnPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT",
    "TTurnOnPreserveSendingFaciliityInPITHeader",
    "TRemoveURIRPLinkSegment",
    "TSetEDSubtypeToPDFIfEDPDFdetected",
    "TUseCustomAssignMethods",
    "TXHTMLRemoveHyperlinkTarget",
    "TSetMSHReceivingFacility",
    "TSetConvertMDMToORUHTML",
    "TSetReportScanningAll",
    "TSetReportScanningPDF",
    "TOBXEDBase64Tobase64",
    "TRemoveTimezones",
    "TCompensateForFTEscaping",
    "TReorderPRDRoles",
    "TSetXHTMLASCIIEncoding",
    "TSetXHTMLBase64Encoding",
    "TCleanPIDPhoneNumbers",
    "TConvertNZPDFORU2REF",
    "TFormatSegmentsForMedTechNZPDFCompatibility",
    "TPRDSegmentPerRole",
    "TConvertTXTAUSPDItoREPORTLN",
    "TConvertOBX_SNtoPMSRequirement",
    "TPopulateNZORUOrderingProviderFromFirstCopyDoctor",
    "TUpperCaseMSH4",
    "TPopulateEmptyOBRUniversalServiceIdentifierText",
    "THelixXCNNameLengthLimit",
    "TZDLDrivenAddXHTMLDisplay",
    "TOBX_TX_To_FT",
    "TClearMSH5",
    "TCleanNonPIDPhoneNumbers",
    "TSetREF_MSH12_2_4To2_3_1",
    "TCommunicareREFReportTitleCustomisation",
    "TPID2ToPID3",
    "TSetORU_MSH12_2_4To2_3_1",
    "TSetMSH18CharsetTo88591",
    "TSetMSH18CharsetToUnicodeUTF8",
    "TSetMSH18CharsetToASCII",
    "TSetMSH18CharsetToWindows1252",
    "TSetMSH18CharsetLeaveAsIs",
    "TOverridableSetMSH18CharsetLeaveAsIs",
    "TOverridableSetMSH18CharsetToUnicodeUTF8",
    "TOverridableSetMSH18CharsetToASCII",
    "TOverridableSetMSH18CharsetToWindows1252",
    "TOverridableSetMSH18CharsetTo88591",
    "TSubstituteCharactersIncompatibleWithMSH18Charset",
    "TConvertHTMLUnicodeCharsToDecimalEntities",
    "TConvertHTMLUnicodeCharsToHexEntities",
    "TNoORRInbound",
    "TPopulateEmptyPatientName",
    "TQualifyAUSIHI",
    "TSetReportScanningHTML",
};

// Ties three sources of names together: the list above, the names offered to users and the members
// of the built-in presets. The list is the reference for the other two, and the last loop then
// checks the list itself against the registry. A plain TEST has no fixture to register the
// classes, so the body does it first.
TEST(RegisteredDecorators, EveryPresetMemberAndOfferedNameIsARegisteredClassName) {
  RegisterModifiers();
  // An ASSERT, because the checks that follow mean little if the list itself is off. Adding or
  // removing a decorator means changing the list by hand along with both counts, here and in the
  // check for duplicates.
  ASSERT_EQ(kRegisteredDecoratorNames.size(), 140u);
  // Gives quick lookups for the loops below and, as a set keeps one copy of equal strings, also
  // shows up a name entered twice.
  const std::set<std::string> names(kRegisteredDecoratorNames.begin(),
                                    kRegisteredDecoratorNames.end());
  // One repeated name among 140 entries would leave 139 here, while the size of the list alone
  // would still look right.
  EXPECT_EQ(names.size(), 140u);  // each once
  // The check runs from offered to listed only, so a class may be registered without being
  // offered. The failure message carries the name, which lets a single run report each stray
  // entry.
  for (const std::string& offered : OfferedModifierClasses())
    EXPECT_TRUE(names.count(offered)) << offered;
  // The presets are built from a flag, so both values are tried; a member that turns up under only
  // one of them would otherwise go unchecked. The message names the preset as well, since the same
  // decorator may belong to several.
  for (const bool refMsgDirEmpty : {true, false})
    for (const TBuiltInPreset& preset : BuiltInPresets(refMsgDirEmpty))
      for (const std::string& member : preset.Decorators)
        EXPECT_TRUE(names.count(member)) << preset.Name << ": " << member;
  // Each is registered and answers to its name.
  for (const std::string& name : kRegisteredDecoratorNames) {
    // Looks classes up by the exact text that presets and settings would use. The search starts
    // from the list, so a newly registered class is covered only once its name has been added
    // there.
    const TDecoratorClass* found = FindDecoratorClass(name);
    // Must be an ASSERT, as the next line reads through the pointer. The first name that is
    // missing therefore ends the test, and later ones show up only after it has been dealt with.
    ASSERT_NE(found, nullptr) << name << " is not registered";
    // Finding something is not enough: this would catch a lookup that answered with a different
    // class, for instance after two registrations had been mixed up.
    EXPECT_EQ(found->Name, name);
  }
}

// Display names are compared as exact text, so a change of wording, capitals or closing full stop
// in a decorator has to be repeated here.
TEST(RegisteredDecorators, DisplayNamesAreTheTextsUsersPickFrom) {
  // Registered again here because tests can run alone or in another order, so this one cannot lean
  // on the test before it.
  RegisterModifiers();
  // Holds a selection of the classes, each with its text. Class name and text need not agree:
  // TCopyMedicareNumberToOBRSSNfield is shown as copying to the PID, which is also where its own
  // test expects the number. Spellings such as "Faciliity" are part of the registered name and of
  // the text, so both must stay as they are in the code.
  const std::pair<const char*, const char*> cases[] = {
      {"TPID2ToPID3", "Copy PID-2 to PID-3 if not already present"},
      {"TCopyMedicareNumberToOBRSSNfield", "Copy Medicare Number to PID SSN"},
      {"TCopyPIDSurgeryReferenceToOBRPlacerOrderID",
       "Copy PID Surgery Reference To OBR Placer Order ID"},
      {"TPopulateEmptyPatientName",
       "Fill patient name when both given and family name are missing"},
      {"TCleanPIDPhoneNumbers", "Clean PID phone numbers"},
      {"TCleanNonPIDPhoneNumbers", "Clean non PID phone numbers"},
      {"TQualifyAUSIHI", "Qualify PID-3 Australian IHI in each individual message"},
      {"TOverrideOBRFillerOrderHDWithSourceExceptions", "Replace Filler HD with Src Exceptions"},
      {"TPopulateEmptyOBRUniversalServiceIdentifierText", "Fill OBR-4.2 if unpopulated"},
      {"TCommunicareREFReportTitleCustomisation",
       "Populate RF1-4.2 with OBR-4.2 for Communicare to show report titles"},
      {"TFormatXCN", "Format Provider Name fields"},
      {"THelixXCNNameLengthLimit", "Shorten XCN/XPN fields for MD Helix"},
      {"TReorderPRDRoles", "Reorder PRD Roles"},
      {"TPRDSegmentPerRole", "Convert each PRD role into a new PRD segment"},
      {"TRestrictCopyDoctorsTo5", "Limit 5 OBR copy doctors"},
      {"TPopulateNZORUOrderingProviderFromFirstCopyDoctor",
       "Populate OBR-16 from first OBR-28 copy doctor"},
      {"TMedTechPutProviderIDinCheckDigitField", "MedTech put provider ID in check digit field"},
      {"TUseXCNFromSTF", "Use XCNs from provider directory"},
      {"TReplaceSignatureWithEvaluation", "Replace PKI Signature with Evaluation"},
      {"TRemoveSignature", "Remove Signature Segments"},
      {"TRemoveArchetypeInformation", "Remove Archetype information"},
      {"TPITAndACKinMessage", "PIT Conversion for Ostrel"},
      {"TConvertPIT2HL7AndStrip", "Strip PIT. If only PIT available convert to FT"},
      {"TConvertPIT2HL7AndStripUnlessSpecificHD",
       "Strip PIT. If only PIT available convert to FT. Only do this if not specific HD."},
      {"TConvertToPITOnAPPSendingFacilityHD",
       "Convert To PIT On APP (Adelaide Pathology Partners) Sending Facility HD"},
      {"TConvert2PITUseQDSendingFacility", "Convert to PIT Set Quandrel as Sender"},
      {"TConvert2PITPreserveSendingFacility", "Convert to PIT Preserve Sending Facility"},
      {"TConvertHL7ToHL7V2XML", "Convert to HL7 V2 XML"},
      {"TAddHeaderSegments", "Add header segments"},
      {"TNoHeaderSegments", "No header segments"},
      {"TTurnOnPreserveSendingFaciliityInPITHeader",
       "Turn On PreserveSendingFaciliityInPITHeader Option"},
      {"TSetConvertMDMToORUHTML", "Switch to Convert MDM to ORU with HTML"},
      {"TSetDetachRTFOff", "Disable Detaching RTF Display Segments"},
      {"TSetDetachPDFOff", "Disable Detaching PDF Display Segments"},
      {"TSetDetachHTMLOff", "Disable Detaching HTML Display Segments"},
      {"TSetSaveRTFOnlyMessagesasPITOff", "Disable Saving RTF Only messages as PIT"},
      {"TSetReportScanningNever", "Disable Report Scanning"},
      {"TSetReportScanningAll", "Set Report Scanning to All Reports"},
      {"TSetReportScanningPDF", "Set Report Scanning output to PDF"},
      {"TSetReportScanningHTML", "Set Report Scanning output to HTML"},
      {"TNoORRInbound", "No ORR acknowledgements inbound."},
  };
  for (const auto& [name, text] : cases) {
    // The checks below do not print the class name themselves, so the trace supplies it when one
    // of them fails.
    SCOPED_TRACE(name);
    const TDecoratorClass* found = FindDecoratorClass(name);
    // Guards the call through the pointer on the next line. A name that is not registered stops
    // the test at that row.
    ASSERT_NE(found, nullptr);
    // The expected text is a C string, so this compares characters only as long as DisplayName
    // returns a string object. If both sides were char pointers, EXPECT_EQ would compare
    // addresses.
    EXPECT_EQ(found->DisplayName(), text);
    // Links this table to the list at the top, so a renamed class has to be changed in both. The
    // lookup above alone would not notice a name that is registered but absent from the list.
    EXPECT_NE(std::find(kRegisteredDecoratorNames.begin(), kRegisteredDecoratorNames.end(),
                        std::string(name)),
              kRegisteredDecoratorNames.end());
  }
}

}  // namespace
}  // namespace halyard
