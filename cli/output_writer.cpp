#include "cli/output_writer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

namespace quillora::cli {

namespace {

// Large enough that a write call costs little beside its bytes, small enough to stay in cache.
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

}  // namespace

OutputWriter::OutputWriter(Output& output, bool gbk, std::size_t room)
    : output_(output),
      gbk_(gbk),
      room_(room),
      capacity_(kBufferBytes + room),
      filling_(new char[capacity_]),
      written_(new char[capacity_]),
      at_(filling_.get()),
      limit_(filling_.get() + capacity_) {
  try {
    thread_ = std::thread(&OutputWriter::WriteInTurn, this);
  } catch (const std::system_error&) {
    // No second thread: every buffer is written when it is full, by the caller.
  }
}

OutputWriter::~OutputWriter() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_one();
  thread_.join();
}

void OutputWriter::Append(std::string_view text) {
  for (;;) {
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(limit_ - at_));
    std::memcpy(at_, text.data(), n);
    at_ += n;
    text.remove_prefix(n);
    if (text.empty()) return;
    Hand();
  }
}

void OutputWriter::Check(Output::Status status, const std::string& failure) const {
  if (status == Output::Status::kClosed) throw OutputClosed{};
  if (status == Output::Status::kFailed) throw OutputFailed{failure};
}

void OutputWriter::Hand() {
  const auto size = static_cast<std::size_t>(at_ - filling_.get());
  if (!thread_.joinable()) {
    if (size > 0) {
      Check(output_.Write(std::string_view(filling_.get(), size), gbk_), output_.Failure());
    }
  } else {
    std::unique_lock<std::mutex> lock(mutex_);
    // The buffer handed over last is free once it is written.
    done_.wait(lock, [this] { return !busy_; });
    Check(status_, failure_);
    if (size > 0) {
      std::swap(filling_, written_);
      job_ = size;
      busy_ = true;
      lock.unlock();
      work_.notify_one();
    }
  }
  at_ = filling_.get();
  limit_ = at_ + capacity_;
}

void OutputWriter::Commit() {
  Hand();
  if (thread_.joinable()) {
    // Hand waited for the buffer before the last; now the last.
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !busy_; });
    Check(status_, failure_);
  }
  Check(output_.Commit(), output_.Failure());
}

void OutputWriter::WriteInTurn() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return busy_ || stop_; });
    if (!busy_) return;
    const std::string_view bytes(written_.get(), job_);
    lock.unlock();
    Output::Status status = Output::Status::kFailed;
    std::string failure;
    try {
      status = output_.Write(bytes, gbk_);
      if (status == Output::Status::kFailed) failure = output_.Failure();
    } catch (const std::bad_alloc&) {
      failure = "out of memory";
    }
    lock.lock();
    status_ = status;
    failure_ = std::move(failure);
    busy_ = false;
    done_.notify_one();
  }
}

}  // namespace quillora::cli
