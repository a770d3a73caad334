// The patient look-up component: runs the look-up dialog modally or silently, or offers the
// patients of a query already run, and keeps the chosen patient as one PID segment.
#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "ebobj/ebTransportServices.h"

namespace halyard {

class IPID;
class THL7Combo;
class TdmPIDStore;
class TfrmPatLKU;

class THL7PatientLookup : public QObject {
  Q_OBJECT
 public:
  explicit THL7PatientLookup(QObject* parent = nullptr);
  ~THL7PatientLookup() override;

  // Null: the default server.
  const TRef<IHL7Connect>& Connection() const { return FConnection; }
  void SetConnection(const TRef<IHL7Connect>& value) { FConnection = value; }

  // Shows the dialog over the search text and kind; true when a patient was chosen.
  bool Execute(const std::string& searchString, const std::string& match);
  // Searches without showing the dialog; true when exactly one patient matched. An empty
  // search does nothing; none or several matches show "\"<search>\" Not Found".
  bool SilentExecute(const std::string& searchString, const std::string& match);
  // Offers the patients of the reply `combo` holds; true when one was chosen.
  bool ExecutePIDSelection(THL7Combo& combo);
  // The chosen patient, after a call that gave true.
  TRef<IPID> PIDResult();

 private:
  std::unique_ptr<TfrmPatLKU> MakeDialog();
  bool Take(TfrmPatLKU& dialog);

  TRef<IHL7Connect> FConnection;
  std::unique_ptr<TdmPIDStore> FStore;
};

// The editing model's choice among the patients of a reply: the look-up over the reply on
// `connection`; true with `pid` set when one was chosen.
bool SelectPIDFromReply(const TRef<IHL7Connect>& connection, THL7Combo& reply, TRef<IPID>& pid);

}  // namespace halyard
