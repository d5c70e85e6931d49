// The tool's one model of a panel: the configuration read by the library's
// own rules with the position of everything in it (the wizard.ini files and
// their list lines, every description with the line of each of its keys,
// the data root and the dh.ini line it comes from, each cycle's mask with
// its marker line, DEF lines and template line), the library's verdict on
// every cycle and the findings.  check, explain, show and list are views of
// it; whether a cycle converts is always asked of the library.
#ifndef TORVIX_TOOLS_PANEL_PANEL_MODEL_H
#define TORVIX_TOOLS_PANEL_PANEL_MODEL_H

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/description_fields.h"
#include "panel/findings.h"
#include "panel/mask_scan.h"
#include "panel/panel_config.h"
#include "support/session.h"
#include "torvix.h"

namespace torvix::tool {

// The eight keys of a cycle description, in the order the library reads
// them (the library's own list).
constexpr int kDescriptionKeyCount = kDescriptionFieldCount;
inline constexpr const char* const (&kDescriptionKeys)[kDescriptionKeyCount] =
    kDescriptionFieldKeys;

// The cycle's mask-definition file and where the library's walk lands in it.
struct MaskModel {
  std::string path;       // as the library forms it, e.g. "..\data\drill\drilling.com"; "-" unnamed
  bool readable = false;  // the library gets a text from it
  std::string reason;     // why not: "is not named", "is empty", "cannot be read (...)"
  std::shared_ptr<const MaskText> file;  // its lines as the library reads them (shared)
  MaskRequest request;                   // what the description asks of it
  MaskScan scan;                         // the walk as for a call without values

  // The file's text, "" when it has none.
  const std::string& text() const;
  // The walk for the call text callText (with values: lines upper-cased),
  // made when asked; "" stands for a call of the cycle with one value.
  MaskScan ValueScan(const std::string& callText = "") const;
};

// What to fix for a failed conversion, and where.
struct Fix {
  std::string text;
  std::string file;  // as the library names it from its working folder; "" when none
  int line = 0;
  int column = 0;
};

// One conversion of a cycle through the library's exports.
struct ConversionCheck {
  bool run = false;  // false: not converted (a cycle without parameters has no value call)
  std::string line;
  StatusCode status = TORVIX_STATUS_OK;
  std::string block;
  int iEntry = 0;                      // the library's iEntry (0 for a failure)
  Fix fix;                             // empty for a conversion that succeeded
  std::vector<std::string> diagnosis;  // the library's trace lines about a failure
};

// One cycle section, as reference generation meets them.
struct CycleModel {
  CycleSection section;              // name, converted line, lookup name, source and lines
  std::vector<DescriptionKey> keys;  // kDescriptionKeys, in order (empty without a source)
  MaskModel mask;
  ConversionCheck empty;                 // NAME()
  ConversionCheck values;                // NAME(1,2,...) with Anzp values
  StatusCode status = TORVIX_STATUS_OK;  // the first failed conversion's status, else 0
  std::vector<Finding> findings;         // its failures first, then what else check finds

  const std::string& name() const { return section.name; }
  // What to fix first: the first failed conversion's fix (empty text when
  // the cycle converts).
  const Fix& FirstFix() const;
  // The key's entry; a key without a description reads as not found.
  const DescriptionKey& Key(const std::string& name) const;
  // The key's value, "" when it has none.
  const std::string& Value(const std::string& name) const { return Key(name).value; }
  // "FILE line N" of the key's line, or of the section when the key has none.
  std::string KeyPlace(const std::string& name) const;
};

// A section header in a copy of a listed file.
struct HeaderPlace {
  int file = -1;     // index into PanelConfig::files
  int copy = -1;     // index into that file's texts
  std::string path;  // that copy as the panel names it, e.g. "oem\cycdrill.ini"
  int line = 0;
};

struct PanelModel {
  PanelConfig config;  // its cycles moved into cycles (config.cycles is empty)
  std::vector<CycleModel> cycles;
  std::vector<Finding> findings;              // those about no single cycle
  std::map<std::string, std::size_t> byName;  // upper-case lookup name -> first cycle
  // The sections whose name stands in more than one listed file (or twice
  // in one copy): upper-case name -> each place, in list and search order.
  // Copies of one file in several folders are the search order at work and
  // do not count.
  std::map<std::string, std::vector<HeaderPlace>> repeatedSections;

  int Failures() const;
  // Every finding: the panel's, then each cycle's, in the order of the cycles.
  std::vector<const Finding*> AllFindings() const;
  // The cycle whose lookup name is name (as the library extracts it), or null.
  const CycleModel* FindCycle(const std::string& name) const;
};

// Reads the panel from the current working folder: files, positions,
// masks and the findings that need no conversion.  It writes nothing.
PanelModel ReadPanelModel();

// ReadPanelModel for a command that needs one cycle at a time: each cycle's
// model is handed to visit and dropped, so that a description file of a
// million sections is read in the memory of one cycle model.  The model
// returned holds the configuration only (no cycles, no findings).
PanelModel ReadPanelModelEach(const std::function<void(const CycleModel&)>& visit);

// ReadPanelModel for a command about some cycles only: only the cycles
// whose lookup name (upper case) is among names are read into cycles (the
// findings are about those and the panel).  allNames, when given, gets the
// section name of every cycle, in order.
PanelModel ReadPanelModelOf(const std::set<std::string>& names,
                            std::vector<std::string>* allNames = nullptr);

// Told after each cycle is converted: how many are done, of how many.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

// Converts every cycle both ways through the library and sets its status,
// its fixes and, for a failure, the library's own trace lines about it and
// a finding at the place to fix.
void ConvertCycles(PanelModel* model, TraceSession& trace, const Progress& progress = nullptr);

// check's reading of the panel: ReadPanelModel and ConvertCycles, with each
// cycle read, converted and given its findings before the next one is read;
// then it keeps only what check's report shows of it (its name, section
// place, mask path and marker line, conversions without blocks, findings),
// so that check's memory grows with its findings, not with every cycle's
// keys and mask walk.  keepBlocks: each cycle keeps the block of NAME() too
// (for the comparison with a reference file).  A panel without a wizard.ini
// is read but not converted.
PanelModel CheckPanelModel(TraceSession& trace, const Progress& progress, bool keepBlocks);

// What the data root line says: the folder and the dh.ini line it comes
// from, or why there is none.
std::string DataRootText(const PanelConfig& config);

// Why no mask-definition file can be found when the data root folder the
// library uses does not exist (kovhome names a missing folder, or without
// dh.ini ..\dh is missing); "" when the folder exists.
std::string MissingDataRootText(const PanelConfig& config);

// The status's fix for the cycle: what to change so that the conversion
// (withValues: the call with values) succeeds.
Fix FixFor(const PanelModel& model, const CycleModel& cycle, StatusCode status, bool withValues,
           const std::vector<std::string>& diagnosis);

// The lines of the library's trace that explain a failure of line, found by
// converting it once more with the trace switched on (through trace when it
// is on, else through a short-lived session of its own).
std::vector<std::string> LibraryDiagnosis(const std::string& line, TraceSession& trace);

}  // namespace torvix::tool

#endif
