// Shared pieces of the block generation tests: a cycle description with
// buffers of the library's capacities, and a small mask-definition file.
#ifndef TORVIX_TESTS_BLOCKGEN_BLOCKGEN_SUPPORT_H
#define TORVIX_TESTS_BLOCKGEN_BLOCKGEN_SUPPORT_H

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "config/cycle_description.h"

namespace torvix::testing {

// A CycleDescription whose five text fields are buffers of the capacities
// the driver gives them.
class TestDescription {
 public:
  TestDescription(const std::string& mname, const std::string& dir, const std::string& dname,
                  const std::string& output, int version, int anzp, const std::string& text = "") {
    record_.String = string_.data();
    record_.Mname = mname_.data();
    record_.Dir = dir_.data();
    record_.Dname = dname_.data();
    record_.Output = output_.data();
    Set(string_.data(), string_.size(), text);
    Set(mname_.data(), mname_.size(), mname);
    Set(dir_.data(), dir_.size(), dir);
    Set(dname_.data(), dname_.size(), dname);
    Set(output_.data(), output_.size(), output);
    record_.Version = version;
    record_.Anzp = anzp;
  }
  TestDescription(const TestDescription&) = delete;
  TestDescription& operator=(const TestDescription&) = delete;

  CycleDescription* get() { return &record_; }
  CycleDescription* operator->() { return &record_; }

 private:
  // Copies value into a field; a value that does not fit is a test error.
  static void Set(char* field, size_t capacity, const std::string& value) {
    if (value.size() >= capacity) throw std::length_error("field value too long");
    std::memcpy(field, value.c_str(), value.size() + 1);
  }

  std::array<char, kStringCapacity> string_{};
  std::array<char, kMnameCapacity> mname_{};
  std::array<char, kDirCapacity> dir_{};
  std::array<char, kDnameCapacity> dname_{};
  std::array<char, kOutputCapacity> output_{};
  CycleDescription record_{};
};

// A mask-definition file with the mask MASK1 (four DEF variables, the DEF
// lines ended by "//END") followed by body: the OUTPUT blocks.
inline std::string MaskFile(const std::string& body) {
  return "; mask definitions\r\n"
         "//M(MASK1/\"Bohren\"/\"b.bmp\")\r\n"
         "DEF P1=(R//1), P2=(R/0,10//2)\r\n"
         "DEF P3, P4\r\n"
         "//END\r\n" +
         body;
}

// An OUTPUT block headed OUTPUT(OUT1,2) around one template line.
inline std::string Block(const std::string& templateLine,
                         const std::string& header = "OUTPUT(OUT1,2)") {
  return header + "\r\n" + templateLine + "\r\nEND_OUTPUT\r\n";
}

}  // namespace torvix::testing

#endif
