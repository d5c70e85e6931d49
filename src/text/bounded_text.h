// A text in a buffer of fixed capacity that refuses any append that would
// not fit, so that the buffer is never overrun and a text is never cut
// without the caller seeing it.
#ifndef TORVIX_TEXT_BOUNDED_TEXT_H
#define TORVIX_TEXT_BOUNDED_TEXT_H

#include <cstddef>

#include "text/text_ops.h"

namespace torvix {

// The text in buffer (capacity bytes, terminator included).
class BoundedText {
 public:
  // Starts the text empty.
  BoundedText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {
    buffer_[0] = '\0';
  }
  // Continues the text that buffer already holds (at most capacity - 1
  // characters).
  static BoundedText Continuing(char* buffer, size_t capacity) {
    return BoundedText(buffer, capacity, TextLength(buffer));
  }
  // Returns false, appending nothing, when text would not fit.
  bool Append(const char* text) { return Append(text, TextLength(text)); }
  // Returns false, appending nothing, when n more bytes would not fit.
  bool Append(const char* source, size_t n) {
    if (!Fits(n)) return false;
    for (size_t k = 0; k < n; ++k) buffer_[length_ + k] = source[k];
    length_ += n;
    buffer_[length_] = '\0';
    return true;
  }
  // Returns false, appending nothing, when n copies of c would not fit.
  bool AppendRepeated(char c, size_t n) {
    if (!Fits(n)) return false;
    for (size_t k = 0; k < n; ++k) buffer_[length_ + k] = c;
    length_ += n;
    buffer_[length_] = '\0';
    return true;
  }
  // Returns false, appending nothing, when text and "\n" would not fit.
  bool AppendLine(const char* text) {
    size_t n = TextLength(text);
    if (!Fits(n + 1)) return false;
    return Append(text, n) && Append("\n", 1);
  }
  void Restart() {
    length_ = 0;
    buffer_[0] = '\0';
  }
  size_t length() const { return length_; }

 private:
  BoundedText(char* buffer, size_t capacity, size_t length)
      : buffer_(buffer), capacity_(capacity), length_(length) {}
  // True when n more bytes and the terminator fit.
  bool Fits(size_t n) const { return n <= capacity_ - 1 - length_; }

  char* buffer_;
  size_t capacity_;
  size_t length_ = 0;
};

// A text in a buffer of fixed capacity that keeps what fits of every
// append and remembers whether anything was cut: the text that a bounded
// formatted print of the same pieces gives, without its cost.
class CutText {
 public:
  // Starts the text empty.
  CutText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {
    buffer_[0] = '\0';
  }
  // Appends text as far as it fits; an absent text as "(null)", as a
  // formatted print shows it.
  CutText& Append(const char* text) {
    if (text == nullptr) text = "(null)";
    for (; *text != '\0'; ++text) {
      if (length_ == capacity_ - 1) {
        cut_ = true;
        break;
      }
      buffer_[length_++] = *text;
    }
    buffer_[length_] = '\0';
    return *this;
  }
  // Appends value in decimal as far as it fits.
  CutText& Append(int value) {
    char digits[16];
    char* p = digits + sizeof digits;
    *--p = '\0';
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
      *--p = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = '-';
    return Append(p);
  }
  // True when an append did not fit whole.
  bool cut() const { return cut_; }

 private:
  char* buffer_;
  size_t capacity_;
  size_t length_ = 0;
  bool cut_ = false;
};

}  // namespace torvix

#endif
