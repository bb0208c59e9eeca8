// The body conversion of a whole input, piece by piece: in the calling
// thread one piece after the other, or with reading, converting and writing
// at the same time on a few threads. A piece converts on its own once the
// byte before it is known (it tells whether a line end is pending), so the
// pieces can be read and converted side by side and written in the order of
// the body.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "orvane/conversion.h"
#include "orvane/conversion_internal.h"

namespace {

// Bytes of body in one piece: large enough that a read and a write cost
// little beside the copying they do, small enough that a piece and its
// text stay in the second-level cache of the processor that reads, converts
// and writes them.
constexpr std::size_t kPieceSize = 256 << 10;

// Where in a 64-byte line a piece begins in its buffer: where it begins in
// the file. The body begins ORVANE_HEADER_SIZE bytes into the file and every
// piece a whole number of lines further; with the buffer and the file lined
// up alike the system copies a read by whole lines (a 7-byte skew makes the
// copy of a read about half as slow again).
constexpr std::size_t kLine = 64;
constexpr std::size_t kPieceSkew = ORVANE_HEADER_SIZE % kLine;

// A piece of the body, the byte before it, and room for its text. Left
// uninitialised: only what is written is ever read.
class PieceBuffer {
 public:
  explicit PieceBuffer(std::size_t piece_size)
      : bytes_(new std::uint8_t[piece_size + 2 * kLine]),
        text_(new char[piece_size * OrvaneConverter::kMaxOutputPerByte +
                       OrvaneConverter::kOutputSlack]),
        piece_(bytes_.get() + kLine - reinterpret_cast<std::uintptr_t>(bytes_.get()) % kLine +
               kPieceSkew) {}

  // The piece's bytes, lined up with the file, and one byte in front of them.
  std::uint8_t* piece() const { return piece_; }
  char* text() const { return text_.get(); }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::unique_ptr<char[]> text_;
  std::uint8_t* piece_;
};

// Read, convert and write one piece after the other.
OrvaneBodyResult ConvertPieceByPiece(OrvaneSource& in, OrvaneSink& out, std::size_t piece_size) {
  const PieceBuffer buffer(piece_size);
  OrvaneConverter converter;
  for (;;) {
    const OrvaneRead read = in.Read(buffer.piece(), piece_size);
    const std::size_t n = converter.Convert(buffer.piece(), read.got, buffer.text());
    if (!out.Write(buffer.text(), n))
      return OrvaneBodyResult::kWriteFailed;
    if (read.failed)
      return OrvaneBodyResult::kReadFailed;
    if (read.got < piece_size)
      return OrvaneBodyResult::kDone;
  }
}

// Threads that read, convert and write at the same time, the calling thread
// among them. One converts an assembler listing about as fast as the system
// takes its text; with three, reading and converting keep ahead of the
// writes on a loaded machine too. The memory used is fixed by it (a piece
// and its text each), whatever the length of the body.
constexpr std::size_t kWorkers = 3;

// How long a worker keeps looking for its turn before it sleeps: the time
// of a few writes of a piece's text. Only where every worker has a
// processor of its own: with fewer, the one whose turn it is may be kept
// from running by those looking.
constexpr std::chrono::microseconds kKeepLooking(500);

// Tells the processor that this thread is waiting in a loop.
inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The pieces shared out: worker k reads, converts and writes the pieces k,
// k + kWorkers, k + 2 * kWorkers and so on. Reading and converting need no
// one else (reads at a position go side by side); a worker writes its text
// when it is the piece's turn, and then hands the turn on to the worker of
// the next piece. The run ends with the first piece that is the last (the
// input ended or failed in it) or whose write failed; later pieces are
// dropped.
class Workers {
 public:
  Workers(OrvaneSource& in, OrvaneSink& out, std::size_t piece_size)
      : in_(in), out_(out), piece_size_(piece_size) {}
  // Ends the run for the workers still waiting; the threads are joined
  // behind it.
  ~Workers() { Finish(result_); }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Starts the workers but the first; false when the system would not start
  // one (then nothing has been written, and reads at a position have moved
  // nothing).
  bool Start() {
    try {
      threads_.reserve(kWorkers - 1);
      for (std::size_t k = 1; k < kWorkers; ++k)
        threads_.emplace_back([this, k] { Work(k); });
    } catch (const std::system_error&) {
      Finish(OrvaneBodyResult::kDone);
      return false;
    }
    return true;
  }

  // The first worker, in the calling thread; returns when the run is done.
  OrvaneBodyResult Run() {
    Work(0);
    for (std::jthread& thread : threads_)
      thread.join();
    return result_;
  }

