// Fills a list view from a tabular reply: the RDF describes the columns, each RDT is one row,
// QAK's query tag chooses the list view. Also lists HDs.
#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "core/ebInterface.h"

class QTreeWidget;

namespace halyard {

class IHL7HDList;
class IRDF;
class IRDT;

inline constexpr const char* kTBRError = "Error: %s";
inline constexpr const char* kTBRHDListTag = "HD List";

// The form may hand a list view per query tag.
using TNeedViewerEvent =
    std::function<void(QObject* sender, const std::string& queryTag, QTreeWidget*& listView)>;
// The form may turn a numeric status into an image index and a caption.
using TStatusTranslateEvent = std::function<void(QObject* sender, const std::string& queryTag,
                                                 int& index, std::string& caption)>;

class TTBRViewer : public QObject {
  Q_OBJECT
 public:
  explicit TTBRViewer(QObject* parent = nullptr);
  ~TTBRViewer() override;

  QTreeWidget* ListView() const { return FListView; }
  void SetListView(QTreeWidget* value) { FListView = value; }
  void SetOnNeedViewer(TNeedViewerEvent event) { FOnNeedViewer = std::move(event); }
  void SetOnTranslateStatus(TStatusTranslateEvent event) {
    FOnTranslateStatus = std::move(event);
  }

  // Fills the list view(s); the total column width when the columns were rebuilt, else 0. An
  // ERR raises "Error: %s" and a row before any RDF an assertion failure; rows added before
  // either stay.
  int TBRtoListView(const std::string& tbrMessage);
  void AddHDList(const TRef<IHL7HDList>& hdList);

 protected:
  virtual void DoNeedViewer(const std::string& queryTag);
  virtual void DoTranslateStatus(int& index, std::string& caption);

 private:
  int SetUpColumns(const TRef<IRDF>& rdf);
  void AddRow(const TRef<IRDT>& rdt);
  int TextWidth(int characters) const;

  TNeedViewerEvent FOnNeedViewer;
  TStatusTranslateEvent FOnTranslateStatus;
  QTreeWidget* FListView = nullptr;
  QTreeWidget* FActiveListView = nullptr;
  TRef<IRDF> FRDF;
  std::string FQAKName;
};

}  // namespace halyard
