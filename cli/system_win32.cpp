// The operating system on Windows: wide-character file functions, the console written in wide
// characters, and the system's random source through ADVAPI32's RtlGenRandom.
#include <windows.h>

#include <algorithm>
#include <climits>

#include "cli/system.h"
#include "cli/wide.h"
#include "text/encoding.h"

// RtlGenRandom, exported by ADVAPI32 under this name.
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

namespace quillora::cli {

namespace {

// Asks the system for an error code's text in a language the system picks, then trims the trailing
// line break, spaces and full stop so it can follow "cannot write name: ". For example, "Access is
// denied.\r\n" becomes "Access is denied". When the system has no text, it falls back to "error
// 5"-style wording.
std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = n > 0 && text ? std::wstring(text, n) : std::wstring();
  // The buffer was allocated by FormatMessageW (ALLOCATE_BUFFER), so it is freed with LocalFree
  // even when n is zero.
  if (text) LocalFree(text);
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' ||
          message.back() == L'.')) {
    message.pop_back();
  }
  if (message.empty()) return "error " + std::to_string(error);
  return Utf8FromWide(message);
}

// WriteFile takes a DWORD length, so each call gets at most 1 GiB and the cast cannot wrap. The
// loop continues because a call may take fewer bytes than asked. On false, callers read
// GetLastError at once, before any other call can change it.
bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// A pipe whose reader has closed its end: Windows says ERROR_BROKEN_PIPE or ERROR_NO_DATA,
// Wine also ERROR_PIPE_NOT_CONNECTED.
bool ReaderWentAway(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
         error == ERROR_PIPE_NOT_CONNECTED;
}

// GetConsoleMode succeeds only on a console. Standard output redirected to a file or pipe fails it
// and is written as bytes. A process without standard output has a null or invalid handle, which
// counts as no console.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

// A console shows wide characters right whatever its code page.
bool WriteConsoleText(HANDLE handle, std::string_view bytes, bool gbk) {
  // GBK bytes are turned back into UTF-8 and then into wide characters, so the gbk flag matters
  // only on a console. Piped or file output keeps the GBK bytes as they are.
  std::string utf8;
  if (gbk) {
    text::GbkToUtf8(bytes, utf8);
    bytes = utf8;
  }
  const std::wstring wide = WideFromUtf8(bytes);
  std::size_t done = 0;
  while (done < wide.size()) {
    // The text goes out in pieces of at most 8192 wide characters. A call that reports success
    // with nothing written counts as failure, so the loop cannot spin.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

class StandardOutput : public Output {
 public:
  // Whether standard output is a console is decided once, when the output is opened.
  StandardOutput() : handle_(GetStdHandle(STD_OUTPUT_HANDLE)), console_(IsConsole(handle_)) {}
  Status Write(std::string_view bytes, bool gbk) override {
    const bool ok = console_ ? WriteConsoleText(handle_, bytes, gbk) : WriteAll(handle_, bytes);
    if (ok) return Status::kOk;
    const DWORD error = GetLastError();
    if (ReaderWentAway(error)) return Status::kClosed;
    failure_ = "cannot write to standard output: " + SystemMessage(error);
    return Status::kFailed;
  }
  Status Commit() override { return Status::kOk; }
  std::string Failure() const override { return failure_; }

 private:
  HANDLE handle_;
  bool console_;
  std::string failure_;
};

// A file marked for deletion goes when its last handle closes, also when the process is
// ended by Ctrl+C, a closed console or the task manager: the temporary file is marked so until
// everything is written.
bool MarkForDeletion(HANDLE handle, bool marked) {
  // Setting DeleteFile requires a handle opened with DELETE access, which OpenFileOutput asks for
  // when it creates the temporary file. Clearing the mark is what lets the file outlive its close
  // in Commit.
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = marked ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info) != 0;
}

// Writes straight into what is not a file on disk: NUL, CON, a pipe, a serial port.
class DirectOutput : public Output {
 public:
  DirectOutput(std::string path, HANDLE handle) : path_(std::move(path)), handle_(handle) {}
  ~DirectOutput() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Status Write(std::string_view bytes, bool) override {
    if (WriteAll(handle_, bytes)) return Status::kOk;
    const DWORD error = GetLastError();
    if (ReaderWentAway(error)) return Status::kClosed;
    failure_ = "cannot write " + path_ + ": " + SystemMessage(error);
    return Status::kFailed;
  }
  Status Commit() override {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (CloseHandle(handle)) return Status::kOk;
    failure_ = "cannot write " + path_ + ": " + SystemMessage(GetLastError());
    return Status::kFailed;
  }
  std::string Failure() const override { return failure_; }

 private:
  std::string path_;
  HANDLE handle_;
  std::string failure_;
};

class FileOutput : public Output {
 public:
  // `attributes`: those of the file replaced, given back to the new one.
  FileOutput(std::string path, std::wstring target, std::wstring temp, HANDLE handle,
             DWORD attributes)
      : path_(std::move(path)),
        target_(std::move(target)),
        temp_(std::move(temp)),
        handle_(handle),
        attributes_(attributes) {}
  // Deletes the temporary file on any path that did not reach a successful rename; after the
  // rename, committed_ skips this.
  ~FileOutput() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (!committed_) DeleteFileW(temp_.c_str());
  }
  Status Write(std::string_view bytes, bool) override {
    return WriteAll(handle_, bytes) ? Status::kOk : Fail();
  }
  // The order matters: the mark is cleared first, or closing would delete the written file. If
  // clearing fails, the close removes the still-marked file. WRITE_THROUGH makes the move return
  // only once it is flushed to disk.
  Status Commit() override {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!MarkForDeletion(handle, false)) {
      CloseHandle(handle);
      return Fail();
    }
    if (!CloseHandle(handle)) return Fail();
    if (!MoveFileExW(temp_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return Fail();
    }
    committed_ = true;
    // The temporary file was created with normal attributes, so kept ones are set on the final
    // name; a failure here is not reported.
    if (attributes_ != 0) SetFileAttributesW(target_.c_str(), attributes_);
    return Status::kOk;
  }
  std::string Failure() const override { return failure_; }

 private:
  Status Fail() {
    failure_ = "cannot write " + path_ + ": " + SystemMessage(GetLastError());
    return Status::kFailed;
  }
  std::string path_;
  std::wstring target_, temp_;
  HANDLE handle_;
  DWORD attributes_;
  bool committed_ = false;
  std::string failure_;
};

}  // namespace

