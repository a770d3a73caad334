// Australian Individual Healthcare Identifiers among a patient's identifiers marked as such.
#pragma once

namespace halyard {

class THL7MsgTranslator;

inline constexpr const char* kQualifyIHINeedsIndividualMessages =
    "QualifyAusIHIInCurrentMessage relies on True = AHL7Translator.IndividualMessages";

// Every repetition of PID-3 of the current message's first PID whose ID number is an IHI gets
// the assigning authority "AUSHIC" and the identifier type "NI"; the other components and
// repetitions, and later PID segments, stay as they are. Running it again changes nothing more.
void QualifyAusIHIInCurrentMessage(THL7MsgTranslator& translator);

}  // namespace halyard
