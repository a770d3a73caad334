// The abbreviated product page: name, generic, pregnancy category and short clinical notes, then
// per form its dose advice and its packs with PBS listing, restrictions, authority indications and
// prices.
#pragma once

#include <memory>
#include <string>

#include "medication/ebHTMLMIMSReport.h"

namespace halyard {

// Declares the renderer of the abbreviated page, which is set up through setters and then asked
// for its HTML. The message and any switches go in first; RenderHTML then reads them, and the
// private helpers each build one part of the page from the message's rows.
inline constexpr const char* kMIMSAbbreviatedTitle = "MIMS Index Page";

class TebHTMLForMIMSAbbreviated : public TebInterfacedObject,
                                  public virtual IHTMLForMIMSAbbreviated {
 public:
  explicit TebHTMLForMIMSAbbreviated(TRef<IMedicationHTMLAdapter> AMedicationHTMLAdapter);

  const std::string& GetActiveProdCode() const { return FActiveProdCode; }
  void SetActiveProdCode(const std::string& value) override { FActiveProdCode = value; }
  bool GetBasicDisplay() const { return FBasicDisplay; }
  // Turning this on empties the link cell of the heading row; the clinical text stays as it is.
  void SetBasicDisplay(bool value) { FBasicDisplay = value; }
  bool GetDisableLinkClickable() const { return FDisableLinkClickable; }
  // Affects the symbols made by Mark() alone; the action links are governed by the basic display
  // switch.
  void SetDisableLinkClickable(bool value) { FDisableLinkClickable = value; }
  TRef<IMESSAGE_MIMS_DRUG_IMAGES> GetDrugImages() const { return FDrugImages; }
  void SetDrugImages(const TRef<IMESSAGE_MIMS_DRUG_IMAGES>& value) { FDrugImages = value; }
  TRef<IMIMS_ABBREV_DRUG> GetMIMSMessage() const { return FMIMSMessage; }
  void SetMIMSMessage(const TRef<IMIMS_ABBREV_DRUG>& value) override { FMIMSMessage = value; }
  std::string RenderHTML(const TRef<IHTMLDisplayParams>& displayParams) override;

 private:
  // The order is a contract: the values index the symbol table in the source file, and the first
  // three equal the food codes 0 to 2. Add new marks at the end of both.
  enum TMark { mkFoodB, mkFoodD, mkFoodW, mkGlutenFree, mkBrandSubstitution };
  // The symbol's link as markup.
  std::string Mark(TMark mark) const;
  void RenderBody(TXMLNode& body);
  std::string PregnancyNote(IMims_AB_PRODDAT& product);
  void AddForms(TXMLNode& table);
  std::string PackLine(IMims_AB_PACKDAT& pack);
  std::string IndicationList(const std::string& code, const std::string& label);

  std::string FActiveProdCode;
  bool FBasicDisplay = false;
  bool FDisableLinkClickable = false;
  TRef<IMESSAGE_MIMS_DRUG_IMAGES> FDrugImages;
  TRef<IMedicationHTMLAdapter> FMedicationHTMLAdapter;
  // May be null, in which case the page is rendered without product rows.
  TRef<IMIMS_ABBREV_DRUG> FMIMSMessage;
  std::unique_ptr<TMIMSPageStyles> FStyles;
};

}  // namespace halyard
