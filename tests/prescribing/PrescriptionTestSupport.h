// Stand-ins for what a prescription takes from other units: a plain prescriber, the item of a
// state's class, and a sink that records a check's notices.
#pragma once

#include <string>
#include <vector>

#include "core/SysUtils.h"
#include "prescribing/ebPrescriptionData.h"

namespace halyard {

// Ten plain texts; IsValid and ValidationErrors as the prescriber record answers them.
class TFakePrescriber : public TebInterfacedObject, public virtual IPrescriber {
 public:
#define FAKE_PRESCRIBER_TEXT(Name)                                   \
  std::string Get##Name() override { return F##Name; }               \
  void Set##Name(const std::string& value) override { F##Name = value; } \
  std::string F##Name;
  FAKE_PRESCRIBER_TEXT(GivenName)
  FAKE_PRESCRIBER_TEXT(FamilyName)
  FAKE_PRESCRIBER_TEXT(Degree)
  FAKE_PRESCRIBER_TEXT(PrescriberNumber)
  FAKE_PRESCRIBER_TEXT(PhoneNumber)
  FAKE_PRESCRIBER_TEXT(Address)
  FAKE_PRESCRIBER_TEXT(Suburb)
  FAKE_PRESCRIBER_TEXT(State)
  FAKE_PRESCRIBER_TEXT(Postcode)
  FAKE_PRESCRIBER_TEXT(PracticeName)
#undef FAKE_PRESCRIBER_TEXT

  void Clear() override {
    for (std::string* field : Validated()) field->clear();
  }
  void CopyFrom(const TRef<IPrescriber>& source) override {
    SetGivenName(source->GetGivenName());
    SetFamilyName(source->GetFamilyName());
    SetDegree(source->GetDegree());
    SetPrescriberNumber(source->GetPrescriberNumber());
    SetPhoneNumber(source->GetPhoneNumber());
    SetAddress(source->GetAddress());
    SetSuburb(source->GetSuburb());
    SetState(source->GetState());
    SetPostcode(source->GetPostcode());
    SetPracticeName(source->GetPracticeName());
  }
  TRef<IJSONObject> GetAsJSONObject() override { return nullptr; }
  bool IsValid() override {
    for (std::string* field : Validated())
      if (field->empty()) return false;
    return true;
  }
  void Assign(const TRef<IJSONObject>&) override {}
  std::string ValidationErrors() override { return {}; }

  // A prescriber with every validated field filled, practising in `state`.
  void Fill(const std::string& state) {
    for (std::string* field : Validated()) *field = "x";
    FState = state;
  }

 private:
  std::vector<std::string*> Validated() {
    return {&FGivenName, &FFamilyName, &FDegree,  &FPrescriberNumber, &FPhoneNumber,
            &FAddress,   &FSuburb,     &FState,   &FPostcode};
  }
};

// The item a prescription makes for a state: it remembers the state, numbers the prescription
// when asked to, and its check adds one notice naming the item.
class TStateTestItem : public TQDMedicationItem {
 public:
  explicit TStateTestItem(std::string state) : FState(std::move(state)) {}
  bool GetDisplayNumbered() override { return Numbered; }
  void Validate(const TRef<IPrescriptionNotice>& notice) override {
    notice->AddNotice(TNoticeType::noticeNotice, "checked " + GetName(), "item");
  }
  const std::string& State() const { return FState; }
  bool Numbered = false;

 private:
  std::string FState;
};

// Installs the stand-ins; each test binary's prescriptions start with a TFakePrescriber.
inline void InstallTestPrescriptionParts() {
  TPrescriptionParts parts;
  parts.NewPrescriber = [] { return TRef<IPrescriber>(MakeRef<TFakePrescriber>()); };
  parts.NewStateItem = [](const std::string& state) {
    return TRef<IQDMedicationItem>(MakeRef<TStateTestItem>(state));
  };
  SetPrescriptionParts(std::move(parts));
}

// The prescriber of a record made while the stand-ins are installed.
inline TRef<TFakePrescriber> FakePrescriberOf(const TRef<IQDPrescriptionData>& data) {
  return TRef<TFakePrescriber>(dynamic_cast<TFakePrescriber*>(data->GetPrescriber().get()));
}

struct TRecordedNotice {
  TNoticeType Type;
  std::string Text;
  std::string Title;
};

class TRecordingNotice : public TebInterfacedObject, public virtual IPrescriptionNotice {
 public:
  std::int32_t GetNoticeCount() override { return static_cast<std::int32_t>(Notices.size()); }
  void AddNotice(TNoticeType noticeType, const std::string& notice,
                 const std::string& title) override {
    Notices.push_back({noticeType, notice, title});
  }
  std::vector<TRecordedNotice> Notices;
};

}  // namespace halyard
