// Decorators that leave the message alone and switch the delivery and download settings a
// receiver implies: header segments, detaching display segments, saving RTF-only messages as
// PIT, report scanning and its output, converting documents to HTML, and inbound ORR
// acknowledgements. Each value is written only when it differs, and stays in force after the run.
#pragma once

#include <string>

#include "config/ConfigEnumsGen.h"
#include "modifiers/SettingSwitchDecorators.h"

namespace halyard {

HALYARD_SETTING_SWITCH(TAddHeaderSegments, UseHL7HeaderSegments, 1, "Add header segments")
HALYARD_SETTING_SWITCH(TNoHeaderSegments, UseHL7HeaderSegments, 0, "No header segments")
HALYARD_SETTING_SWITCH(TTurnOnPreserveSendingFaciliityInPITHeader,
                       PreserveSendingFacilityInPITHeader, 1,
                       "Turn On PreserveSendingFaciliityInPITHeader Option")
HALYARD_SETTING_SWITCH(TSetDetachRTFOff, DetachRTFDisplay, 0,
                       "Disable Detaching RTF Display Segments")
HALYARD_SETTING_SWITCH(TSetDetachPDFOff, DetachPDFDisplay, 0,
                       "Disable Detaching PDF Display Segments")
HALYARD_SETTING_SWITCH(TSetDetachHTMLOff, DetachHTMLDisplay, 0,
                       "Disable Detaching HTML Display Segments")
HALYARD_SETTING_SWITCH(TSetSaveRTFOnlyMessagesasPITOff, SaveRTFOnlyAsPIT, 0,
                       "Disable Saving RTF Only messages as PIT")
HALYARD_SETTING_SWITCH(TSetReportScanningNever, ScanReportType,
                       static_cast<int>(TScanReportType::srtNone), "Disable Report Scanning")
HALYARD_SETTING_SWITCH(TSetReportScanningAll, ScanReportType,
                       static_cast<int>(TScanReportType::srtAllReports),
                       "Set Report Scanning to All Reports")
HALYARD_SETTING_SWITCH(TSetReportScanningPDF, ScanTargetFormat,
                       static_cast<int>(TScanReportTargetFormat::tfPDF),
                       "Set Report Scanning output to PDF")

// A switch that writes more than one setting; `Switch` makes the writes.
#define HALYARD_COMPOUND_SWITCH(Name, Text)                                          \
  class Name : public TDecoratorOf<Name> {                                           \
   public:                                                                           \
    using TDecoratorOf::TDecoratorOf;                                                \
    static std::string DisplayName() { return Text; }                                \
    static bool WritesSettings() { return true; }                                    \
                                                                                     \
   protected:                                                                        \
    std::string ModifyMessage(THL7MsgTranslator*& translator, bool single) override; \
  };
// "CONVERT_MDM_HTML" on; when it was off, "CONVERT_MDM_PDF" off as well.
HALYARD_COMPOUND_SWITCH(TSetConvertMDMToORUHTML, "Switch to Convert MDM to ORU with HTML")
// The scan target HTML, documents converted to HTML as TSetConvertMDMToORUHTML does, and
// "INLINE_HTML_IMAGES" on.
HALYARD_COMPOUND_SWITCH(TSetReportScanningHTML, "Set Report Scanning output to HTML")
// "NO_ORR_INBOUND" on while acknowledgements are exported ("EXPORT_ACKS").
HALYARD_COMPOUND_SWITCH(TNoORRInbound, "No ORR acknowledgements inbound.")

// Writes `value` into `setting` through the run's settings when it differs.
void SwitchRunSetting(TRunSetting setting, int value);

void RegisterDeliveryDecorators();

}  // namespace halyard
