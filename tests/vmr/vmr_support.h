// Helpers of the virtual medical record's tests: strings, codes, dates and observations.
#pragma once

#include <string>
#include <vector>

#include "vmr/HL7_v2_VMR_V1Impl.h"

namespace halyard::HL7_v2_VMR_V1::test {

// The OCL setters take string objects, so plain text is wrapped here first.
inline TRef<IOCLString> S(const std::string& text) { return OCLNewString(text); }

// Empty arguments leave their property unset, so a test can build a code without a system, or one
// that has translations only.
inline TRef<ICD> Code(const std::string& code, const std::string& system,
                      const std::vector<TRef<ICD>>& translations = {}) {
  auto cd = MakeRef<TCD>();
  if (!code.empty()) cd->Setcode(S(code));
  if (!system.empty()) cd->SetcodeSystem(S(system));
  // With no translations the property stays unset, which differs from setting an empty sequence.
  if (!translations.empty()) {
    auto sequence = MakeRef<TSequence_CD_>();
    for (const auto& t : translations) sequence->Add(TRef<IOCLAny>(t.get()));
    cd->Settranslation(TRef<ISequence_CD_>(sequence.get()));
  }
  return TRef<ICD>(cd.get());
}

// Takes text of different precision, from a year such as "2010" to seconds such as
// "20240301083000", and passes it on unchanged.
inline TRef<ITS> Date(const std::string& text) { return TRef<ITS>(TTS::CreateValued(text).get()); }

// An empty list gives an empty sequence, not null. Observation calls this only when it has
// components, so without them the property stays unset.
inline TRef<ISequence_Observation_> Observations(const std::vector<TRef<IObservation>>& items) {
  auto sequence = MakeRef<TSequence_Observation_>();
  for (const auto& o : items) sequence->Add(TRef<IOCLAny>(o.get()));
  return TRef<ISequence_Observation_>(sequence.get());
}

// An observation coded `code` with the translations, under archetype `templateID`, dated `date`.
inline TRef<TObservation> Observation(const TRef<ICD>& code, const std::string& templateID = "",
                                      const std::string& date = "",
                                      const std::vector<TRef<IObservation>>& components = {}) {
  auto o = MakeRef<TObservation>();
  o->SetobservationCode(code);
  if (!templateID.empty()) o->SettemplateID(S(templateID));
  if (!date.empty()) o->SetdateTime(Date(date));
  if (!components.empty()) o->Setcomponents(Observations(components));
  return o;
}

}  // namespace halyard::HL7_v2_VMR_V1::test