// Sharing read and write lets a file that another program holds open still be read. Reading goes
// on in 64 KiB blocks until a read returns zero bytes.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& reason) {
  const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = SystemMessage(GetLastError());
    return std::nullopt;
  }
  std::string content;
  char buffer[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      reason = SystemMessage(GetLastError());
      CloseHandle(file);
      return std::nullopt;
    }
    if (got == 0) break;
    content.append(buffer, got);
  }
  CloseHandle(file);
  return content;
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ExecutableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A buffer that is too small gives a cut path with n equal to its size, so the size doubles.
    // For example, a 300-character path gives 260 at first, then 300 with a 520 buffer.
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  // The result keeps its final separator, so a name such as config.ini can be appended directly.
  return slash == std::wstring::npos ? std::string() : Utf8FromWide(path.substr(0, slash + 1));
}

bool SystemRandom(std::uint64_t& value) {
  return SystemFunction036(&value, sizeof value) != FALSE;
}

void WriteError(std::string_view utf8) {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  // Errors are UTF-8, hence gbk false; a failure to report an error is itself ignored.
  if (IsConsole(handle)) {
    WriteConsoleText(handle, utf8, false);
  } else {
    WriteAll(handle, utf8);
  }
}

std::unique_ptr<Output> OpenStandardOutput() { return std::make_unique<StandardOutput>(); }

std::unique_ptr<Output> OpenFileOutput(const std::string& path, std::string& reason) {
  auto fail = [&](DWORD error) {
    reason = "cannot write " + path + ": " + SystemMessage(error);
    return nullptr;
  };
  std::wstring target = WideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    reason = "cannot write " + path + ": it is a folder";
    return nullptr;
  }
  // What stands behind the name: a file on disk is replaced through a temporary file; NUL,
  // CON, a pipe or a port is written to as it is.
  DWORD kept = 0;
  // OPEN_EXISTING without truncation only looks at what stands behind the name. For a device or
  // pipe, this same handle becomes the output.
  const HANDLE existing = CreateFileW(target.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    // Anything other than a disk file, such as NUL, CON, a pipe or a port, is written in place,
    // since it cannot be replaced by a rename.
    if (GetFileType(existing) != FILE_TYPE_DISK) {
      return std::make_unique<DirectOutput>(path, existing);
    }
    // A symbolic link is followed: its target gets the new content.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      // 32768 wide characters is the longest path Windows allows. When the result does not fit,
      // the link itself stays the target.
      std::wstring final_path(32768, L'\0');
      const DWORD n = GetFinalPathNameByHandleW(existing, final_path.data(),
                                                static_cast<DWORD>(final_path.size()), 0);
      if (n > 0 && n < final_path.size()) {
        final_path.resize(n);
        target = final_path;
      }
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(existing, &info)) {
      // Only these four attributes carry over to the new file; read-only does not. Zero means none
      // to restore in Commit.
      kept = info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    }
    CloseHandle(existing);
  } else {
    const DWORD error = GetLastError();
    // A missing file is a new name. Any other error, such as access denied or a sharing violation,
    // fails before any temporary file is made.
    if (error != ERROR_FILE_NOT_FOUND) return fail(error);
  }
  // If SystemRandom fails, tag stays 0 and the name rests on the process id alone. The mask keeps
  // 24 bits, for example ".tmp-4242-1234567".
  std::uint64_t tag = 0;
  SystemRandom(tag);
  const std::wstring suffix = L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(tag & 0xFFFFFFu);
  const std::size_t slash = target.find_last_of(L"\\/");
  const std::size_t base = slash == std::wstring::npos ? 0 : slash + 1;
  std::wstring temp = target + suffix;
  // 255 is the usual limit for one name. For example, a 245-character base plus a 16-character
  // suffix makes 261, so the shorter name is used in the same folder.
  if (target.size() - base + suffix.size() > 255) {
    temp = target.substr(0, base) + L"~quillora" + suffix;  // a shorter name in the folder
  }
  // CREATE_NEW fails rather than overwrite an existing name. Share mode 0 keeps others out of the
  // file while it is written. DELETE access is what MarkForDeletion needs.
  const HANDLE handle = CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return fail(GetLastError());
  // Where the file system cannot mark it, the destructor still removes it on every failure
  // that the program sees.
  MarkForDeletion(handle, true);
  // path is kept for messages; target, possibly a link's final path, receives the rename.
  return std::make_unique<FileOutput>(path, target, temp, handle, kept);
}

}  // namespace quillora::cli
