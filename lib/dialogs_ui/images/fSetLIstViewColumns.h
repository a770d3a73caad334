// "Columns...": the user ticks the columns of a list to show; and "Image Viewer", one picture at
// its own size beside the image client.
#pragma once

#include <QDialog>
#include <QImage>
#include <string>
#include <vector>

class QHeaderView;
class QLabel;
class QListWidget;

namespace halyard {

// Width a column shown again gets when it had none.
inline constexpr int kRestoredColumnWidth = 80;

class TfrmColumnAdjuster : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmColumnAdjuster(QWidget* parent = nullptr);

  // One row per column of `header` that has a caption, ticked while the column is shown; on OK
  // (true) each listed column is hidden (unticked) or shown, at 80 pixels when it had no width.
  bool Execute(QHeaderView& header);
  // Fills the rows for `header` without showing the dialog.
  void Fill(const QHeaderView& header);
  // Applies the rows to `header`, as after OK.
  void Apply(QHeaderView& header) const;
  void CheckAll(bool ticked);
  QListWidget* Columns() const { return FColumns; }

 private:
  QListWidget* FColumns = nullptr;
  std::vector<int> FSections;
};

class TfrmImageViewer : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmImageViewer(QWidget* parent = nullptr);

  // The picture filling the window; with `setup` the window goes to (10, 10) at the picture's
  // size + 10 pixels each way. The window is shown, not modal.
  void ShowImage(const QImage& bitmap, bool setup);
  // A picture file with its information lines ("DateTime=", "FileName=") under it.
  void ShowImage(const std::string& fileName, bool setup);
  QLabel* Picture() const { return FImage; }
  QListWidget* Info() const { return FInfo; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowScaled();

  QLabel* FImage = nullptr;
  QListWidget* FInfo = nullptr;
  QImage FBitmap;
};

}  // namespace halyard
