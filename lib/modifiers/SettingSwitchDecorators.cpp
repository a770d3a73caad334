// The setting switches' exceptions to the plain write, and their registration.
#include "modifiers/SettingSwitchDecorators.h"

#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "hl7/metadata/HL7ProductKind.h"
#include "modifiers/DecoratorClasses.h"

namespace halyard {

std::string TDetachAUSPDIFromFilesOver5mb::ModifyMessage(THL7MsgTranslator*& translator,
                                                         bool singleMessageOnly) {
  if (IsApplicationServerProduct()) return {};
  return TSettingSwitch::ModifyMessage(translator, singleMessageOnly);
}

std::string TOBXEDBase64Tobase64::ModifyMessage(THL7MsgTranslator*& translator,
                                                bool singleMessageOnly) {
  TSettingSwitch::ModifyMessage(translator, singleMessageOnly);
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(4, kBase64Tobase64Notice, kBase64Tobase64Detail);
  return {};
}

void RegisterSettingSwitchDecorators() {
  RegisterDecoratorClass<TAlwaysAddPITDisplaySegment>("TAlwaysAddPITDisplaySegment");
  RegisterDecoratorClass<TAlwaysAddPITDisplaySegmentDisable>("TAlwaysAddPITDisplaySegmentDisable");
  RegisterDecoratorClass<TAlwaysAddXHTMLDisplaySegment>("TAlwaysAddXHTMLDisplaySegment");
  RegisterDecoratorClass<TAlwaysAddXHTMLDisplaySegmentDisable>(
      "TAlwaysAddXHTMLDisplaySegmentDisable");
  RegisterDecoratorClass<TSetXHTMLBase64Encoding>("TSetXHTMLBase64Encoding");
  RegisterDecoratorClass<TSetXHTMLASCIIEncoding>("TSetXHTMLASCIIEncoding");
  RegisterDecoratorClass<TShortURLs>("TShortURLs");
  RegisterDecoratorClass<TDetachAUSPDIFromFilesOver5mb>("TDetachAUSPDIFromFilesOver5mb");
  RegisterDecoratorClass<TOBXEDBase64Tobase64>("TOBXEDBase64Tobase64");
  RegisterDecoratorClass<TTurnOnPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT>(
      "TTurnOnPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT");
}

}  // namespace halyard
