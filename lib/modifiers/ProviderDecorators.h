// Decorators that rewrite the provider fields of a message for practice systems that read
// provider names and provider segments their own way: initials or no title prefix, name parts
// cut to a length, the first five copy doctors, the ordering provider from the first copy doctor,
// the provider number in another component, PRD roles reordered or split one per segment.
#pragma once

#include <cstdint>
#include <string>

#include "modifiers/DecoratorModifier.h"
#include "modifiers/DisplayDecorators.h"

namespace halyard {

class IHL7XXN;

inline constexpr const char* kNoPRDRolesSource = "No data source to reorder PRD roles";

// Prefix without its trailing ".", and the given and middle names as initials or emptied as
// "XCN_DRNAME_DISPLAYFORMAT" (server parameters) asks, in PV1, ORC, OBR and PRD providers.
class TFormatXCN : public TDecoratorOf<TFormatXCN> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Format Provider Name fields"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool single) override;

 private:
  std::int32_t FFormat = 0;
};

// Applies LimitXCN to PID-5 and to every provider name of the walk TFormatXCN makes.
class TXCNNameLengthLimit : public TDecoratorModifier {
 public:
  using TDecoratorModifier::TDecoratorModifier;

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool single) override;
  virtual void LimitXCN(IHL7XXN& name) = 0;
};

// The name-part lengths MD Helix takes (family, given and middle 50, prefix, suffix and degree
// 10, the name context's six components together 100, …), counted in UTF-16 units.
class THelixXCNNameLengthLimit
    : public TDecoratorOf<THelixXCNNameLengthLimit, TXCNNameLengthLimit> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Shorten XCN/XPN fields for MD Helix"; }

 protected:
  void LimitXCN(IHL7XXN& name) override;
};

// Rebuilds each REF^I12 through the referral fixer's PRD operation; other messages are copied.
class TPRDRoleDecorator : public TIndividualMessageDecorator {
 public:
  explicit TPRDRoleDecorator(std::unique_ptr<TDecoratorModifier> decorated)
      : TIndividualMessageDecorator(std::move(decorated), kNoPRDRolesSource) {}

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool single) override;
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
  virtual const char* StartText() const = 0;
  virtual const char* MessageText() const = 0;
  // Appends `message` rebuilt to the output.
  virtual void FixMessage(const std::string& message) = 0;
};

// The referring provider leading with RP and the addressee with RT.
class TReorderPRDRoles : public TDecoratorOf<TReorderPRDRoles, TPRDRoleDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Reorder PRD Roles"; }

 protected:
  const char* StartText() const override { return "About to run reorder PRD roles if needed"; }
  const char* MessageText() const override { return "About to reorder REF PRD roles"; }
  void FixMessage(const std::string& message) override;
};

// Each PRD of several roles split into one PRD per role.
class TPRDSegmentPerRole : public TDecoratorOf<TPRDSegmentPerRole, TPRDRoleDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert each PRD role into a new PRD segment"; }

 protected:
  const char* StartText() const override {
    return "About to run Convert each PRD role into a new PRD segment if needed";
  }
  const char* MessageText() const override {
    return "About to generate a PRD segment per PRD role";
  }
  void FixMessage(const std::string& message) override;
};

// OBR-28 cut to its first 5 repetitions.
HALYARD_INPLACE_DECORATOR(TRestrictCopyDoctorsTo5, "Limit 5 OBR copy doctors")
// In ORU^R01 messages, OBR-16's first repetition set to OBR-28's first when they differ.
HALYARD_INPLACE_DECORATOR(TPopulateNZORUOrderingProviderFromFirstCopyDoctor,
                          "Populate OBR-16 from first OBR-28 copy doctor")
// PRD-7: a valid provider number in the ID number copied into the type of ID number.
HALYARD_INPLACE_DECORATOR(TMedTechPutProviderIDinCheckDigitField,
                          "MedTech put provider ID in check digit field")
// Provider names completed from the local provider directory.
HALYARD_INPLACE_DECORATOR(TUseXCNFromSTF, "Use XCNs from provider directory")

void RegisterProviderDecorators();

}  // namespace halyard
