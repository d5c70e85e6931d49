#include "bench_cases.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace torvix::bench {

namespace {

const Library* library = nullptr;

const Library& Calls() { return *library; }

// Enters folder unless the last call here entered it already: changing the
// current folder costs a system call (under wine a request to its server)
// that belongs to the harness, not to the measured operation.
void Enter(const std::string& folder) {
  static std::string entered;
  if (folder == entered) return;
  fs::current_path(folder);
  entered = folder;
}

// Returns a shape of n cycles laid out as a large panel: one big
// cycles.ini, a copy of its first sections in oem, every tenth cycle in
// oem/extra.ini.
PanelShape Layout(int cycles, int descriptionFiles = 1, int absentListed = 0,
                  MaskLayout layout = MaskLayout::kBlockAfterMask) {
  PanelShape shape;
  shape.cycles = cycles;
  shape.layout = layout;
  shape.descriptionFiles = descriptionFiles;
  shape.absentListed = absentListed;
  if (descriptionFiles > 1) shape.extraShare = 0;  // every cycle in the many files
  return shape;
}

// A panel prepared for measuring: its files, its reference file and the
// files each floor reads.
struct Prepared {
  GeneratedPanel panel;
  std::string refFile;      // written by GenRefDatForWizard at preparation
  std::string scratchFile;  // written by the measured generations
  std::string floorCopy;    // written by the generation's floor
  std::string referenceBytes;
  std::vector<std::string> warmFirst, warmLast;  // dh.ini and the mask file
  std::vector<std::string> warmCall;             // warmLast and the trace file's look-up
  std::vector<std::string> cold;                 // every path a cold conversion tries
  std::vector<std::string> genRef;               // every path a generation reads or tries
  std::string wizard;                            // user/wizard.ini
  std::string firstLine, lastLine;
  std::vector<TorvixWideChar> lastWide;
  StatusCode conversionStatus = TORVIX_STATUS_OK;  // what a warm conversion returns
};
std::map<std::string, Prepared> prepared;

Prepared& PreparedOf(const Shape& shape) { return prepared.at(shape.name); }

// Returns the number of line ends after reading the file whole, or 0 when
// it cannot be opened: the floor's work for one file, a failed open for a
// missing one.
size_t ReadAndScan(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::fseek(file, 0, SEEK_END);
  long length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  std::vector<char> text(static_cast<size_t>(length) + 10);
  size_t got = std::fread(text.data(), 1, static_cast<size_t>(length), file);
  std::fclose(file);
  size_t lines = 0;
  const char* p = text.data();
  const char* end = p + got;
  while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
    ++lines;
    ++p;
  }
  return lines;
}

// Returns the line ends of every file of the list (missing ones tried).
size_t ReadAll(const std::vector<std::string>& paths) {
  size_t lines = 0;
  for (const std::string& path : paths) lines += ReadAndScan(path);
  return lines;
}

// Returns the paths below the panel root of name in each search folder.
std::vector<std::string> InEveryFolder(const GeneratedPanel& panel, const std::string& name) {
  std::vector<std::string> paths;
  for (const char* folder : kSearchFolders)
    paths.push_back((fs::path(panel.root) / folder / name).string());
  return paths;
}

// Returns every path the configuration lookup tries: wizard.ini in the
// five folders, dh.ini (found in user), every listed name in the five
// folders.
std::vector<std::string> ConfigurationTried(const GeneratedPanel& panel) {
  std::vector<std::string> paths = InEveryFolder(panel, "wizard.ini");
  paths.push_back((fs::path(panel.root) / "user/dh.ini").string());
  for (const std::string& name : panel.listed)
    for (const std::string& path : InEveryFolder(panel, name)) paths.push_back(path);
  return paths;
}

// Returns the content of a file.
std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns true when one conversion from the configuration or from refFile
// returns expected.
bool Convert(const char* refFile, const std::string& line, StatusCode expected = TORVIX_STATUS_OK) {
  char* result = nullptr;
  int32_t entry = 0, count = 0;
  StatusCode status = Calls().setCycle(refFile, line.c_str(), &result, &entry, &count);
  Calls().freeCycle(&result);
  return status == expected;
}

