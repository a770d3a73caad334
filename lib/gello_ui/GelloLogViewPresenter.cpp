// The GELLO log frame's presenter: the log rows, the run data fetched from the server and the
// nodes of the data tree.
#include "gello_ui/GelloLogViewPresenter.h"

#include <exception>
#include <typeinfo>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "ebobj/ebBusyIndicator.h"
#include "hl7/IQRDGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "json/JSONParser.h"
#include "ocl/OCLIntf.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLJSON.h"
#include "rtti/RTTIClass.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// The run data

TRef<IRTTIClassInstance> RetrieveGelloLogData(std::int32_t id) {
  TRef<IInterface> busy = ShowBusyIndicator();
  try {
    TMFQCreate query;
    TRef<IQRD> qrd = query.BuildQuery(TMFQFormID::GelloLogData);
    qrd->setWhat_Data_Code_Value_Qual(0, std::to_string(id));
    query.Execute(THL7MessageType::mtORU_R, kDefaultServerName);
    // Only the first RDT counts; what follows it is not read.
    const std::int32_t position = query.FindFirst("RDT");
    if (position < 0) return nullptr;
    TRef<IRDT> rdt = Supports<IRDT>(query.HL7Decoder().GetSegment(position));
    if (!rdt) return nullptr;
    const std::string json = rdt->GetField_Value(1);
    if (json.empty()) return nullptr;
    auto tupleClass = MakeRef<TRTTIClass>("Tuple", OCLSystemClass(&TOCLSystemClasses::Tuple));
    return OCLCreateFromJSON(ParseJSONText(json), TRef<IRTTIClass>(tupleClass.get()), nullptr,
                             OCLRegistry().Globals());
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kGelloLogDataLocation, false);
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
// Data-tree nodes

namespace {

// An instance of a class that is no collection (a tuple, a model object, a plain value).
bool GelloDataIsObject(const TRef<IRTTIClassInstance>& value) {
  if (!value) return false;
  TRef<IRTTIClass> type = value->GetInstanceType();
  return type && !type->IsCollection();
}

TRef<IRTTICollectionInstance> GelloDataCollection(const TRef<IRTTIClassInstance>& value) {
  return value ? Supports<IRTTICollectionInstance>(value) : nullptr;
}

std::string GelloDataFailureText(const std::exception& e) {
  if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->ClassName() + ":" + own->Message();
  return ClassNameOf(typeid(e)) + ":" + e.what();
}

}  // namespace

TGelloDataNode GelloDataNode(const TRef<IRTTIClassInstance>& parent, int index) {
  TGelloDataNode node;
  try {
    if (GelloDataIsObject(parent) && !GelloDataCollection(parent)) {
      node.Name = parent->GetPropertyName(index);
      node.Value = parent->GetPropertyValue(index);
      TRef<IRTTIClass> type = parent->GetInstanceType();
      if (index < type->GetPropertyCount())
        if (TRef<IRTTIProperty> property = type->GetProperties(index))
          node.Class = property->GetPropertyType();
      if (TRef<IRTTICollectionInstance> elements = GelloDataCollection(node.Value))
        node.Name += "[" + std::to_string(elements->GetCount()) + "]";
    } else if (TRef<IRTTICollectionInstance> elements = GelloDataCollection(parent)) {
      if (index >= kGelloDataMaxElements) {
        node.Name = "[....]";
      } else {
        node.Name = "[" + std::to_string(index + 1) + "]";
        node.Value = elements->GetElements(index);
        if (TRef<IRTTIClass> type = parent->GetInstanceType()) node.Class = type->GetElementType();
      }
    } else if (parent) {
      TRef<IRTTIClass> type = parent->GetInstanceType();
      node.Name = (type ? type->GetName() : std::string()) + "[" + std::to_string(index) + "]";
    } else {
      node.Name = "[" + std::to_string(index) + "]";
    }
    if (TRef<IRTTICollectionInstance> elements = GelloDataCollection(node.Value))
      node.HasChildren = elements->GetCount() > 0;
    else if (GelloDataIsObject(node.Value))
      node.HasChildren = node.Value->GetInstanceType()->GetPropertyCount() > 0;
  } catch (const std::exception&) {
    // A value that cannot be read leaves the node as far as it got.
  }
  return node;
}

int GelloDataChildCount(const TRef<IRTTIClassInstance>& value) {
  try {
    if (TRef<IRTTICollectionInstance> elements = GelloDataCollection(value)) {
      const int count = elements->GetCount();
      return count > kGelloDataMaxElements ? kGelloDataMaxElements + 1 : count;
    }
    if (GelloDataIsObject(value)) return value->GetPropertyCount();
  } catch (const std::exception&) {
    // A value that cannot be counted shows no children.
  }
  return 0;
}

std::string GelloDataCellText(const TGelloDataNode* node, int column) {
  if (!node) {
    static const char* const kNoNodeTexts[] = {"?name", "?class", "?data"};
    return column >= 0 && column < 3 ? kNoNodeTexts[column] : std::string();
  }
  try {
    switch (column) {
      case 0:
        return node->Name;
      case 1:
        if (node->Value) {
          TRef<IRTTIClass> type = node->Value->GetInstanceType();
          return type ? type->GetName() : std::string("<null>");
        }
        return node->Class ? node->Class->GetName() : std::string("<null>");
      case 2: {
        if (!node->Value) return "<null>";
        if (TRef<IOCLAny> value = Supports<IOCLAny>(node->Value))
          if (value->unDefined()) return "<null: " + value->GetExceptionMessage() + ">";
        return node->Value->GetasString();
      }
      default:
        return {};
    }
  } catch (const std::exception& e) {
    return GelloDataFailureText(e);
  }
}

// ---------------------------------------------------------------------------------------------
// The presenter

TGelloLogViewPresenter::TGelloLogViewPresenter(TRetriever retriever)
    : FRetriever(retriever ? std::move(retriever) : TRetriever(&RetrieveGelloLogData)),
      FGelloLog(MakeRef<TGelloLog>(0)) {}

TGelloLogViewPresenter::~TGelloLogViewPresenter() { SetDataExplorerRoot(nullptr); }

void TGelloLogViewPresenter::SetGelloLog(const TRef<IGelloLog>& value) {
  FGelloLog = value ? value : TRef<IGelloLog>(MakeRef<TGelloLog>(0));
}

bool TGelloLogViewPresenter::PollGelloLog() {
  const int count = FGelloLog->GetCount();
  if (count == FRowCount) return false;
  FRowCount = count;
  return true;
}

std::string TGelloLogViewPresenter::RowText(int row, int column) const {
  if (row < 0 || row >= FRowCount || row >= FGelloLog->GetCount()) return {};
  TRef<IGelloLogEntry> entry = FGelloLog->GetLogItems(row);
  if (!entry) return {};
  switch (column) {
    case 0: {
      TRef<IOCLString> message = entry->Getmsg();
      return message ? message->GetasString() : std::string();
    }
    case 1:
      return DateTimeToStr(entry->GetTimestamp());
    case 2:
      return std::to_string(entry->Getid());
    default:
      return {};
  }
}

bool TGelloLogViewPresenter::Click(int row) {
  if (row < 0 || row >= FRowCount || row >= FGelloLog->GetCount()) return false;
  TRef<IGelloLogEntry> entry = FGelloLog->GetLogItems(row);
  if (!entry) return false;
  if (!entry->Getdata())
    if (TRef<IRTTIClassInstance> data = FRetriever(entry->Getid()))
      entry->Setdata(Supports<IOCLAny>(data));
  TRef<IOCLAny> data = entry->Getdata();
  if (!data) return false;
  SetDataExplorerRoot(TRef<IRTTIClassInstance>(data));
  return true;
}

void TGelloLogViewPresenter::SetDataExplorerRoot(const TRef<IRTTIClassInstance>& value) {
  FDataExplorerRoot = value;
}

int TGelloLogViewPresenter::TopLevelCount() const {
  if (!FDataExplorerRoot) return 0;
  try {
    TRef<IRTTIClass> type = FDataExplorerRoot->GetInstanceType();
    return type ? type->GetPropertyCount() : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace halyard
