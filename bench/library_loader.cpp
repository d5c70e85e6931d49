/*
 * Opens one build of the library and resolves its exports by name into a table of function
 * pointers. Open and Symbol hide the difference between the Windows loader and dlopen, Bind turns
 * a looked-up address into a typed pointer, and LoadLibraryFile chains them, stopping at the first
 * failure.
 */
#include "library_loader.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first
#include <oleauto.h>
#else
#include <dlfcn.h>
#endif

namespace torvix::bench {

namespace {

#ifdef _WIN32
using Handle = HMODULE;

Handle Open(const std::string& path, std::string& error) {
  Handle handle = LoadLibraryA(path.c_str());
  if (handle == nullptr)
    error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
  return handle;
}

void* Symbol(Handle handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(handle, name));
}

// Results of the DLL are the system's OLE strings.
void SystemFreeString(TorvixBstr text) { SysFreeString(text); }
#else
using Handle = void*;

Handle Open(const std::string& path, std::string& error) {
  // Local binding: each build's calls stay within its own file.
  Handle handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) error = dlerror();
  return handle;
}

void* Symbol(Handle handle, const char* name) { return dlsym(handle, name); }
#endif

// Function is deduced from the table's field, so that field's declared type must match the
// export's real signature.
template <typename Function>
bool Bind(Handle handle, const char* name, Function& function, std::string& error) {
  void* symbol = Symbol(handle, name);
  if (symbol == nullptr) {
    error = std::string("the library lacks ") + name;
    return false;
  }
  function = reinterpret_cast<Function>(symbol);
  return true;
}

}  // namespace

bool LoadLibraryFile(const std::string& path, Library& library, std::string& error) {
  Handle handle = Open(path, error);
  if (handle == nullptr) return false;
  // The chain stops at the first missing export: error names that one, and the later fields keep
  // their earlier values.
  bool bound = Bind(handle, "VbCycleForWizard", library.vbCycle, error) &&
               Bind(handle, "SetCycleForWizard", library.setCycle, error) &&
               Bind(handle, "MemCycleForWizardFree", library.freeCycle, error) &&
               Bind(handle, "GenRefDatForWizard", library.genRef, error);
#ifdef _WIN32
  library.freeString = SystemFreeString;
#else
  // Looked up through the same handle as the conversions, so strings are released by the build
  // that returned them.
  bound = bound && Bind(handle, "SysFreeString", library.freeString, error);
#endif
  if (!bound) error += " (" + path + ")";
  return bound;
}

}  // namespace torvix::bench
