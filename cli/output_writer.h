// Buffers what quillora-cli writes and hands each full buffer to a second thread that writes
// it, so that making the next headlines overlaps writing the last ones. Two buffers take turns:
// memory stays at two buffers however much is written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "cli/system.h"

namespace quillora::cli {

// Thrown by OutputWriter: the reader went away (it has all it wanted), or a write failed.
struct OutputClosed {};
struct OutputFailed {
  std::string message;
};

class OutputWriter {
 public:
  // `gbk`: the bytes are GBK (a Windows console needs to know). `room`: the most bytes a caller
  // writes at Cursor() before it calls Advance.
  OutputWriter(Output& output, bool gbk, std::size_t room);
  ~OutputWriter();  // what was not committed is not written
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // Where to write next, with `room` bytes there; a full buffer is handed over first. Throws
  // OutputClosed or OutputFailed when an earlier write ended so.
  char* Cursor() {
    if (static_cast<std::size_t>(limit_ - at_) < room_) Hand();
    return at_;
  }
  // The end of what was written at Cursor().
  void Advance(char* end) { at_ = end; }

  void Append(std::string_view text);

  // Writes the rest, waits for every write and commits the output; throws as Cursor does.
  void Commit();

 private:
  void Hand();
  void WriteInTurn();  // the second thread
  void Check(Output::Status status, const std::string& failure) const;

  Output& output_;
  const bool gbk_;
  const std::size_t room_, capacity_;
  std::unique_ptr<char[]> filling_, written_;  // the buffer being filled, the one handed over
  char* at_;
  char* limit_;

  std::thread thread_;  // not started when the system gives no thread: then writes in turn
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::size_t job_ = 0;  // bytes of written_ to write
  bool busy_ = false, stop_ = false;
  Output::Status status_ = Output::Status::kOk;
  std::string failure_;
};

}  // namespace quillora::cli
