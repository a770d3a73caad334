// The Factory ("iso_21090_datatypes::Factory"): the rules' constructors of the package's values.
// Most operations hand their arguments, in order, to the constructor of the class they are named
// after; those are rows of the table marked make (iso21090/IsoFactoryGen.h). The few that do
// something else are written here. Included at the end of iso21090/iso_21090_datatypesImpl.h,
// once every class it makes is complete.
#pragma once

#include "iso21090/IsoFactoryGen.h"

namespace halyard {

// Holds nothing: every instance behaves alike.
class TFactory final : public TFactoryMade<TFactoryGen<TOCLAny, TFactory>> {
 public:
  // The same Factory as Create; the time given is not used.
  static TRef<TFactory> CreateValued(const TRef<ITS>& now);

  // An AD and an II without their HL7 version 2 forms (XAD, HD).
  TRef<IAD> AD(const TRef<IOCLBoolean>& isNotOrdered, const TRef<ISequence_ADXP_>& part,
               const TRef<ISet_PostalAddressUse_>& use,
               const TRef<IQSET_TS>& useablePeriod) override;
  TRef<III> II(const TRef<IOCLBoolean>& displayable, const TRef<IOCLString>& extension,
               const TRef<IOCLString>& identifierName, const TRef<IOCLString>& reliability,
               const TRef<IOCLString>& root, const TRef<IOCLString>& scope) override;
  // flavorId and nullFlavor; updateMode is not kept.
  TRef<IANY> ANY(const TRef<IOCLString>& flavorId, const TRef<INullFlavor>& nullFlavor,
                 const TRef<IOCLString>& updateMode) override;
  // The shared BL constant of value's three-valued state; a BL with null flavour "NI" when
  // there is no value.
  TRef<IBL> BL(const TRef<IOCLBoolean>& value) override;
  // A new empty OCL value; the arguments are not used.
  TRef<IOCLAny> HXIT(const TRef<IOCLString>& controlInformationExtension,
                     const TRef<IOCLString>& controlInformationRoot,
                     const TRef<IOCLString>& validTimeHigh,
                     const TRef<IOCLString>& validTimeLow) override;
  // The current local date and time, 20 significant digits.
  TRef<ITS> Now() override;
  // "now" (exactly) as Now; "today" (exactly) today's local date at 00:00:00, 14 digits; any
  // other text read as a time-stamp text, with its errors; "NI" without a text.
  TRef<ITS> TS(const TRef<IOCLString>& value) override;
  // The argument itself.
  TRef<IOCLString> Code(const TRef<IOCLString>& ancestor) override { return ancestor; }
  TRef<IOCLReal> Decimal(const TRef<IOCLReal>& ancestor) override { return ancestor; }
  TRef<IOCLString> Uid(const TRef<IOCLString>& ancestor) override { return ancestor; }
  TRef<IOCLString> Uri(const TRef<IOCLString>& ancestor) override { return ancestor; }
  // The sets of codes are plain OCL sets to the rules: these read nothing and answer nothing.
  TRef<ISet_Code_> set_Code(const TRef<ISet_Code_>&) override { return nullptr; }
  TRef<ISet_CodingRationale_> set_CodingRationale(const TRef<ISet_CodingRationale_>&) override {
    return nullptr;
  }
  TRef<ISet_EntityNamePartQualifier_> set_EntityNamePartQualifier(
      const TRef<ISet_EntityNamePartQualifier_>&) override {
    return nullptr;
  }
  TRef<ISet_EntityNameUse_> set_EntityNameUse(const TRef<ISet_EntityNameUse_>&) override {
    return nullptr;
  }
  TRef<ISet_TelecommunicationAddressUse_> set_TelecommunicationAddressUse(
      const TRef<ISet_TelecommunicationAddressUse_>&) override {
    return nullptr;
  }
  TRef<ISet_TelecommunicationCapability_> set_TelecommunicationCapability(
      const TRef<ISet_TelecommunicationCapability_>&) override {
    return nullptr;
  }
};

}  // namespace halyard
