// The Factory's operations that are more than a constructor call.
#include "iso21090/iso_21090_datatypesImpl.h"

namespace halyard {

// Each call makes a new Factory; the time stamp argument has no effect on it.
TRef<TFactory> TFactory::CreateValued(const TRef<ITS>&) {
  return MakeRef<TFactory>();
}

TRef<IAD> TFactory::AD(const TRef<IOCLBoolean>& isNotOrdered, const TRef<ISequence_ADXP_>& part,
                       const TRef<ISet_PostalAddressUse_>& use,
                       const TRef<IQSET_TS>& useablePeriod) {
  // The last argument of CreateValued has no counterpart among this operation's parameters and is
  // passed as null; II does the same.
  return TRef<IAD>(TAD::CreateValued(isNotOrdered, part, use, useablePeriod, nullptr).get());
}

TRef<III> TFactory::II(const TRef<IOCLBoolean>& displayable, const TRef<IOCLString>& extension,
                       const TRef<IOCLString>& identifierName, const TRef<IOCLString>& reliability,
                       const TRef<IOCLString>& root, const TRef<IOCLString>& scope) {
  return TRef<III>(
      TII::CreateValued(displayable, extension, identifierName, reliability, root, scope, nullptr)
          .get());
}

TRef<IANY> TFactory::ANY(const TRef<IOCLString>& flavorId, const TRef<INullFlavor>& nullFlavor,
                         const TRef<IOCLString>&) {
  // Only the flavour id and the null flavour reach the new value.
  return TRef<IANY>(TANY::CreateValued(flavorId, nullFlavor).get());
}

TRef<IBL> TFactory::BL(const TRef<IOCLBoolean>& value) {
  // A missing Boolean becomes a BL with null flavour NI rather than a null reference, so callers
  // always get an object from this branch. It also has to precede the read of value below.
  if (!value) return TRef<IBL>(TBL::CreateNullFlavor(kNullFlavorNI).get());
  return TBL::BooleanValue(static_cast<TRTTIExtendedBoolean>(value->GetasExtendedBoolean()));
}

TRef<ITS> TFactory::Now() { return TRef<ITS>(TTS::CreateNow().get()); }

TRef<ITS> TFactory::TS(const TRef<IOCLString>& value) {
  return TRef<ITS>(TTS::CreateFromText(value).get());
}

// None of the four strings is kept: the answer is a new plain OCL object, not an ISO value.
TRef<IOCLAny> TFactory::HXIT(const TRef<IOCLString>&, const TRef<IOCLString>&,
                             const TRef<IOCLString>&, const TRef<IOCLString>&) {
  return TRef<IOCLAny>(MakeRef<TOCLAny>().get());
}

}  // namespace halyard
