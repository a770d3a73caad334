// The cumulative table of a report: the patient's earlier results fetched from the messaging
// server, laid out by the cumulative matrix, long test names wrapped to the row width, and
// written as PIT lines with markers or as plain text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "util/ebStringBuffer.h"

namespace halyard {

class ICumulativeSpecification;
class IHL7Connect;
class IHL7CX;
class IMESSAGE_ORX;
class IPID;
class TOBXMatrix;

inline constexpr const char* kSeriesWrappingSource = "THL7SeriesFormatter.CheckTestNameWrapping";
inline constexpr const char* kUnexpectedLoopRepetitions =
    "Unexpectedly large number of loop repetitions.";

// The flavour of a table's output: the base and TTextLineBuilder write plain text.
class TSeriesFormatterLineBuilder : public TStringBuffer {
 public:
  TSeriesFormatterLineBuilder();
  ~TSeriesFormatterLineBuilder() override;

  virtual void AddFullLine(const std::string& text);
  virtual void BlueOff() {}
  virtual void BlueOn() {}
  virtual void BoldOn() {}
  virtual void BoldOff() {}
  virtual void HighLightOff() {}
  virtual void HighLightOn() {}
  virtual void StartLine() {}
  void AddBlankLine() { AddFullLine(std::string()); }

  TRef<ICumulativeSpecification> CumulativeSpecification() const;
  void SetCumulativeSpecification(const TRef<ICumulativeSpecification>& value);

 private:
  TRef<ICumulativeSpecification> FCumulativeSpecification;
};

class TTextLineBuilder : public TSeriesFormatterLineBuilder {};

// PIT result lines ("301 ") with the display markers.
class TPITLineBuilder : public TSeriesFormatterLineBuilder {
 public:
  void AddFullLine(const std::string& text) override;
  void BlueOff() override;
  void BlueOn() override;
  void BoldOn() override;
  void BoldOff() override;
  void HighLightOff() override;
  void HighLightOn() override;
  void StartLine() override;

 private:
  bool UseBlue() const;
};

class IOBX;
class IOCLAny;
class IOCLCollection;

// How an element of a rule's collection shows as an HL7 result (an observation's HL7 view); null
// for an element that is none. The default takes an element that is itself an OBX.
using TObservationOBXView = std::function<TRef<IOBX>(const TRef<IOCLAny>&)>;

class ISeriesFormatter : public virtual IInterface {
 public:
  virtual void BuildSeriesLinesForORX(const TRef<IMESSAGE_ORX>& orx,
                                      TSeriesFormatterLineBuilder& builder) = 0;
  virtual void BuildSeriesLinesForPID(const TRef<IPID>& pid,
                                      TSeriesFormatterLineBuilder& builder) = 0;
  virtual TRef<ICumulativeSpecification> GetCumulativeSpecification() = 0;
  virtual void SetCumulativeSpecification(const TRef<ICumulativeSpecification>& value) = 0;
  // The plain-text table of a rule's collection of observations: each element's OBX (by `view`)
  // is added to the matrix as a dated result, the matrix not cleared first; elements that are no
  // observation are passed over.
  virtual std::string ObservationCollectionToString(const TRef<IOCLCollection>& collection,
                                                    const TObservationOBXView& view) = 0;
  // The plain-text table of the patient's history (BuildSeriesLinesForPID). The codes and the
  // time stamp are taken but do not narrow the table.
  virtual std::string CodelistToString(const TRef<IPID>& patient,
                                       const TRef<IOCLCollection>& codes,
                                       const std::string& beforeTS) = 0;
};

class THL7SeriesFormatter : public TebInterfacedObject, public virtual ISeriesFormatter {
 public:
  THL7SeriesFormatter();
  ~THL7SeriesFormatter() override;

  void BuildSeriesLinesForORX(const TRef<IMESSAGE_ORX>& orx,
                              TSeriesFormatterLineBuilder& builder) override;
  void BuildSeriesLinesForPID(const TRef<IPID>& pid, TSeriesFormatterLineBuilder& builder) override;
  TRef<ICumulativeSpecification> GetCumulativeSpecification() override;
  void SetCumulativeSpecification(const TRef<ICumulativeSpecification>& value) override;
  std::string ObservationCollectionToString(const TRef<IOCLCollection>& collection,
                                            const TObservationOBXView& view = {}) override;
  std::string CodelistToString(const TRef<IPID>& patient, const TRef<IOCLCollection>& codes,
                               const std::string& beforeTS) override;

  void Clear();
  // The connection the history query goes to, in place of the server named by the
  // specification (tests).
  void SetConnection(const TRef<IHL7Connect>& connection);
  // Runs the history query in the calling thread; a failure leaves the message empty.
  virtual void RetrieveData(const TRef<IPID>& pid);

  // The widths of the last table: test name, the result columns, units, range.
  const std::vector<std::int32_t>& RowWidths() const { return FRowWidths; }
  TOBXMatrix& Matrix() { return *Fmatrix; }
  const std::string& Message() const { return FMessage; }
  // Wraps the names longer than `testNameMaxLength` onto continuation rows; true when any was.
  bool CheckTestNameWrapping(std::int32_t testNameMaxLength);
  // Loads the matrix from the fetched message for `orx` (may be null); true when a history
  // report was added.
  bool LoadMatrix(const TRef<IMESSAGE_ORX>& orx);
  void ComputeRowWidths();
  // Writes the loaded matrix.
  void WriteTable(TSeriesFormatterLineBuilder& builder);

 private:
  TRef<ICumulativeSpecification> FCumulativeSpecification;
  std::string FMessage;
  std::unique_ptr<TOBXMatrix> Fmatrix;
  TRef<IHL7CX> FPID_ExternalID;
  std::vector<std::int32_t> FRowWidths;
  TRef<IMESSAGE_ORX> FLastORX;
  TRef<IHL7Connect> FConnection;
};

}  // namespace halyard