// Returns true after one wide conversion.
bool ConvertWide(const std::vector<TorvixWideChar>& line) {
  TorvixBstr result = nullptr;
  int32_t entry = 0, count = 0;
  StatusCode status = Calls().vbCycle(line.data(), &result, &entry, &count);
  Calls().freeString(result);
  return status == TORVIX_STATUS_OK;
}

// Returns true after writing the reference file's bytes to path once, on
// the disk before it is closed, as the generation writes its file.
bool WriteCopy(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  whole = std::fflush(file) == 0 && whole;
#ifdef _WIN32
  whole = _commit(_fileno(file)) == 0 && whole;
#else
  whole = fsync(fileno(file)) == 0 && whole;
#endif
  return std::fclose(file) == 0 && whole;
}

}  // namespace

void UseLibrary(const Library& use) { library = &use; }

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {"n100", Layout(100), Measured::kAll},
      {"n1000", Layout(1000), Measured::kAll},
      {"n10000", Layout(10000), Measured::kAll},
      // 1,000 description files with one cycle each.
      {"files1000", Layout(1000, 1000), Measured::kAll},
      // 10,000 cycles in 1,000 description files, against n10000's 3.
      {"files10000", Layout(10000, 1000), Measured::kAll},
      // wizard.ini naming 40,000 files, the cycles in the last one.
      {"wizard40000", Layout(100, 1, 40000), Measured::kConversions},
      // n10000 with the mask files laid out otherwise.
      {"masksfirst10000", Layout(10000, 1, 0, MaskLayout::kMasksFirst), Measured::kLayout},
      {"blocksfirst10000", Layout(10000, 1, 0, MaskLayout::kBlocksFirst), Measured::kLayout},
  };
  return shapes;
}

const char* OperationName(Operation operation) {
  switch (operation) {
    case Operation::kWarmFirst:
      return "warm_first";
    case Operation::kWarmLast:
      return "warm_last";
    case Operation::kWarmFirstFloor:
      return "warm_first_floor";
    case Operation::kWarmLastFloor:
      return "warm_last_floor";
    case Operation::kWarmCallFloor:
      return "warm_call_floor";
    case Operation::kCold:
      return "cold";
    case Operation::kColdFloor:
      return "cold_floor";
    case Operation::kReferenceFirst:
      return "reference_first";
    case Operation::kReferenceLast:
      return "reference_last";
    case Operation::kReferenceFloor:
      return "reference_floor";
    case Operation::kGenRef:
      return "genref";
    case Operation::kGenRefFloor:
      return "genref_floor";
    case Operation::kWizardFloor:
      return "wizard_floor";
  }
  return "?";
}

std::vector<Operation> OperationsOf(const Shape& shape) {
  switch (shape.measured) {
    case Measured::kConversions:
      return {Operation::kWarmLast, Operation::kWarmLastFloor, Operation::kCold,
              Operation::kColdFloor, Operation::kWizardFloor};
    case Measured::kLayout:
      return {Operation::kWarmFirst,     Operation::kWarmFirstFloor, Operation::kWarmLast,
              Operation::kWarmLastFloor, Operation::kWarmCallFloor,  Operation::kGenRef,
              Operation::kGenRefFloor};
    case Measured::kAll:
      break;
  }
  return {Operation::kWarmFirst,      Operation::kWarmFirstFloor, Operation::kWarmLast,
          Operation::kWarmLastFloor,  Operation::kWarmCallFloor,  Operation::kCold,
          Operation::kColdFloor,      Operation::kReferenceFirst, Operation::kReferenceLast,
          Operation::kReferenceFloor, Operation::kGenRef,         Operation::kGenRefFloor};
}

