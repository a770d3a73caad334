// The status queries of the social-history model and its parts made on demand.
#include "history/model/SocialHistoryImpl.h"

#include "core/StrCase.h"
#include "hl7/types/HL7DTDecoder.h"

namespace halyard {
namespace {

// The status text; an absent status reads as not known, so that no query meets a null.
std::string SocialStatusText(const TRef<IHL7CE>& status) {
  return status ? status->GetText() : std::string(kStatusNotKnownText);
}

bool SocialStatusIs(const TRef<IHL7CE>& status, const char* text) {
  return SameText(SocialStatusText(status), text);
}

template <class TPart, class IPart>
TRef<IPart> SocialHistoryPart(TRef<IPart>& field) {
  if (!field) field = MakeRef<TPart>();
  return field;
}

}  // namespace

bool TSmokingHistory::SmokerTypeNotKnown() {
  return SocialStatusIs(FSmokerType, kStatusNotKnownText);
}

bool TSmokingHistory::EverSmoked() {
  return !SocialStatusIs(FSmokerType, kStatusNotKnownText) &&
         !SocialStatusIs(FSmokerType, kNonSmokerText);
}

bool TSmokingHistory::ExSmoker() {
  return SocialStatusIs(FSmokerType, kExSmokerText);
}

bool TAlcoholIntake::AlcoholIntakeNotKnown() {
  return SocialStatusIs(FAlcoholIntakeType, kStatusNotKnownText);
}

bool TAlcoholIntake::ExDrinker() {
  return SocialStatusIs(FAlcoholIntakeType, kExDrinkerText);
}

TRef<IAlcoholIntake> TSocialHistory::GetAlcoholIntake() {
  return SocialHistoryPart<TAlcoholIntake>(FAlcoholIntake);
}

TRef<IHL7CEList> TSocialHistory::GetDrugMisuselist() {
  return SocialHistoryPart<TCEDecoder>(FDrugMisuselist);
}

TRef<IExerciseHistory> TSocialHistory::GetExerciseHistory() {
  return SocialHistoryPart<TExerciseHistory>(FExerciseHistory);
}

TRef<ISmokingHistory> TSocialHistory::GetSmokingHistory() {
  return SocialHistoryPart<TSmokingHistory>(FSmokingHistory);
}

}  // namespace halyard
