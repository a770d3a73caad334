// The drug-database display kept in a results store and shown by the drug page: one product's
// information in one of four views (abbreviated, full, the list of consumer medicine information
// documents, one such document), with the holders of the drug-database messages it shows. The
// drug-database client implements it; the results inbox only reads and switches it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class TStream;

// A product record of the drug database.
class IMIMS_PRODDAT : public virtual IInterface {
 public:
  virtual std::string GetProdCode() = 0;
  virtual std::string GetManufacturerCode() = 0;
};

// The abbreviated product message.
class IMIMS_ABBREV_DRUG : public virtual IInterface {
 public:
  virtual TRef<IMIMS_PRODDAT> GetPRODDAT() = 0;
};

// A consumer medicine information document: its type ("pdf", say) and its bytes.
class IMIMS_CMI : public virtual IInterface {
 public:
  virtual std::string GetCMIType() = 0;
  virtual std::vector<std::uint8_t> GetSource() = 0;
};

// A holder of drug-database messages.
class IMIMS_ACCESS : public virtual IInterface {
 public:
  virtual TRef<IMIMS_ABBREV_DRUG> GetMIMS_ABBREV_DRUG() = 0;
  virtual TRef<IMIMS_CMI> GetMIMS_CMI() = 0;
};

// A drug display; it also answers IDisplayData with the kind dtMIMS.
class IMimsDisplayData : public virtual IInterface {
 public:
  // What the results store files the display under: the manufacturer code of the display or
  // of its product (empty when it has none), the product code, the name the inbox lists.
  virtual std::string GetManufacturerCode() = 0;
  virtual std::string GetProductCode() = 0;
  virtual std::string GetName() = 0;

  // The holders of the four views; null where the view has not been fetched.
  virtual TRef<IMIMS_ACCESS> GetProductAccess() = 0;
  virtual TRef<IMIMS_ACCESS> GetFullAccess() = 0;
  virtual TRef<IMIMS_ACCESS> GetCMIListAccess() = 0;
  virtual TRef<IMIMS_ACCESS> GetCMIAccess() = 0;
  virtual std::string GetActiveProdCode() = 0;
  virtual std::string GetCMICode() = 0;
  virtual std::string GetTitle() = 0;

  // The view: "full" is the full product information.
  virtual void SetView(const std::string& name) = 0;
  virtual void ShowBrief(const std::string& prodCode) = 0;
  virtual void ShowCMIList(const std::string& prodCode) = 0;
  virtual void ShowCMI(const std::string& prodCode, const std::string& cmiCode,
                       const std::string& cmiType, const std::string& hint) = 0;
  virtual bool IsFullView() = 0;
  virtual bool IsCMIListView() = 0;
  virtual bool IsCMIView() = 0;
};

// Fetches the PDF of a consumer medicine information document from the drug database on the
// server "DEFAULT": true with a rewound stream of its bytes when the reply holds the document of
// that code, else false and no stream.
using TCMIDocumentFetcher =
    std::function<bool(const std::string& cmiCode, std::unique_ptr<TStream>& stream)>;

// The installed fetcher; false without one.
bool FetchCMIDocument(const std::string& cmiCode, std::unique_ptr<TStream>& stream);
// Installs the drug-database client's fetcher (an empty function removes it).
void SetCMIDocumentFetcher(TCMIDocumentFetcher fetcher);

}  // namespace halyard