void PreparePanel(const Shape& shape) {
  if (prepared.count(shape.name) != 0) return;
  std::string root =
      (fs::temp_directory_path() / ("torvix-bench-" + std::string(shape.name))).string();
  Prepared p;
  p.panel = GeneratePanel(root, shape.panel);
  SetUpLongAgo(p.panel);
  p.refFile = (fs::path(root) / "reference.dat").string();
  p.scratchFile = (fs::path(root) / "bench-reference.dat").string();
  p.floorCopy = (fs::path(root) / "floor-reference.dat").string();
  std::string dh = (fs::path(root) / "user/dh.ini").string();
  p.warmFirst = {dh, p.panel.firstMaskFile};
  p.warmLast = {dh, p.panel.lastMaskFile};
  // The trace file below the data root (..\data): looked up by every call,
  // absent from the panel.
  p.warmCall = {dh, (fs::path(root) / "data/clip.clp/ums_err.com").string(), p.panel.lastMaskFile};
  if (shape.panel.layout == MaskLayout::kBlocksFirst)
    p.conversionStatus = TORVIX_STATUS_OUTPUT_BLOCK_NOT_FOUND;
  p.cold = ConfigurationTried(p.panel);
  p.cold.push_back(p.panel.lastMaskFile);
  p.genRef = ConfigurationTried(p.panel);
  for (const std::string& mask : p.panel.maskFiles) p.genRef.push_back(mask);
  p.wizard = (fs::path(root) / "user/wizard.ini").string();
  p.firstLine = "N10 " + p.panel.firstCycle + "(1,2)";
  p.lastLine = "N10 " + p.panel.lastCycle + "(1,2)";
  p.lastWide.assign(p.lastLine.begin(), p.lastLine.end());
  p.lastWide.push_back(0);
  Enter(p.panel.runDir);
  if (shape.measured != Measured::kConversions) {
    Calls().genRef(p.refFile.c_str());
    p.referenceBytes = Content(p.refFile);
  }
  prepared.emplace(shape.name, p);
}

bool RunOnce(const Shape& shape, Operation operation) {
  Prepared& p = PreparedOf(shape);
  switch (operation) {
    case Operation::kWarmFirst:
    case Operation::kWarmLast:
      Enter(p.panel.runDir);
      return Convert(nullptr, operation == Operation::kWarmFirst ? p.firstLine : p.lastLine,
                     p.conversionStatus);
    case Operation::kWarmFirstFloor:
      return ReadAll(p.warmFirst) > 0;
    case Operation::kWarmLastFloor:
      return ReadAll(p.warmLast) > 0;
    case Operation::kWarmCallFloor:
      return ReadAll(p.warmCall) > 0;
    case Operation::kCold:
      Enter(p.panel.runDir);
      return ConvertWide(p.lastWide);
    case Operation::kColdFloor:
      return ReadAll(p.cold) > 0;
    case Operation::kReferenceFirst:
    case Operation::kReferenceLast:
      Enter(p.panel.runDir);
      return Convert(p.refFile.c_str(),
                     operation == Operation::kReferenceFirst ? p.firstLine : p.lastLine);
    case Operation::kReferenceFloor: {
      std::vector<std::string> reference = {p.refFile};
      return ReadAll(reference) > 0;
    }
    case Operation::kGenRef:
      Enter(p.panel.runDir);
      return Calls().genRef(p.scratchFile.c_str()) == TORVIX_STATUS_OK;
    case Operation::kGenRefFloor:
      return ReadAll(p.genRef) > 0 && WriteCopy(p.floorCopy, p.referenceBytes);
    case Operation::kWizardFloor: {
      std::vector<std::string> wizard = {p.wizard};
      return ReadAll(wizard) > 0;
    }
  }
  return false;
}

long long ConfigurationBytes(const Shape& shape) { return PreparedOf(shape).panel.bytes; }

std::string WorkingFolder(const Shape& shape) { return PreparedOf(shape).panel.runDir; }

std::string ScratchReferenceFile(const Shape& shape) { return PreparedOf(shape).scratchFile; }