 private:
  void Work(std::size_t worker) {
    const PieceBuffer buffer(piece_size_);
    std::vector<std::uint8_t> scratch;
    for (std::uint64_t n = worker;; n += kWorkers) {
      // The piece, read with the byte before it.
      const std::uint64_t from = n * piece_size_;
      const std::size_t before = n > 0 ? 1 : 0;
      const OrvaneRead read =
          in_.ReadAt(from - before, buffer.piece() - before, piece_size_ + before);
      const std::size_t got = read.got - std::min(read.got, before);
      bool pending = before == 1 && read.got > 0 && buffer.piece()[-1] == ORVANE_NEWLINE;
      const bool last = read.failed || got < piece_size_;
      const std::size_t text_size = ConvertOrvaneCodes(OrvanePath::kBest, true, buffer.piece(), got,
                                                       buffer.text(), pending, scratch);
      if (!AwaitTurn(worker, n))
        return;
      if (!out_.Write(buffer.text(), text_size)) {
        Finish(OrvaneBodyResult::kWriteFailed);
        return;
      }
      if (last) {
        Finish(read.failed ? OrvaneBodyResult::kReadFailed : OrvaneBodyResult::kDone);
        return;
      }
      HandOn(n + 1);
    }
  }

  // Waits until piece n may be written; false when the run ended first. The
  // turn usually comes within the time of a write or two, and waking a
  // sleeping thread can cost as much (on a virtual machine, more), so the
  // worker first keeps looking for a while.
  bool AwaitTurn(std::size_t worker, std::uint64_t n) {
    static const bool keep_looking = std::thread::hardware_concurrency() >= kWorkers;
    const auto give_up = std::chrono::steady_clock::now() + kKeepLooking;
    for (unsigned looks = 1; keep_looking; ++looks) {
      if (finished_.load(std::memory_order_acquire))
        return false;
      if (turn_.load(std::memory_order_acquire) == n)
        return true;
      if (looks % 256 == 0 && std::chrono::steady_clock::now() > give_up)
        break;
      Relax();
    }
    std::unique_lock lock(mutex_);
    turn_changed_[worker].wait(lock, [&] { return finished_ || turn_ == n; });
    return !finished_;
  }

  void HandOn(std::uint64_t n) {
    {
      std::lock_guard lock(mutex_);
      turn_ = n;
    }
    turn_changed_[n % kWorkers].notify_one();
  }

  void Finish(OrvaneBodyResult result) {
    {
      std::lock_guard lock(mutex_);
      if (finished_)
        return;
      result_ = result;
      finished_ = true;
    }
    for (std::condition_variable& changed : turn_changed_)
      changed.notify_all();
  }

  OrvaneSource& in_;
  OrvaneSink& out_;
  const std::size_t piece_size_;
  std::mutex mutex_;
  // Changed under the lock, looked at without it too.
  std::atomic<std::uint64_t> turn_ = 0;  // the piece to be written next
  std::atomic<bool> finished_ = false;
  OrvaneBodyResult result_ = OrvaneBodyResult::kDone;
  std::array<std::condition_variable, kWorkers> turn_changed_;  // one for each worker
  // Last: joined before what they use goes.
  std::vector<std::jthread> threads_;
};

}  // namespace

OrvaneRead OrvaneMemorySource::Read(std::uint8_t* buffer, std::size_t size) {
  const OrvaneRead read = ReadAt(0, buffer, size);
  rest_ = rest_.subspan(read.got);
  return read;
}

OrvaneRead OrvaneMemorySource::ReadAt(std::uint64_t offset, std::uint8_t* buffer,
                                      std::size_t size) {
  const std::uint64_t from = std::min<std::uint64_t>(offset, rest_.size());
  const std::size_t n = std::min<std::uint64_t>(size, rest_.size() - from);
  std::copy_n(rest_.begin() + static_cast<std::ptrdiff_t>(from), n, buffer);
  return {n, false};
}

bool OrvaneStringSink::Write(const char* bytes, std::size_t size) {
  text_.append(bytes, size);
  return true;
}

OrvaneBodyResult ConvertOrvaneBodyInPieces(OrvaneSource& in, OrvaneSink& out, OrvaneOverlap overlap,
                                           std::size_t piece_size) {
  if (overlap == OrvaneOverlap::kThreads && std::thread::hardware_concurrency() >= 2) {
    Workers workers(in, out, piece_size);
    if (workers.Start())
      return workers.Run();
  }
  return ConvertPieceByPiece(in, out, piece_size);
}

OrvaneBodyResult ConvertOrvaneBody(OrvaneSource& in, OrvaneSink& out, OrvaneOverlap overlap) {
  return ConvertOrvaneBodyInPieces(in, out, overlap, kPieceSize);
}
