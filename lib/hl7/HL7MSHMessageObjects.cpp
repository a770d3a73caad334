// The message header segment (MSH).
#include "hl7/HL7MSHMessageObjects.h"

#include "hl7/HL7DecoderIntf.h"
#include "hl7/HL7SegmentCopy.h"
#include "hl7/HL7TypesAssign.h"

namespace halyard {

std::string HL7EncodingCharacters(IHL7Message* message) {
  if (!message) return {};
  return {message->GetComponent_Sep(), message->GetRepetition_Sep(), message->GetEscape_Char(),
          message->GetSubComponent_Sep()};
}

std::string HL7FieldSeparator(IHL7Message* message) {
  if (!message) return {};
  return std::string(1, message->GetField_Sep());
}

void HL7RefreshEncodingField(THL7MessageSegment& segment, IHL7Message* message) {
  segment.SetRepeatNo(1);
  segment.SetFieldNumber(1);
  segment.SetHL7Value(HL7EncodingCharacters(message), 0, 0);
}

void AssignMSH(const TRef<IMSH>& source, const TRef<IMSH>& dest, bool customWrite,
               THL7Version hl7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetField_Separator(source->GetField_Separator());
  dest->SetEncoding_Characters(source->GetEncoding_Characters());
  AssignHD(source->GetSending_Application(), dest->GetSending_Application(), hl7Version);
  AssignHD(source->GetSending_Facility(), dest->GetSending_Facility(), hl7Version);
  AssignHD(source->GetReceiving_Application(), dest->GetReceiving_Application(), hl7Version);
  AssignHD(source->GetReceiving_Facility(), dest->GetReceiving_Facility(), hl7Version);
  dest->SetDate_of_Message(source->GetDate_of_Message());
  dest->SetSecurity(source->GetSecurity());
  AssignMSG(source->GetMessage_Type(), dest->GetMessage_Type(), hl7Version);
  dest->SetMessage_Control_ID(source->GetMessage_Control_ID());
  AssignPT(source->GetProcessing_ID(), dest->GetProcessing_ID(), hl7Version);
  AssignVID(source->GetVersionID(), dest->GetVersionID(), hl7Version);
  dest->SetSequence_Number(source->GetSequence_Number());
  dest->SetContinuation_Pointer(source->GetContinuation_Pointer());
  dest->SetAccept_Acknowledgement_Type(source->GetAccept_Acknowledgement_Type());
  dest->SetApplication_Acknowledgement_Type(source->GetApplication_Acknowledgement_Type());
  dest->SetCountry_Code(source->GetCountry_Code());
  AssignStringList(source->GetCharacter_Set_List(), dest->GetCharacter_Set_List());
  AssignCE(source->GetPrincipal_Language_of_Message(), dest->GetPrincipal_Language_of_Message(),
           hl7Version);
  dest->SetAlternate_Character_Set_Handling_Scheme(
      source->GetAlternate_Character_Set_Handling_Scheme());
  AssignEIList(source->GetMessage_Profile_Identifier_List(),
               dest->GetMessage_Profile_Identifier_List());
  AssignXON(source->GetSending_Responsible_Organization(),
            dest->GetSending_Responsible_Organization(), hl7Version);
  AssignXON(source->GetReceiving_Responsible_Organization(),
            dest->GetReceiving_Responsible_Organization(), hl7Version);
  AssignHD(source->GetSending_Network_Address(), dest->GetSending_Network_Address(), hl7Version);
  AssignHD(source->GetReceiving_Network_Address(), dest->GetReceiving_Network_Address(),
           hl7Version);
  AssignCEToCWE(source->GetSecurity_Classification_Tag(), dest->GetSecurity_Classification_Tag(),
                hl7Version);
  AssignCWEList(source->GetSecurity_Handling_Instructions_List(),
                dest->GetSecurity_Handling_Instructions_List());
  dest->SetSpecial_Access_Restriction_Instructions(
      source->GetSpecial_Access_Restriction_Instructions());
}

std::string THL7MSH::GetField_Separator() { return HL7FieldSeparator(Message()); }

void THL7MSH::SetField_Separator(const std::string&) { HL7RefreshEncodingField(*this, Message()); }

std::string THL7MSH::GetEncoding_Characters() { return HL7EncodingCharacters(Message()); }

void THL7MSH::SetEncoding_Characters(const std::string&) { HL7RefreshEncodingField(*this, Message()); }

}  // namespace halyard
