#include "app/file_system_win32.h"

#include <windows.h>
// <windows.h> maps ReplaceFile to ReplaceFileA/W; here the name is our interface's method.
#undef ReplaceFile

#include <algorithm>
#include <string>

#include "app/gbk_win32.h"

namespace quillora {
namespace {

constexpr DWORD kChunk = 1 << 20;      // most bytes one write call is handed
constexpr DWORD kReadChunk = 1 << 16;  // room made for each read call

std::wstring Wide(PathView path) {
  // UTF-16 either way: wchar_t is 16 bits wide on Windows.
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return std::wstring(reinterpret_cast<const wchar_t*>(path.data()), path.size());
}

bool IsDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Writes all of `content` to a freshly created file and flushes it. False on any failure.
bool WriteWholeFile(const std::wstring& path, std::string_view content) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < content.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, kChunk));
    DWORD written = 0;
    ok = ::WriteFile(file, content.data() + done, want, &written, nullptr) && written == want;
    done += written;
  }
  ok = ok && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  return ok;
}

// Why a file operation failed, in words for the user (UTF-8).
std::string Reason(DWORD error, const std::wstring& path) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return u8"另一个程序正在使用这个文件";
    case ERROR_ACCESS_DENIED:
      return IsDirectory(path) ? u8"这是一个文件夹，不是文件"
                               : u8"没有权限写这个文件或它所在的文件夹";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return u8"磁盘已满";
    case ERROR_WRITE_PROTECT:
      return u8"磁盘有写保护";
    default:
      break;
  }
  std::string reason = u8"Windows 错误 " + std::to_string(error);
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n > 0 && text != nullptr) {
    std::wstring message(text, n);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                                message.back() == L' ' || message.back() == L'.' ||
                                message.back() == L'\x3002')) {
      message.pop_back();
    }
    reason += u8"：" + Utf8FromWide(message);
  }
  if (text != nullptr) LocalFree(text);
  return reason;
}

void SetReason(std::string* reason, DWORD error, const std::wstring& path) {
  if (reason) *reason = Reason(error, path);
}

}  // namespace

std::optional<std::string> Win32FileSystem::ReadFile(PathView path, std::string* reason) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened, so it reads as nothing.
  if (reason) reason->clear();
  const std::wstring name = Wide(path);
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      SetReason(reason, error, name);
    }
    return std::nullopt;
  }
  std::string content;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    // One read's room beyond the size, so the last read finds space without regrowing.
    content.reserve(static_cast<std::size_t>(size.QuadPart) + kReadChunk);
  }
  // Read until the end rather than trusting the size: the file may change meanwhile.
  bool ok = true;
  for (;;) {
    const std::size_t used = content.size();
    content.resize(used + kReadChunk);
    DWORD got = 0;
    ok = ::ReadFile(file, content.data() + used, kReadChunk, &got, nullptr) != FALSE;
    content.resize(used + got);
    if (!ok || got == 0) break;
  }
  const DWORD error = ok ? 0 : GetLastError();
  CloseHandle(file);
  if (!ok) {
    SetReason(reason, error, name);
    return std::nullopt;
  }
  return content;
}

bool Win32FileSystem::ReplaceFile(PathView path, std::string_view content, std::string* reason) {
  const std::wstring target = Wide(path);
  // A read-only file is the user's way of saying "leave it": moving a new file over it would
  // succeed on some file systems (and under Wine), so it is refused here for all of them.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    if (reason) *reason = u8"文件是只读的";
    return false;
  }
  const std::wstring temp = target + L".tmp";
  if (!WriteWholeFile(temp, content)) {
    SetReason(reason, GetLastError(), temp);
    DeleteFileW(temp.c_str());
    return false;
  }
  if (!MoveFileExW(temp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD error = GetLastError();
    // A file another program holds open without letting it be deleted cannot be replaced,
    // and Windows says "access denied" for it: ask for the right to delete it to tell.
    if (error == ERROR_ACCESS_DENIED) {
      const HANDLE probe = CreateFileW(target.c_str(), DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
      } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
        error = ERROR_SHARING_VIOLATION;
      }
    }
    SetReason(reason, error, target);
    DeleteFileW(temp.c_str());
    return false;
  }
  return true;
}

bool Win32FileSystem::PathExists(PathView path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32FileSystem::DirectoryExists(PathView path) {
  return IsDirectory(Wide(path));
}

bool Win32FileSystem::CreateDirectories(PathView path) {
  std::wstring full = Wide(path);
  while (full.size() > 1 && full.back() == L'\\') full.pop_back();
  if (full.empty()) return false;
  // Every prefix that ends before a backslash names a directory along the way. Prefixes that
  // are no directory one can create ("C:", "\\server") simply fail and are passed over; only
  // the final test decides.
  for (std::size_t i = 1; i < full.size(); ++i) {
    if (full[i] != L'\\' || full[i - 1] == L'\\') continue;
    const std::wstring prefix = full.substr(0, i);
    if (!IsDirectory(prefix)) CreateDirectoryW(prefix.c_str(), nullptr);
  }
  if (!IsDirectory(full)) CreateDirectoryW(full.c_str(), nullptr);
  return IsDirectory(full);
}

}  // namespace quillora
