// What the received-message handlers share.
#include "hl7client/handlers/DHandlerSupport.h"

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

// Gives the handlers a common message setup, a check that turns an error reply into an exception,
// and a copy of the file header. The copy has to look at the whole text, so it relies on the
// selection guard to put the caller's view back once the result is made. Typed reads go through
// the header's templates, which ask a segment for the wanted interface.
void SetHandlerDelimiters(THL7Message& message) {
  message.SetComponent_Sep("^");
  message.SetEscape_Char("\\");
  message.SetField_Sep("|");
  message.SetRepetition_Sep("~");
  message.SetSubComponent_Sep("&");
  message.SetHL7Field(0);
  message.SetHL7Component(0);
  message.SetHL7RepeatNo(0);
  message.SetHL7SubComponent(0);
  message.SetReadDelimitors(false);
}

void CheckForErrorReply(THL7Translator& translator, std::string& messageType) {
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "ERR") {
      // An ERR without the interface and an ERR without codes take the same path, so the exception
      // has a text either way.
      TRef<IERR> err = HandlerSegment<IERR>(translator, index);
      if (!err || err->GetError_Code_Count() == 0)
        throw EHL7ResponseException(kUnspecifiedServerError);
      throw EHL7ResponseException(err->GetError_Code(0)->GetCodeIdentifyingError()->GetText());
    }
    if (name == "MSH") {
      if (TRef<IMSH> msh = HandlerSegment<IMSH>(translator, index))
        messageType = msh->GetMessage_Type()->GetMessageType();
    }
  }
}

TTranslatorSelection::TTranslatorSelection(THL7MsgTranslator& translator)
    : FTranslator(translator),
      FIndividual(translator.IndividualMessages()),
      FMessageIndex(translator.MessageIndex()) {}

TTranslatorSelection::~TTranslatorSelection() {
  try {
    FTranslator.SetIndividualMessages(FIndividual);
    // The mode goes back first, because an index means something only while messages are viewed
    // singly.
    if (FIndividual && FMessageIndex >= 0) FTranslator.SetMessageIndex(FMessageIndex);
  } catch (...) {
    // The selection was taken from this very text: putting it back cannot fail for a reason
    // the caller could act on.
  }
}

TRef<IFHS> FileHeaderCopy(THL7MsgTranslator& translator) {
  // Made before the mode switch, so that it records the caller's mode and not the whole-text one.
  TTranslatorSelection selection(translator);
  translator.SetIndividualMessages(false);
  THL7ComboBase scratch;
  // The count is tested first: an empty text has no segment 0 to name.
  if (translator.GetCount() == 0 || translator.GetSegmentName(0) != "FHS")
    scratch.AddSegment("FHS");
  else
    scratch.HL7Decoder().WriteSegment("FHS", translator.GetSegment(0), false,
                                      THL7Version::hl7v2_3_1);
  return HandlerSegment<IFHS>(scratch.HL7Decoder(), 0);
}

}  // namespace halyard
