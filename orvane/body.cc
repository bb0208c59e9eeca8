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
// up alike the system copies a read by whole lines (with a 7-byte skew the
// copy of a read took about twice as long).
constexpr std::size_t kLine = 64;
constexpr std::size_t kPieceSkew = ORVANE_HEADER_SIZE % kLine;

// Room for a piece of the body and the byte before it. Left uninitialised:
// only what is read into it is ever looked at.
class PieceBytes {
 public:
  explicit PieceBytes(std::size_t piece_size)
      : bytes_(new std::uint8_t[piece_size + 2 * kLine]),
        piece_(bytes_.get() + kLine - reinterpret_cast<std::uintptr_t>(bytes_.get()) % kLine +
               kPieceSkew) {}

  // The piece's bytes, lined up with the file, and one byte in front of them.
  std::uint8_t* piece() const { return piece_; }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::uint8_t* piece_;
};

// Room for the text of a piece, left uninitialised like the piece.
std::unique_ptr<char[]> TextRoom(std::size_t piece_size) {
  return std::unique_ptr<char[]>(
      new char[piece_size * OrvaneConverter::kMaxOutputPerByte + OrvaneConverter::kOutputSlack]);
}

// Read, convert and write one piece after the other.
OrvaneBodyResult ConvertPieceByPiece(OrvaneSource& in, listing::ByteSink& out,
                                     std::size_t piece_size) {
  const PieceBytes bytes(piece_size);
  const std::unique_ptr<char[]> text = TextRoom(piece_size);
  OrvaneConverter converter;
  for (;;) {
    const std::size_t got = in.Read(bytes.piece(), piece_size);
    const std::size_t n = converter.Convert(bytes.piece(), got, text.get());
    if (!out.Write(text.get(), n))
      return OrvaneBodyResult::kWriteFailed;
    if (in.failed())
      return OrvaneBodyResult::kReadFailed;
    if (got < piece_size)
      return OrvaneBodyResult::kDone;
  }
}

// Threads that read and convert while the calling thread writes. One
// converts an assembler listing about as fast as the system takes its text;
// with three the writer finds its next piece ready on a loaded machine too.
constexpr std::size_t kConverters = 3;
// Pieces that may wait converted to be written, three for each converter:
// the converters convert the next ones while these wait, so that the writer
// finds its next piece ready and seldom waits for a thread to wake. The
// memory used is fixed by these (a piece for each converter, a text for
// each slot), whatever the length of the body.
constexpr std::size_t kSlots = 3 * kConverters;

// The longest a thread keeps looking before it sleeps (see Await): about
// the time of four writes of a piece's text.
constexpr std::chrono::microseconds kMostLooking(1000);