void PrintReport(const std::map<std::string, double>& times, std::FILE* out) {
  auto t = [&](const std::string& operation, const std::string& shape) {
    auto it = times.find(operation + "/" + shape);
    return it == times.end() ? 0.0 : it->second;
  };
  auto verdict = [](double value, double limit) { return value <= limit ? "met" : "NOT met"; };

  // 1. Every operation against its floor.
  const char* pairs[][2] = {{"warm_first", "warm_first_floor"},
                            {"warm_last", "warm_last_floor"},
                            {"warm_last", "warm_call_floor"},
                            {"cold", "cold_floor"},
                            {"reference_first", "reference_floor"},
                            {"reference_last", "reference_floor"},
                            {"genref", "genref_floor"},
                            {"cold", "wizard_floor"}};
  std::fprintf(out, "\n%-16s %-12s %14s %-17s %14s %8s\n", "operation", "shape", "time_us", "floor",
               "floor_us", "ratio");
  for (const Shape& shape : Shapes())
    for (auto& pair : pairs) {
      double time = t(pair[0], shape.name), floor = t(pair[1], shape.name);
      if (time > 0 && floor > 0)
        std::fprintf(out, "%-16s %-12s %14.1f %-17s %14.1f %8.2f\n", pair[0], shape.name, time,
                     pair[1], floor, time / floor);
    }

  // 2. The targets.
  std::fprintf(out, "\ntargets:\n");
  auto ratio = [&](const char* operation, const char* floor, const char* shape, double limit) {
    double time = t(operation, shape), base = t(floor, shape);
    if (time <= 0 || base <= 0) return;
    std::fprintf(out, "  %s/%s to %s = %.2f (target <= %g: %s)\n", operation, shape, floor,
                 time / base, limit, verdict(time / base, limit));
  };
  // The conversions under wine pay a request to its server for every file
  // they open besides the floor's; their targets are wider there.
#ifdef _WIN32
  const double warmLimit = 1.5, referenceLimit = 1.5;
#else
  const double warmLimit = 1.3, referenceLimit = 1.3;
#endif
  for (const char* shape : {"n1000", "n10000"}) ratio("genref", "genref_floor", shape, 6);
  for (const Shape& shape : Shapes()) {
    if (shape.measured != Measured::kAll) continue;
    ratio("cold", "cold_floor", shape.name, 2);
    ratio("warm_first", "warm_first_floor", shape.name, warmLimit);
    ratio("warm_last", "warm_last_floor", shape.name, warmLimit);
    ratio("reference_last", "reference_floor", shape.name, referenceLimit);
  }
  for (const char* operation : {"genref", "warm_last"}) {
    double many = t(operation, "files10000"), few = t(operation, "n10000");
    if (many > 0 && few > 0)
      std::fprintf(out, "  %s 10,000 cycles in 1,000 files / in 3 files = %.2f (target <= 2: %s)\n",
                   operation, many / few, verdict(many / few, 2));
  }
  ratio("cold", "wizard_floor", "wizard40000", 3);
  ratio("cold", "cold_floor", "wizard40000", 3);
  ratio("warm_last", "warm_last_floor", "wizard40000", 1.3);

  // 3. The mask-file layouts: n10000 writes each OUTPUT block right after
  //    its mask, the others every mask first or every block first.  Each
  //    layout costs the same as n10000's within the noise of a shared
  //    machine (1.2).
  const char* const otherLayouts[] = {"masksfirst10000", "blocksfirst10000"};
  ratio("warm_last", "warm_call_floor", "n10000", 1.5);
  for (const char* shape : otherLayouts) {
    ratio("genref", "genref_floor", shape, 6);
    ratio("warm_last", "warm_call_floor", shape, 1.5);
  }
  for (const char* shape : otherLayouts)
    for (const char* operation : {"genref", "warm_first", "warm_last"}) {
      double other = t(operation, shape), base = t(operation, "n10000");
      if (other > 0 && base > 0)
        std::fprintf(out, "  %s %s / n10000 = %.2f (target <= 1.2: %s)\n", operation, shape,
                     other / base, verdict(other / base, 1.2));
    }

  // 4. The targets the suite kept from before.
  if (t("genref", "n1000") > 0 && t("genref", "n10000") > 0) {
    double scaling = t("genref", "n10000") / t("genref", "n1000");
    std::fprintf(out, "  genref scaling T(10000)/T(1000) = %.2f (target <= 12: %s)\n", scaling,
                 verdict(scaling, 12));
  }
  if (t("warm_first", "n10000") > 0 && t("warm_last", "n10000") > 0) {
    double spread = t("warm_last", "n10000") / t("warm_first", "n10000");
    std::fprintf(out, "  warm last/first at n10000 = %.2f (target <= 1.5: %s)\n", spread,
                 verdict(spread, 1.5));
  }
}

}  // namespace torvix::bench
