// The consumer facts of one form of a product (gluten, food, sport, pregnancy, drowsiness, cost)
// as typed values and as sentences, with the ADEC pregnancy-category definitions; and the
// abbreviated and full product pages for a product code.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "html/seams/MIMSRenderersIntf.h"

namespace halyard {

enum TMIMSFood { mfNone, mfEmptyStomach, mfWithOrWithout, mfWithFood };
enum TMIMSPregnancyCategory { pcNone, pcA, pcB1, pcB2, pcB3, pcC, pcD, pcX };

inline constexpr const char* kMIMSDrowsinessText =
    "This product may cause drowsiness. If affected, do not drive a vehicle or operate machinery. "
    "Avoid alcohol.";

class IMIMSAbbreviated : public virtual IInterface {
 public:
  virtual bool GlutenFree() = 0;
  virtual TMIMSFood Food() = 0;
  virtual std::string Sport() = 0;
  virtual TMIMSPregnancyCategory Pregnancy() = 0;
  virtual bool Drowsiness() = 0;
  virtual std::string Price() = 0;
  virtual std::string PBSPrice() = 0;
};

// Reads through the view's current form and pack, chosen once here: the first form (and pack
// under it) whose code is `formCode` exactly, else the first.
class TMIMSAbbreviated : public TebInterfacedObject, public virtual IMIMSAbbreviated {
 public:
  TMIMSAbbreviated(TRef<IMIMS_ABBREV_DRUG> AMessage, const std::string& formCode);

  bool GlutenFree() override;
  TMIMSFood Food() override;
  std::string Sport() override;
  TMIMSPregnancyCategory Pregnancy() override;
  bool Drowsiness() override;
  std::string Price() override;
  std::string PBSPrice() override;

 private:
  TRef<IMIMS_ABBREV_DRUG> FMessage;
};

class IMIMSAbbreviatedDisplay : public virtual IInterface {
 public:
  virtual TRef<IMIMSAbbreviated> Abbreviated() = 0;
  virtual std::string GlutenFree() = 0;
  virtual std::string Food() = 0;
  virtual std::string Sport() = 0;
  virtual std::string Pregnancy() = 0;
  virtual std::string Drowsiness() = 0;
  virtual std::string Cost() = 0;
  virtual bool Populate(const std::string& prodCode, const std::string& formCode) = 0;
};

// The sentences are empty until Populate succeeded.
class TMIMSAbbreviatedDisplay : public TebInterfacedObject, public virtual IMIMSAbbreviatedDisplay {
 public:
  TRef<IMIMSAbbreviated> Abbreviated() override { return FAbbreviated; }
  std::string GlutenFree() override;
  std::string Food() override;
  std::string Sport() override;
  std::string Pregnancy() override;
  std::string Drowsiness() override;
  std::string Cost() override;
  // The product's abbreviated reply through the reply cache; false without one.
  bool Populate(const std::string& prodCode, const std::string& formCode) override;
  // Sets the facts directly (for a reply already at hand).
  void SetAbbreviated(TRef<IMIMSAbbreviated> value) { FAbbreviated = std::move(value); }

  // The definition of an ADEC pregnancy category (any case); "" for another text.
  static std::string ADECPregnancyDescription(const std::string& Category);

 private:
  TRef<IMIMSAbbreviated> FAbbreviated;
};

// The product's abbreviated page in its basic form; "" when the cache has no reply.
std::string GenerateMIMSAbbreviatedInformationHTML(const std::string& prodCode,
                                                   const TRef<IMedicationHTMLAdapter>& adapter);
// The product's monograph in its basic form; false (and "") when no page text was produced.
bool GenerateMIMSProductInformationHTML(const std::string& prodCode, std::string& html,
                                        const TRef<IMedicationHTMLAdapter>& adapter);

}  // namespace halyard