// Tells the processor that this thread is waiting in a loop.
inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The pieces shared out: each converter takes the next piece no converter
// has taken yet, reads it with its own read at the piece's position (reads
// at a position go side by side) and converts it into slot n % kSlots, once
// the calling thread has written the piece before it there. A converter
// that runs slower (one sharing its processor, one slow to wake) so takes
// fewer pieces instead of holding back every third one. The run ends with
// the first piece that is the last (the input ended or failed in it) or
// whose write failed; the pieces behind it are dropped.
class Converters {
 public:
  Converters(OrvaneSource& in, std::size_t piece_size) : in_(in), piece_size_(piece_size) {
    for (std::size_t s = 0; s < kSlots; ++s) {
      slots_[s].text = TextRoom(piece_size);
      slots_[s].turn = s;
    }
  }
  // Stops the converters; the threads are joined behind it.
  ~Converters() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    for (std::condition_variable& freed : slot_freed_)
      freed.notify_all();
  }
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;

  // Starts the converters; false when the system would not start one (then
  // nothing has been written, and reads at a position have moved nothing).
  bool Start() {
    try {
      threads_.reserve(kConverters);
      for (std::size_t k = 0; k < kConverters; ++k)
        threads_.emplace_back([this] { Convert(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // Writes the pieces in order, in the calling thread.
  OrvaneBodyResult WriteAll(listing::ByteSink& out) {
    for (std::uint64_t n = 0;; ++n) {
      Slot& slot = slots_[n % kSlots];
      Await(slot_filled_, [&] { return slot.filled.load(); });
      if (!out.Write(slot.text.get(), slot.text_size))
        return OrvaneBodyResult::kWriteFailed;
      if (slot.last)
        return slot.failed ? OrvaneBodyResult::kReadFailed : OrvaneBodyResult::kDone;
      {
        std::lock_guard lock(mutex_);
        slot.filled = false;
        slot.turn = n + kSlots;
      }
      // Two converters may wait for one slot: the one whose turn it is now
      // and, at most, the one with the piece a round of slots after it.
      slot_freed_[n % kSlots].notify_all();
    }
  }

 private:
  // The text of a piece, or room for one. It belongs to the converter of
  // piece `turn` while it is not filled, to the writer while it is.
  struct Slot {
    std::unique_ptr<char[]> text;
    std::atomic<std::uint64_t> turn = 0;  // the piece the slot takes next
    std::atomic<bool> filled = false;
    std::size_t text_size = 0;
    bool last = false;    // the input ended or failed in this piece
    bool failed = false;  // reading failed
  };

  // Waits until `ready` holds; `changed` is announced when it may have
  // changed. The wait is usually short (a piece's conversion, a few writes),
  // and waking a sleeping thread can take longer than that on a busy virtual
  // machine (a millisecond and more), so a thread first keeps looking, as
  // long as looking has paid in its last waits: each wait that ends while
  // it looks doubles the time it looks the next time (up to kMostLooking),
  // each that ends in sleep halves it. On a machine without processors to
  // spare the threads soon stop looking and sleep at once.
  template <typename Ready>
  void Await(std::condition_variable& changed, Ready ready) {
    thread_local std::chrono::microseconds looking = kMostLooking;
    const auto started = std::chrono::steady_clock::now();
    for (unsigned looks = 1;; ++looks) {
      if (ready()) {
        looking = std::min(kMostLooking, 2 * looking + std::chrono::microseconds(1));
        return;
      }
      if (looks % 64 == 0 && std::chrono::steady_clock::now() - started > looking)
        break;
      Relax();
    }
    looking /= 2;
    std::unique_lock lock(mutex_);
    changed.wait(lock, ready);
  }

  void Convert() {
    const PieceBytes bytes(piece_size_);
    std::vector<std::uint8_t> scratch;
    while (!ended_) {
      const std::uint64_t n = next_piece_++;
      Slot& slot = slots_[n % kSlots];
      Await(slot_freed_[n % kSlots], [&] { return stopping_.load() || slot.turn.load() == n; });
      if (stopping_)
        return;
      // The piece, read with the byte before it.
      const std::uint64_t from = n * piece_size_;
      const std::size_t before = n > 0 ? 1 : 0;
      const OrvaneRead read =
          in_.ReadAt(from - before, bytes.piece() - before, piece_size_ + before);
      const std::size_t got = read.got - std::min(read.got, before);
      bool pending = before == 1 && read.got > 0 && bytes.piece()[-1] == ORVANE_NEWLINE;
      slot.text_size = ConvertOrvaneCodes(OrvanePath::kBest, true, bytes.piece(), got,
                                          slot.text.get(), pending, scratch);
      slot.failed = read.failed;
      slot.last = read.failed || got < piece_size_;
      if (slot.last)
        ended_ = true;  // the pieces behind it are never written
      {
        std::lock_guard lock(mutex_);
        slot.filled = true;
      }
      slot_filled_.notify_one();
    }
  }

  OrvaneSource& in_;
  const std::size_t piece_size_;
  std::array<Slot, kSlots> slots_;
  std::mutex mutex_;
  std::atomic<bool> stopping_ = false;
  std::atomic<std::uint64_t> next_piece_ = 0;               // the next piece no converter has taken
  std::atomic<bool> ended_ = false;                         // a piece was the last: take no more
  std::condition_variable slot_filled_;                     // the writer waits for its next piece
  std::array<std::condition_variable, kSlots> slot_freed_;  // converters wait for a slot
  // Last: joined before what they use goes.
  std::vector<std::jthread> threads_;
};

}  // namespace

std::size_t OrvaneMemorySource::Read(std::uint8_t* buffer, std::size_t size) {
  const OrvaneRead read = ReadAt(0, buffer, size);
  rest_ = rest_.subspan(read.got);
  return read.got;
}

OrvaneRead OrvaneMemorySource::ReadAt(std::uint64_t offset, std::uint8_t* buffer,
                                      std::size_t size) {
  const std::uint64_t from = std::min<std::uint64_t>(offset, rest_.size());
  const std::size_t n = std::min<std::uint64_t>(size, rest_.size() - from);
  std::copy_n(rest_.begin() + static_cast<std::ptrdiff_t>(from), n, buffer);
  return {n, false};
}

OrvaneBodyResult ConvertOrvaneBodyInPieces(OrvaneSource& in, listing::ByteSink& out,
                                           OrvaneOverlap overlap, std::size_t piece_size) {
  if (overlap == OrvaneOverlap::kThreads && std::thread::hardware_concurrency() >= 2) {
    Converters converters(in, piece_size);
    if (converters.Start())
      return converters.WriteAll(out);
  }
  return ConvertPieceByPiece(in, out, piece_size);
}

OrvaneBodyResult ConvertOrvaneBody(OrvaneSource& in, listing::ByteSink& out,
                                   OrvaneOverlap overlap) {
  return ConvertOrvaneBodyInPieces(in, out, overlap, kPieceSize);
}
