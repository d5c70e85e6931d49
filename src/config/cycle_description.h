// The description of one cycle, as a section of a cycle-description file
// gives it.
#ifndef TORVIX_CONFIG_CYCLE_DESCRIPTION_H
#define TORVIX_CONFIG_CYCLE_DESCRIPTION_H

#include <cstddef>

namespace torvix {

// Capacities of the text fields, terminator included.
constexpr size_t kStringCapacity = 512;
constexpr size_t kMnameCapacity = 128;
constexpr size_t kDirCapacity = 128;
constexpr size_t kDnameCapacity = 128;
constexpr size_t kOutputCapacity = 128;

// The eight fields of one description.  The owner provides the five text
// buffers (capacities above), empty, and the integers 0.
struct CycleDescription {
  char* String;
  char* Mname;
  char* Dir;
  char* Dname;
  char* Output;
  int Version;
  int Anzp;
  int Code_typ;
};

}  // namespace torvix

#endif
