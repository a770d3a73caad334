// The short information panel of a prescribable item (gluten, food advice, sport, pregnancy,
// drowsiness, cost) from its first pack and first trade product; also stored as the item's
// "AdditionalInformation".
#pragma once

#include <string>

#include "medication/UPrescribableItem.h"

namespace halyard {

class IPrescriptionInformationHTMLGenerator : public virtual IInterface {
 public:
  // Appends the lines to the page (again on every call) and gives the whole page.
  virtual std::string Execute() = 0;
  virtual bool GetDisableLinkClickable() = 0;
  virtual void SetDisableLinkClickable(const bool& value) = 0;
};

class TXMLDoc;
class TXMLNode;

class TPrescriptionInformationHTMLGenerator : public TebInterfacedObject,
                                              public virtual IPrescriptionInformationHTMLGenerator {
 public:
  explicit TPrescriptionInformationHTMLGenerator(TRef<IPrescribableItem> prescribableItem);
  ~TPrescriptionInformationHTMLGenerator() override;
  // An item without packs raises the pack list's index error.
  static std::string Generate(const TRef<IPrescribableItem>& prescribableItem,
                              bool disableLinkClickable);
  std::string Execute() override;
  bool GetDisableLinkClickable() override { return FDisableLinkClickable; }
  void SetDisableLinkClickable(const bool& value) override { FDisableLinkClickable = value; }

 private:
  TRef<TRxPack> FirstPack();
  void Line(const std::string& label, const std::string& value);
  void FlagLine(const std::string& label, std::uint8_t value);

  std::unique_ptr<TXMLDoc> FXMLDoc;
  TXMLNode* FBody = nullptr;
  bool FDisableLinkClickable = false;
  TRef<IPrescribableItem> FPrescribableItem;
};

}  // namespace halyard
