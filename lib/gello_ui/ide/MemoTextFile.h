// Text written to a stream shown in an editor: a text-file device (an output buffer of 128
// characters) whose flushes add the new text to the end of the editor, so standard output of
// the program can appear in the development environment's Output panel.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <QPlainTextEdit>
#include <QPointer>

#include "core/Component.h"

namespace halyard {

class TMemoTextfile;

// Run-time I/O error of opening a bound text file other than for output.
inline constexpr int kMemoTextFileOpenError = 1;
inline constexpr int kMemoTextFileBufferSize = 128;

enum class TTextFileMode { fmClosed, fmInput, fmOutput, fmInOut };

// A text-file variable: closed until opened; AssignText binds it to a TMemoTextfile.
class TMemoTextFileVar {
 public:
  TMemoTextFileVar();
  ~TMemoTextFileVar();
  TMemoTextFileVar(const TMemoTextFileVar&) = delete;
  TMemoTextFileVar& operator=(const TMemoTextFileVar&) = delete;

  // Open for output: 0, or kMemoTextFileOpenError when unbound.
  int Rewrite();
  // Open for input or for appending: kMemoTextFileOpenError, the mode stays closed.
  int Reset();
  int Append();
  // Flushes and closes (the device does nothing on close).
  void Close();
  TTextFileMode Mode() const { return FMode; }

  // The stream written to; writes before Rewrite are dropped.
  std::ostream& Stream() { return FStream; }
  std::streambuf* Buffer();
  int BufferSize() const { return kMemoTextFileBufferSize; }
  const std::string& Name() const { return FName; }

 private:
  friend class TMemoTextfile;
  class TDevice;
  std::unique_ptr<TDevice> FDevice;
  std::ostream FStream;
  TTextFileMode FMode = TTextFileMode::fmClosed;
  std::string FName;
};

class TMemoTextfile : public TComponent {
 public:
  explicit TMemoTextfile(TComponent* owner = nullptr);
  ~TMemoTextfile() override;

  // Everything written so far (since Clear).
  std::string Buffer() const;
  void SetBuffer(const std::string& value);
  // The editor shown into; not owned.
  QPlainTextEdit* Memo() const { return FMemo.data(); }
  void SetMemo(QPlainTextEdit* memo);

  // Binds `file` to this component; the caller then opens it with Rewrite. Files still bound
  // when the component goes are closed and bound to nothing.
  void AssignText(TMemoTextFileVar& file);
  // Buffer and editor emptied.
  void Clear();

  // Takes the bytes (UTF-8) a bound file flushed: appended to Buffer and to the end of the
  // editor; a character cut at the end waits for its other bytes. From another thread the
  // editor is updated on its own thread.
  void Write(const std::string& bytes);

 private:
  friend class TMemoTextFileVar;
  void AppendToMemo(const std::string& text);
  void Unbind(TMemoTextFileVar* file);

  mutable std::mutex FLock;
  std::string FBuffer;
  std::string FPending;
  QPointer<QPlainTextEdit> FMemo;
  std::vector<TMemoTextFileVar*> FFiles;
};

// Points `stream` at a bound file's buffer while it lives, then back.
class TStreamRedirect {
 public:
  TStreamRedirect(std::ostream& stream, TMemoTextFileVar& file);
  ~TStreamRedirect();
  TStreamRedirect(const TStreamRedirect&) = delete;
  TStreamRedirect& operator=(const TStreamRedirect&) = delete;

 private:
  std::ostream& FStream;
  std::streambuf* FPrevious;
};

}  // namespace halyard
