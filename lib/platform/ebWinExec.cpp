// Launching programs: every child starts from an argument vector, so a value with blanks or
// quotes stays one argument, and a capture run talks to its child through pipes rather than
// files in a shared folder.
#include "platform/ebWinExec.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/CharClass.h"
#include "core/Encoding.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "platform/Paths.h"
#include "platform/TempFiles.h"

extern char** environ;

namespace halyard {

namespace {

constexpr const char* kErrorCodePrefix = "Errorcode: ";
constexpr const char* kCannotFindExecutable = "Could not Find Executable: ";
constexpr const char* kStartingDirectory = "Starting Directory '";
constexpr const char* kDoesNotExist = "' does not exist.";
constexpr const char* kOutputUnreadable = "Error code: %d on leaving Application";
constexpr const char* kOutputSeparator = "-------";
constexpr const char* kEmptyEnvironmentLine = "Environment strings hold an empty line";
// The shell's "no association" result, for verbs this platform cannot carry out.
constexpr std::int32_t kNoAssociation = 31;
// Capture mode's failure code when the child cannot be started.
constexpr std::int32_t kCreateProcessFailed = -1;

constexpr const char* kVerbOpen = "open";
constexpr const char* kVerbExplore = "explore";
constexpr const char* kVerbRunAs = "runas";

std::mutex& ShellCommandsLock() {
  static std::mutex lock;
  return lock;
}

TShellCommands& CurrentShellCommands() {
  static TShellCommands commands;
  return commands;
}

// The folder part of a path with its trailing delimiter; "" when it has none.
std::string FolderWithDelimiter(const std::string& path) {
  const std::size_t delimiter = path.rfind(PathDelim);
  return delimiter == std::string::npos ? std::string() : path.substr(0, delimiter + 1);
}

// A target the opener would otherwise read as one of its options.
std::string NotAnOption(const std::string& target) {
  return !target.empty() && target[0] == '-' ? "./" + target : target;
}

// The scheme of a URL ("https" of "https://..."), or "" when the text has none.
std::string UrlScheme(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return std::string();
  if (!IsAsciiLetter(text[0])) return std::string();
  for (std::size_t index = 1; index < colon; ++index) {
    const char c = text[index];
    if (!IsAsciiAlnum(c) && c != '+' && c != '-' && c != '.') return std::string();
  }
  return text.substr(0, colon);
}

bool HasControlCharacters(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// The mail link parameters a mail program only puts into a new message; anything else (such as
// "attach", which some attach a local file with) is refused.
constexpr const char* kMailParameters[] = {"subject", "body", "cc", "bcc"};

// The text after "mailto:": not empty, and with only the parameters above.
bool IsSafeMailLink(const std::string& rest) {
  if (rest.empty()) return false;
  const std::size_t question = rest.find('?');
  if (question == std::string::npos) return true;
  std::size_t start = question + 1;
  for (;;) {
    const std::size_t end = rest.find('&', start);
    const std::string item = rest.substr(start, end == std::string::npos ? end : end - start);
    const std::string name = item.substr(0, item.find('='));
    bool known = false;
    for (const char* allowed : kMailParameters) known = known || SameText(name, allowed);
    if (!known) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Documents and pictures; never programs, scripts, launchers or archives.
constexpr const char* kDocumentExtensions[] = {
    ".pdf", ".txt",  ".rtf", ".htm", ".html", ".xml",  ".csv", ".doc", ".docx", ".odt",
    ".xls", ".xlsx", ".ods", ".png", ".jpg",  ".jpeg", ".gif", ".bmp", ".tif",  ".tiff"};

bool IsDocumentType(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  for (const char* allowed : kDocumentExtensions)
    if (SameText(extension, allowed)) return true;
  return false;
}

bool IsSafeLink(const std::string& link, const std::string& scheme) {
  const std::string rest = link.substr(scheme.size() + 1);
  if (SameText(scheme, "mailto")) return IsSafeMailLink(rest);
  if (SameText(scheme, "http") || SameText(scheme, "https"))
    return rest.size() > 2 && rest.compare(0, 2, "//") == 0 && rest[2] != '/';
  return false;
}

// The real path (links and ".." resolved) of an existing document or picture inside the
// program's temporary folder; empty when `path` is no such file, or when another user could
// change that folder or one above it. The opener is given this path,
// so what is opened is what was checked.
std::string TemporaryDocument(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::string tempFolder;
  try {
    tempFolder = GetTempDirectory();
    // A document there is trusted only while no one else can change the folders it lies in.
    CheckFolderChainPrivate(tempFolder);
  } catch (const Exception&) {
    return {};
  }
  const fs::path realFolder = fs::canonical(tempFolder, error);
  if (error) return {};
  const fs::path realFile = fs::canonical(path, error);
  if (error || !fs::is_regular_file(realFile, error)) return {};
  const std::string folderText = IncludeTrailingPathDelimiter(realFolder.string());
  const std::string fileText = realFile.string();
  if (fileText.size() <= folderText.size() ||
      fileText.compare(0, folderText.size(), folderText) != 0 || !IsDocumentType(fileText))
    return {};
  return fileText;
}

// What the opener is given for an accepted target (the link itself, or the checked file's real
// path); empty when the target is refused.
std::string CheckedShellTarget(const std::string& fileOrAddress) {
  if (fileOrAddress.empty() || HasControlCharacters(fileOrAddress)) return {};
  const std::string scheme = UrlScheme(fileOrAddress);
  if (!scheme.empty()) return IsSafeLink(fileOrAddress, scheme) ? fileOrAddress : std::string();
  return TemporaryDocument(fileOrAddress);
}

// The name part of an environment line: the text before the first "=", trimmed.
std::string EnvironmentName(const std::string& line) {
  return Trim(line.substr(0, line.find('=')));
}

// Child output as UTF-8; output that is not valid UTF-8 is read as the ANSI code page.
std::string OutputText(const std::string& bytes) {
  return Utf8IsValid(bytes) ? bytes : DecodeText(bytes, teANSI);
}

}  // namespace

EWinExError::EWinExError(std::int32_t errorCode)
    : EQDException(kErrorCodePrefix + std::to_string(errorCode)), FErrorCode(errorCode) {}

EWinExError::EWinExError(const std::string& message) : EQDException(message) {}

std::unique_ptr<Exception> EWinExError::Clone() const {
  return std::make_unique<EWinExError>(*this);
}

void EWinExError::Raise() const {
  throw *this;
}

TShellCommands ShellCommands() {
  std::lock_guard<std::mutex> guard(ShellCommandsLock());
  return CurrentShellCommands();
}

void SetShellCommands(const TShellCommands& commands) {
  std::lock_guard<std::mutex> guard(ShellCommandsLock());
  CurrentShellCommands() = commands;
}

void RunProgram(const std::string& exeName, const std::vector<std::string>& params) {
  TSpawnRequest request;
  request.Arguments.push_back(exeName);
  request.Arguments.insert(request.Arguments.end(), params.begin(), params.end());
  request.WorkingDirectory = FolderWithDelimiter(exeName);
  SpawnDetached(request);
}

bool IsSafeShellOpenTarget(const std::string& fileOrAddress) {
  return !CheckedShellTarget(fileOrAddress).empty();
}

void ShellOpen(const std::string& fileOrAddress) {
  const std::string target = CheckedShellTarget(fileOrAddress);
  if (target.empty()) throw EWinExError(std::string(kRefusedShellTarget) + fileOrAddress);
  TSpawnRequest request;
  request.Arguments = ShellCommands().Opener;
  request.Arguments.push_back(target);
  SpawnDetached(request);
}

bool RunElevated(const std::string& exeName, const std::vector<std::string>& params) {
  if (exeName.empty() || exeName[0] == '-') return false;
  TSpawnRequest request;
  request.Arguments = ShellCommands().Elevator;
  request.Arguments.push_back(exeName);
  request.Arguments.insert(request.Arguments.end(), params.begin(), params.end());
  try {
    SpawnDetached(request);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

std::string ExpandReferences(const std::string& text, const TStringList& values) {
  std::string running = text;
  for (int round = 0; round < kMaxReferenceRounds; ++round) {
    const std::size_t open = running.find('%');
    if (open == std::string::npos) break;
    const std::size_t close = running.find('%', open + 1);
    if (close == std::string::npos) break;
    const std::string stretch = running.substr(open, close - open + 1);
    const std::string value = values.Values(stretch.substr(1, stretch.size() - 2));
    running = StringReplace(running, stretch, value, rfReplaceAll);
  }
  return running;
}

TebLauncher::TebLauncher(TComponent* owner) : TComponent(owner) {}

TebLauncher::~TebLauncher() = default;

bool TebLauncher::CheckApplication() {
  if (FFilePresent) return true;
  if (FileExists(FFileName)) {
    FFilePresent = true;
    return true;
  }
  if (!FDoNotCheckApplication) throw EWinExError(kCannotFindExecutable + FFileName);
  return true;
}

std::vector<std::string> TebLauncher::BuildEnvironmentStrings() {
  if (!FUseCleanEnvironment) {
    TStringList merged;
    for (char** variable = environ; variable && *variable; ++variable) merged.Add(*variable);
    for (const std::string& line : FEnvironmentStrings) {
      const std::size_t separator = line.find('=');
      const std::string name = line.substr(0, separator);
      const std::string value =
          separator == std::string::npos ? std::string() : line.substr(separator + 1);
      const std::string expanded = name + "=" + ExpandReferences(value, merged);
      int existing = -1;
      for (int index = 0; index < merged.Count() && existing < 0; ++index)
        if (SameText(EnvironmentName(merged[index]), EnvironmentName(line))) existing = index;
      if (existing >= 0)
        merged.Put(existing, expanded);
      else
        merged.Add(expanded);
    }
    FEnvironmentStrings.Assign(merged);
  }
  std::vector<std::string> block;
  for (const std::string& line : FEnvironmentStrings) {
    if (line.empty()) throw EWinExError(std::string(kEmptyEnvironmentLine));
    block.push_back(line);
  }
  return block;
}

void TebLauncher::Launch() {
  FHInstance = 0;
  FHProcess = 0;
  FExitCode = 0;
  FScreenOutput.Clear();
  CheckApplication();
  if (FCaptureScreen)
    LaunchCapture();
  else
    LaunchShell();
}

std::vector<std::string> TebLauncher::ShellArguments() const {
  const TShellCommands commands = ShellCommands();
  std::vector<std::string> arguments;
  auto withParameters = [&] {
    arguments.insert(arguments.end(), FParameters.begin(), FParameters.end());
  };
  if (FAction.empty() || SameText(FAction, kVerbOpen)) {
    if (FileExists(FFileName) && ::access(FFileName.c_str(), X_OK) == 0) {
      // A bare name would be looked up on PATH rather than taken from the working folder.
      arguments.push_back(FFileName.find(PathDelim) == std::string::npos ? "./" + FFileName
                                                                         : FFileName);
      withParameters();
    } else {
      arguments = commands.Opener;
      arguments.push_back(NotAnOption(FFileName));
    }
  } else if (SameText(FAction, kVerbExplore)) {
    arguments = commands.Opener;
    arguments.push_back(NotAnOption(FFileName));
  } else if (SameText(FAction, kVerbRunAs)) {
    arguments = commands.Elevator;
    arguments.push_back(NotAnOption(FFileName));
    withParameters();
  } else {
    throw EWinExError(kNoAssociation);
  }
  return arguments;
}

void TebLauncher::AwaitChild(TChildProcess& child) {
  switch (child.Wait(FTimeout)) {
    case TWaitOutcome::Ended:
      FExitCode = static_cast<std::uint32_t>(child.ExitCode());
      if (FOnFinished) FOnFinished(this);
      break;
    case TWaitOutcome::TimedOut:
      if (FOnTimeout) FOnTimeout(this);
      break;
    case TWaitOutcome::Failed:
      break;
  }
}

void TebLauncher::LaunchShell() {
  TSpawnRequest request;
  request.Arguments = ShellArguments();
  request.WorkingDirectory = FStartDir;
  std::unique_ptr<TChildProcess> child;
  try {
    child = std::make_unique<TChildProcess>(request);
  } catch (const ESpawnError& error) {
    RaiseOuterException(EWinExError(error.Error()));
  }
  FHInstance = child->Id();
  FHProcess = child->Id();
  AwaitChild(*child);
}

void TebLauncher::LaunchCapture() {
  if (FStartDir.empty()) FStartDir = FolderWithDelimiter(FFileName);
  if (!DirectoryExists(FStartDir))
    throw EWinExError(kStartingDirectory + FStartDir + kDoesNotExist);

  TSpawnRequest request;
  request.Capture = true;
  request.WorkingDirectory = FStartDir;
  if (FEnvironmentStrings.Count() > 0) request.Environment = BuildEnvironmentStrings();
  if (FEvaluateCommandLineParameterVariables)
    for (std::string& parameter : FParameters)
      parameter = ExpandReferences(parameter, FEnvironmentStrings);
  request.Arguments.push_back(FFileName);
  request.Arguments.insert(request.Arguments.end(), FParameters.begin(), FParameters.end());
  // Console programs here read lines ended by a line feed, in UTF-8 like all text here.
  for (const std::string& line : FKeyboard_Input) request.Input += line + "\n";

  std::unique_ptr<TChildProcess> child;
  try {
    child = std::make_unique<TChildProcess>(request);
  } catch (const ESpawnError&) {
    RaiseOuterException(EWinExError(kCreateProcessFailed));
  }
  FHProcess = child->Id();
  const TWaitOutcome outcome = child->Wait(FTimeout);
  if (outcome == TWaitOutcome::Ended) FExitCode = static_cast<std::uint32_t>(child->ExitCode());

  // The output is in place before the handlers run, so they can read it.
  if (child->OutputFailed()) {
    FScreenOutput.Clear();
    FScreenOutput.Add(Format(kOutputUnreadable, {static_cast<std::int64_t>(FExitCode)}));
  } else {
    FScreenOutput.SetText(OutputText(child->Output()));
    if (FOutputStrings) {
      FOutputStrings->AddStrings(FScreenOutput);
      FOutputStrings->Add(kOutputSeparator);
    }
  }
  if (outcome == TWaitOutcome::Ended && FOnFinished) FOnFinished(this);
  if (outcome == TWaitOutcome::TimedOut && FOnTimeout) FOnTimeout(this);
}

}  // namespace halyard
