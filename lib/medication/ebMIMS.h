// The values the drug-database reply reader assembles itself: the list of consumer medicine
// information (CMI) documents of a product with the links that open them, one CMI document and
// one drug image. They know nothing of HL7.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/DrugRecordsGen.h"
#include "html/seams/MimsDisplayDataIntf.h"

namespace halyard {

inline constexpr const char* kNoCMIsFor = "There are no CMIs for %s.";
inline constexpr const char* kOneCMIFor = "There is one CMI for %s.";
inline constexpr const char* kMultipleCMIsFor = "Multiple CMIs for %s.";
inline constexpr const char* kCMILabelFormat = "%s (%s)";

// One document of a CMI list; owned by its list.
class TMIMS_CMIItem {
 public:
  explicit TMIMS_CMIItem(std::string prodCode) : FProdCode(std::move(prodCode)) {}

  const std::string& ProdCode() const { return FProdCode; }
  const std::string& CMICode() const { return FCMICode; }
  void SetCMICode(const std::string& value) { FCMICode = value; }
  const std::string& CMIType() const { return FCMIType; }
  void SetCMIType(const std::string& value) { FCMIType = value; }
  const std::string& LinkText() const { return FLinkText; }
  void SetLinkText(const std::string& value) { FLinkText = value; }

  // The link text and the type, "%s (%s)".
  std::string Label() const;
  // One table row linking to the document: "<tr><td><a href="action=open_cmi&prodcode=…
  // &cmicode=…&cmitype=…&hint=<label> [code: <code>]">label</a></td></tr>". The values go into
  // the link percent-encoded (so "&", "=" or a quote in a code or label cannot break the link;
  // the page's link reader decodes them) and into the text escaped.
  std::string RenderHTML() const;

 private:
  std::string FProdCode;
  std::string FCMICode;
  std::string FCMIType;
  std::string FLinkText;
};

class IMIMS_CMIList : public virtual IInterface {
 public:
  virtual void SetProdCode(const std::string& value) = 0;
  virtual void SetProduct(const std::string& value) = 0;
  virtual std::int32_t GetCount() = 0;
  // The entry at `index` from 0; the list keeps it.
  virtual TMIMS_CMIItem* GetItem(std::int32_t index) = 0;
  // A new entry with the list's product code of the moment, appended; the caller fills it.
  virtual TMIMS_CMIItem* Add() = 0;
  virtual std::string RenderHTMLTitle() = 0;
  virtual std::string RenderHTMLLinks() = 0;
  // By label, ignoring case.
  virtual void Sort() = 0;
};

class TMIMS_CMIList : public TebInterfacedObject, public virtual IMIMS_CMIList {
 public:
  void SetProdCode(const std::string& value) override { FProdCode = value; }
  void SetProduct(const std::string& value) override { FProduct = value; }
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FList.size()); }
  TMIMS_CMIItem* GetItem(std::int32_t index) override { return FList.at(index).get(); }
  TMIMS_CMIItem* Add() override;
  std::string RenderHTMLTitle() override;
  std::string RenderHTMLLinks() override;
  void Sort() override;

  const std::string& ProdCode() const { return FProdCode; }
  const std::string& Product() const { return FProduct; }

 private:
  std::vector<std::unique_ptr<TMIMS_CMIItem>> FList;
  std::string FProdCode;
  std::string FProduct;
};

class TMIMS_CMI : public TebInterfacedObject, public virtual IMIMS_CMI {
 public:
  std::string GetCMICode() override { return FCMICode; }
  std::string GetCMIType() override { return FCMIType; }
  std::vector<std::uint8_t> GetSource() override { return FSource; }
  void SetCMICode(const std::string& value) override { FCMICode = value; }
  void SetCMIType(const std::string& value) override { FCMIType = value; }
  void SetSource(const std::vector<std::uint8_t>& value) override { FSource = value; }

 private:
  std::string FCMICode;
  std::string FCMIType;
  std::vector<std::uint8_t> FSource;
};

// One image; its name and type stay empty (nothing sets them).
class TMIMS_IMAGE : public TebInterfacedObject, public virtual IMims_Image {
 public:
  std::string GetImageName() override { return FImageName; }
  std::vector<std::uint8_t> GetImage() override { return FImage; }
  std::string GetImageType() override { return FImageType; }
  void SetImage(const std::vector<std::uint8_t>& value) override { FImage = value; }

 private:
  std::string FImageName;
  std::string FImageType;
  std::vector<std::uint8_t> FImage;
};

}  // namespace halyard
