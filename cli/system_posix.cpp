// The operating system on Linux and other POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "cli/system.h"

namespace quillora::cli {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A write that fails shows as an error of the write instead of ending the process: a reader
// that goes away as EPIPE, a file size limit (ulimit -f) as EFBIG. The run then ends with its
// reason, and a temporary file is removed on the way out.
void ReportWriteFailuresAsErrors() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

class StandardOutput : public Output {
 public:
  StandardOutput() { ReportWriteFailuresAsErrors(); }
  Status Write(std::string_view bytes, bool) override {
    if (WriteAll(STDOUT_FILENO, bytes)) return Status::kOk;
    if (errno == EPIPE) return Status::kClosed;
    failure_ = std::string("cannot write to standard output: ") + std::strerror(errno);
    return Status::kFailed;
  }
  Status Commit() override { return Status::kOk; }
  std::string Failure() const override { return failure_; }

 private:
  std::string failure_;
};

// The temporary file of the one file output, for the handler below: an interrupted run
// (Ctrl+C, kill, a closed terminal) removes it, so nothing half written stays behind.
char g_temp_to_remove[4096];
volatile sig_atomic_t g_temp_armed = 0;

void RemoveTempAndDie(int sig) {
  if (g_temp_armed) ::unlink(g_temp_to_remove);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void ArmTempRemoval(const std::string& temp) {
  if (temp.size() >= sizeof g_temp_to_remove) return;
  std::memcpy(g_temp_to_remove, temp.c_str(), temp.size() + 1);
  g_temp_armed = 1;
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, RemoveTempAndDie);
}

class FileOutput : public Output {
 public:
  FileOutput(std::string path, std::string temp, int fd)
      : path_(std::move(path)), temp_(std::move(temp)), fd_(fd) {
    ReportWriteFailuresAsErrors();
    ArmTempRemoval(temp_);
  }
  ~FileOutput() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temp_.c_str());
    g_temp_armed = 0;
  }
  Status Write(std::string_view bytes, bool) override {
    if (WriteAll(fd_, bytes)) return Status::kOk;
    return Fail();
  }
  Status Commit() override {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fail();
    if (::rename(temp_.c_str(), path_.c_str()) != 0) return Fail();
    g_temp_armed = 0;  // the name is the user's file now
    committed_ = true;
    return Status::kOk;
  }
  std::string Failure() const override { return failure_; }

 private:
  Status Fail() {
    failure_ = "cannot write " + path_ + ": " + std::strerror(errno);
    return Status::kFailed;
  }
  std::string path_, temp_;
  int fd_;
  bool committed_ = false;
  std::string failure_;
};

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  std::string content;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string ExecutableDirectory() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  const std::string path(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SystemRandom(std::uint64_t& value) {
  std::size_t got = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&value);
  while (got < sizeof value) {
    const ssize_t n = ::getrandom(bytes + got, sizeof value - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  if (got == sizeof value) return true;
  // Kernels without getrandom: the device.
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
  ::close(fd);
  return ok;
}

void WriteError(std::string_view utf8) { WriteAll(STDERR_FILENO, utf8); }

std::unique_ptr<Output> OpenStandardOutput() { return std::make_unique<StandardOutput>(); }

namespace {

std::string Dirname(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The name a chain of symbolic links ends at (which need not exist: a dangling link names
// the file to make).
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(n));
    path = target[0] == '/' ? target : Dirname(path) + "/" + target;
  }
  return path;
}

// Writes straight into something that is not a plain file: a device, a pipe, /dev/fd/N.
class DirectOutput : public Output {
 public:
  DirectOutput(std::string path, int fd) : path_(std::move(path)), fd_(fd) {
    ReportWriteFailuresAsErrors();
  }
  ~DirectOutput() override {
    if (fd_ >= 0) ::close(fd_);
  }
  Status Write(std::string_view bytes, bool) override {
    if (WriteAll(fd_, bytes)) return Status::kOk;
    if (errno == EPIPE) return Status::kClosed;
    return Fail();
  }
  Status Commit() override {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? Status::kOk : Fail();
  }
  std::string Failure() const override { return failure_; }

 private:
  Status Fail() {
    failure_ = "cannot write " + path_ + ": " + std::strerror(errno);
    return Status::kFailed;
  }
  std::string path_;
  int fd_;
  std::string failure_;
};

}  // namespace

std::unique_ptr<Output> OpenFileOutput(const std::string& path, std::string& reason) {
  auto fail = [&](const std::string& why) {
    reason = "cannot write " + path + ": " + why;
    return nullptr;
  };
  // What the name stands for decides how it is written. stat follows /dev/fd/N to what the
  // descriptor holds, which has no name of its own to rename over.
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return fail(std::strerror(EISDIR));
  const bool descriptor = path.rfind("/dev/fd/", 0) == 0 || path.rfind("/proc/self/fd/", 0) == 0 ||
                          path == "/dev/stdout" || path == "/dev/stderr";
  if (exists && (!S_ISREG(st.st_mode) || descriptor)) {
    // As `cat > name` would.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    return std::make_unique<DirectOutput>(path, fd);
  }
  // A new name or a plain file: a temporary file beside the file a link leads to, renamed over
  // it when everything is written.
  const std::string target = FollowLinks(path);
  const std::string folder = Dirname(target);
  const std::string base = target.substr(target.rfind('/') == std::string::npos
                                             ? 0
                                             : target.rfind('/') + 1);
  const long name_max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  std::string temp = target + ".tmp-XXXXXX";
  if (name_max > 0 && base.size() + 11 > static_cast<std::size_t>(name_max)) {
    temp = (folder == "/" ? std::string() : folder) + "/.quillora-XXXXXX";  // a shorter name
  }
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(std::strerror(errno));
  if (exists) {
    // The file keeps its permission bits (and, where allowed, its owner).
    ::fchmod(fd, st.st_mode & 07777);
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Not ours to give away: the file becomes the writer's, as with any editor's save.
    }
  } else {
    // mkstemp makes the file private; give it the mode a plain new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  return std::make_unique<FileOutput>(target, temp, fd);
}

}  // namespace quillora::cli
