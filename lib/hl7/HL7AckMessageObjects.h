// The acknowledgement and event segments (MSA, ERR, QAK, EVN): generated fields with the copy
// routines their HL7Assign calls.
#pragma once

#include "hl7/THL7ERRGen.h"
#include "hl7/THL7EVNGen.h"
#include "hl7/THL7MSAGen.h"
#include "hl7/THL7QAKGen.h"

namespace halyard {

// The segment copy rule: without customWrite nothing for the same object or a null side and the
// whole text between two segment objects; otherwise field by field through the interface. ERR
// copies each error location of the source into the same repeat; further repeats of the
// destination stay.
void AssignMSA(const TRef<IMSA>& source, const TRef<IMSA>& dest, bool customWrite,
               THL7Version hl7Version);
void AssignERR(const TRef<IERR>& source, const TRef<IERR>& dest, bool customWrite,
               THL7Version hl7Version);
void AssignQAK(const TRef<IQAK>& source, const TRef<IQAK>& dest, bool customWrite,
               THL7Version hl7Version);
void AssignEVN(const TRef<IEVN>& source, const TRef<IEVN>& dest, bool customWrite,
               THL7Version hl7Version);

class THL7MSA : public THL7MSAGen {
 public:
  using THL7MSAGen::THL7MSAGen;
};

class THL7ERR : public THL7ERRGen {
 public:
  using THL7ERRGen::THL7ERRGen;
};

class THL7QAK : public THL7QAKGen {
 public:
  using THL7QAKGen::THL7QAKGen;
};

class THL7EVN : public THL7EVNGen {
 public:
  using THL7EVNGen::THL7EVNGen;
};

}  // namespace halyard
