/*
 * Moves bytes from a source through a read buffer, and texts through a write buffer to a sink. The
 * header's inline calls serve what fits in a buffer; the functions here take over when one runs
 * empty or full, and add the number formats and the fast lane that joins both sides. A refused
 * write only sets failed_ and later bytes are dropped, so a caller can check once, at Flush.
 */
#include "listing/streams.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace listing {

std::size_t MemorySource::Read(std::uint8_t* buffer, std::size_t size) {
  const std::size_t n = std::min(size, rest_.size());
  // An empty span may have a null pointer, which memcpy does not accept even for 0 bytes.
  if (n > 0)
    std::memcpy(buffer, rest_.data(), n);
  rest_ = rest_.subspan(n);
  return n;
}

bool ByteReader::Refill() {
  if (drained_)
    return false;
  const std::size_t got = source_.Read(buffer_, sizeof buffer_);
  next_ = buffer_;
  end_ = buffer_ + got;
  // Remembered because a further read could block or give bytes again, on a terminal for instance.
  drained_ = got == 0;
  return got > 0;
}

std::size_t ByteReader::ReadAcross(std::uint8_t* bytes, std::size_t size) {
  std::size_t done = 0;
  // With 3 bytes buffered and 10 asked for, the first pass copies 3, Refill runs, and the second
  // copies 7 if the source gave that many.
  while (done < size) {
    if (next_ == end_ && !Refill())
      break;
    const std::size_t n = std::min(size - done, static_cast<std::size_t>(end_ - next_));
    std::memcpy(bytes + done, next_, n);
    next_ += n;
    done += n;
  }
  return done;
}

bool ByteReader::SkipAcross(std::size_t size) {
  while (size > 0) {
    if (next_ == end_ && !Refill())
      return false;
    const std::size_t n = std::min(size, static_cast<std::size_t>(end_ - next_));
    next_ += n;
    size -= n;
  }
  return true;
}

namespace {

// "00" to "99", two characters a number.
constexpr auto kTwoDigits = [] {
  std::array<char, 200> digits{};
  for (int n = 0; n < 100; ++n) {
    digits[2 * n] = static_cast<char>('0' + n / 10);
    digits[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return digits;
}();

}  // namespace

void ListingOutput::PutDecimal(unsigned value, std::size_t width) {
  // The line numbers: up to four digits in four columns.
  if (width == 4 && value < 10000) {
    if (sizeof buffer_ - size_ < 4)
      Send();
    char* const to = buffer_ + size_;
    std::memcpy(to, &kTwoDigits[2 * (value / 100)], 2);
    std::memcpy(to + 2, &kTwoDigits[2 * (value % 100)], 2);
    // 42 is first written as 0042; blanks replace its zeros as it is below 1000 and below 100.
    // Stopping after three columns keeps the last 0 of the value 0.
    for (unsigned column = 0, below = 1000; column < 3 && value < below; ++column, below /= 10)
      to[column] = ' ';
    size_ += 4;
    return;
  }
  // The digits end half way along, so that a whole slot can be copied from
  // where they start.
  char digits[2 * TextTable::kTextSlotSize];
  char* const end = digits + TextTable::kTextSlotSize;
  char* p = end;
  while (value >= 100) {
    p -= 2;
    std::memcpy(p, &kTwoDigits[2 * (value % 100)], 2);
    value /= 100;
  }
  if (value >= 10) {
    p -= 2;
    std::memcpy(p, &kTwoDigits[2 * value], 2);
  } else {
    *--p = static_cast<char>('0' + value);
  }
  while (static_cast<std::size_t>(end - p) < width && p > digits)
    *--p = ' ';
  if (sizeof buffer_ - size_ < TextTable::kTextSlotSize)
    Send();
  // The copy is always 16 bytes, but size_ grows only by the blanks and digits, so the next text
  // overwrites the rest.
  std::memcpy(buffer_ + size_, p, TextTable::kTextSlotSize);
  size_ += static_cast<std::size_t>(end - p);
}

void ListingOutput::PutLineStart(unsigned number) {
  Put('\n');
  PutDecimal(number, 4);
  Put(' ');
}

void ListingOutput::Append(std::string_view text) {
  std::memcpy(buffer_ + size_, text.data(), text.size());
  size_ += text.size();
}

void ListingOutput::Drain(std::string_view text) {
  // What is buffered goes first, or a text longer than the buffer, written straight to the sink,
  // would overtake it.
  Send();
  if (text.size() <= sizeof buffer_) {
    Append(text);
  } else if (!failed_ && !sink_.Write(text.data(), text.size())) {
    failed_ = true;
  }
}

void ListingOutput::Send() {
  if (size_ > 0 && !failed_ && !sink_.Write(buffer_, size_))
    failed_ = true;
  // Emptied after a refused write too, so the callers still find room.
  size_ = 0;
}

bool ListingOutput::Flush() {
  Send();
  if (!failed_ && !sink_.Flush())
    failed_ = true;
  return !failed_;
}

std::size_t PutPlainCodes(ByteReader& in, ListingOutput& out, const TextTable& table,
                          std::size_t most, std::uint8_t stop, std::uint8_t skip_mark) {
  // A run at a time, each text at most a slot long.
  constexpr std::size_t kRun = ListingOutput::kRoom / (2 * TextTable::kTextSlotSize);
  const std::span<const std::uint8_t> held = in.Held();
  const std::size_t n = std::min({most, held.size(), kRun});
  if (n == 0)
    return 0;
  // At most 65536 / 32 = 2048 codes of 16 bytes, 32768 in all, which is within what Reserve can
  // provide.
  char* to = out.Reserve(n * TextTable::kTextSlotSize);
  std::size_t i = 0;
  for (; i < n; ++i) {
    const std::uint8_t code = held[i];
    if (code == stop || code == skip_mark)
      break;
    to = table.CopyTo(to, code);
  }
  out.Commit(to);
  in.Skip(i);
  return i;
}

}  // namespace listing
