// The delivery-setting switches that write more than one setting, and the registration.
#include "modifiers/DeliveryDecorators.h"

#include "modifiers/DecoratorClasses.h"

namespace halyard {

namespace {

// Returns at once when ConvertMDMHTML is already 1, leaving ConvertMDMPDF as it stands. From HTML
// 0 and PDF 1 the outcome is HTML 1 and PDF 0.
void DeliverySwitchToHTMLDocuments() {
  if (TModifierRunSettings::Read(TRunSetting::ConvertMDMHTML) == 1) return;
  TModifierRunSettings::Write(TRunSetting::ConvertMDMHTML, 1);
  SwitchRunSetting(TRunSetting::ConvertMDMPDF, 0);
}

}  // namespace

void SwitchRunSetting(TRunSetting setting, int value) {
  if (TModifierRunSettings::Read(setting) != value) TModifierRunSettings::Write(setting, value);
}

// The message parameter is unnamed because the translator is not touched, so later decorators get
// the same one. The empty string is only a formal result.
std::string TSetConvertMDMToORUHTML::ModifyMessage(THL7MsgTranslator*&, bool) {
  DeliverySwitchToHTMLDocuments();
  return {};
}

std::string TSetReportScanningHTML::ModifyMessage(THL7MsgTranslator*&, bool) {
  SwitchRunSetting(TRunSetting::ScanTargetFormat,
                   static_cast<int>(TScanReportTargetFormat::tfHTML));
  // An early return in this helper ends the helper alone, so the inline image setting below is
  // still switched when HTML conversion was already on.
  DeliverySwitchToHTMLDocuments();
  SwitchRunSetting(TRunSetting::InlineHTMLImages, 1);
  return {};
}

std::string TNoORRInbound::ModifyMessage(THL7MsgTranslator*&, bool) {
  // With ExportACKs at another value NoORRInbound keeps what it holds; it is not reset to 0.
  if (TModifierRunSettings::Read(TRunSetting::ExportACKs) == 1)
    SwitchRunSetting(TRunSetting::NoORRInbound, 1);
  return {};
}

// Each string is the registry name and is independent of the C++ identifier, so renaming a class
// does not rename its entry.
void RegisterDeliveryDecorators() {
  RegisterDecoratorClass<TAddHeaderSegments>("TAddHeaderSegments");
  RegisterDecoratorClass<TNoHeaderSegments>("TNoHeaderSegments");
  RegisterDecoratorClass<TTurnOnPreserveSendingFaciliityInPITHeader>(
      "TTurnOnPreserveSendingFaciliityInPITHeader");
  RegisterDecoratorClass<TSetConvertMDMToORUHTML>("TSetConvertMDMToORUHTML");
  RegisterDecoratorClass<TSetDetachRTFOff>("TSetDetachRTFOff");
  RegisterDecoratorClass<TSetDetachPDFOff>("TSetDetachPDFOff");
  RegisterDecoratorClass<TSetDetachHTMLOff>("TSetDetachHTMLOff");
  RegisterDecoratorClass<TSetSaveRTFOnlyMessagesasPITOff>("TSetSaveRTFOnlyMessagesasPITOff");
  RegisterDecoratorClass<TSetReportScanningNever>("TSetReportScanningNever");
  RegisterDecoratorClass<TSetReportScanningAll>("TSetReportScanningAll");
  RegisterDecoratorClass<TSetReportScanningPDF>("TSetReportScanningPDF");
  RegisterDecoratorClass<TSetReportScanningHTML>("TSetReportScanningHTML");
  RegisterDecoratorClass<TNoORRInbound>("TNoORRInbound");
}

}  // namespace halyard
