// The model remembers no data root: every ReadDataRoot reads the dh.ini
// files.
#include "config/data_root_memo.h"

#include "config/search_order.h"

namespace torvix {

DataRootScope::DataRootScope() = default;

DataRootScope::~DataRootScope() = default;

void ForgetDataRoot() {}

bool RecallDataRoot(char*, StatusCode*) { return false; }

void RememberDataRoot(const char*, bool, StatusCode) {}

}  // namespace torvix
