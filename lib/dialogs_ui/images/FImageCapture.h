// "Image Client ": the window that finds the image server and hosts the client frame; OK hands
// back the ticked images.
#pragma once

#include <QDialog>
#include <memory>

#include "core/ebInterfaceBase.h"
#include "images/HL7ImageList.h"

namespace halyard {

class TebControlState;
class TebImageClientFrame;

class TfrmQDImageClient : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmQDImageClient(QWidget* parent = nullptr);
  ~TfrmQDImageClient() override;

  // Finds the server ("No image servers found on the network" and false when none is known),
  // shows the window and, on OK, fills `selectedImages` with the ticked images.
  static bool Execute(const TRef<IHL7ImageList>& selectedImages);
  // Runs the discoverer with the remembered server and builds the frame; false when no server
  // is known.
  bool LookforImageServer();
  TebImageClientFrame* Frame() const { return FFrame; }
  TRef<IHL7ImageList> HL7ImageList();
  void SetHL7ImageList(const TRef<IHL7ImageList>& list);

 protected:
  void done(int result) override;

 private:
  void LoadFromConfig();
  void SaveToConfig();

  TebImageClientFrame* FFrame = nullptr;
  std::unique_ptr<TebControlState> FControlState;
  TRef<IHL7ImageList> FTarget;
};

}  // namespace halyard
