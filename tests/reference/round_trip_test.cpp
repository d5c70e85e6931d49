// Round trip: the reference file generated for a panel, then every cycle of
// it converted from that file and from the configuration, with and without
// values.  Where the two conversions differ, the table names the rule that
// makes them differ; every other pair must agree byte for byte.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "blockgen/mask_cache.h"
#include "interface/convert_driver.h"
#include "reference/reference_generation.h"
#include "support/test_support.h"
#include "text/status_codes.h"
#include "trace/trace.h"

namespace torvix {
namespace {

using testing::Convert;
using testing::LibraryTest;
using testing::Outcome;
using testing::PanelFixture;

// The panel: cycles with string parameters (first and middle piece), a
// version, a version-0 block found under its alternative header, a fixed
// text line, Code_typ 0 and non-zero, a mask named in mixed case, and a
// cycle whose mask does not exist.
void WriteRoundTripPanel(PanelFixture& panel) {
  panel.Write("user/wizard.ini", "[KOV_CycleWizard]\nINI_1=mill.ini\nINI_2=turn.ini\n");
  panel.Write("user/mill.ini",
              "[DRILL]\nString=Bohren mit Text\nMname=MDRILL\nDir=cma\nDname=mill.com\n"
              "Output=ODRILL\nAnzp=3\nCode_typ=2\n"
              "[SLOT]\nMname=MSLOT\nDir=cma\nDname=mill.com\nOutput=OSLOT\nVersion=2\nAnzp=2\n"
              "[POCKET]\nString=Tasche\nMname=MPOCK\nDir=cma\nDname=mill.com\nOutput=OPOCK\n"
              "Anzp=2\nCode_typ=0\n");
  panel.Write("oem/turn.ini",
              "[TAP]\nMname=Tap1\nDir=cma\nDname=turn.com\nOutput=OTAP\nAnzp=1\n"
              "[BROKEN]\nMname=MNONE\nDir=cma\nDname=turn.com\nOutput=OB\nAnzp=1\n");
  panel.Write("dh/cma/mill.com",
              "//M(MDRILL/\"Bohren\"/)\nDEF P1, P2, P3\n//END\n"
              "OUTPUT(ODRILL)\n  DRILL(P1,\"\"<<P2<<\"\",P3)\nEND_OUTPUT\n"
              "//M(MSLOT)\nDEF S1\nDEF S2\n//END\n"
              "OUTPUT(OSLOT)\n  SLOT(WRONG)\nEND_OUTPUT\n"
              "OUTPUT(OSLOT,2)\n  SLOT(S1,S2)\nEND_OUTPUT\n"
              "//M(MPOCK)\nDEF N1, N2\n//END\n"
              "OUTPUT(OPOCK,0)\n  POCKET(\"\"<<N1<<\"\",N2) ; name first\nEND_OUTPUT\n");
  panel.Write("dh/cma/turn.com", "//M(Tap1)\nDEF T1\n//END\nOUTPUT(OTAP)\n  TAP(T1)\nEND_OUTPUT\n");
}

// Returns the cycle of every record of a reference file, in file order,
// with its entry value: the name of a failed record's only line, else the
// name of the call line (the line before the end line).
std::vector<std::pair<std::string, int>> RecordsOf(const std::string& file) {
  std::vector<std::pair<std::string, int>> records;
  std::istringstream in(file);
  std::string line;
  std::vector<std::string> record;
  while (std::getline(in, line)) {
    if (!line.empty()) {
      record.push_back(line);
      continue;
    }
    if (record.size() >= 2 && record[0].rfind("iEntry = ", 0) == 0) {
      int entry = std::stoi(record[0].substr(9));
      const std::string& call = entry == 0 ? record[1] : record[record.size() - 2];
      records.emplace_back(call.substr(0, call.find('(')), entry);
    }
    record.clear();
  }
  return records;
}

class RoundTripTest : public LibraryTest {
 protected:
  PanelFixture panel_;
};

TEST_F(RoundTripTest, EveryCycleAgreesWithTheFullConversion) {
  WriteRoundTripPanel(panel_);
  ASSERT_EQ(GenRefDatForWizard("ref.dat"), STATUS_OK);
  const std::string file = panel_.Read("run/ref.dat");

  // The file itself: one record per cycle, in the order of the list and
  // the sections, failed cycles with entry value 0; string pieces are
  // stored as empty string literals.
  const std::vector<std::pair<std::string, int>> expectedRecords = {
      {"DRILL", 5}, {"SLOT", 4}, {"POCKET", 4}, {"TAP", 4}, {"BROKEN", 0}};
  ASSERT_EQ(RecordsOf(file), expectedRecords) << file;
  EXPECT_NE(file.find("\nDRILL(,\"\",)\n"), std::string::npos);
  EXPECT_NE(file.find("\nPOCKET(\"\",)\n"), std::string::npos);
  EXPECT_NE(file.find("\nSLOT(,)\n"), std::string::npos);
  EXPECT_NE(file.find("\niEntry = 0\nBROKEN()\n\n"), std::string::npos);

  // Value patterns tried on every cycle; NAME stands for the cycle.
  const char* const patterns[] = {
      "NAME()",           // empty list: the stored block as it is
      "N10 NAME(1)",      // fewer fields than the mask
      "N10 NAME(1,)",     // empty last field
      "NAME(,2)",         // empty first field
      "NAME(1,,3)",       // empty field inside
      "NAME(1,2,3,4,5)",  // more fields than the mask
      "/N30 NAME(7)",     // skip level and block number kept
      "n40 name(8,9)",    // lower case input
  };
  // Pairs that differ by rule; all others agree.
  struct Difference {
    const char* cycle;
    bool withValuesOnly;  // the empty list agrees
    StatusCode fromReference;
    StatusCode full;
    const char* rule;
  };
  const Difference differences[] = {
      // The value conversion upper-cases the mask-file lines before it
      // looks for the mask, so a mask named in mixed case is not found;
      // the empty conversion, and so the stored block, finds it.
      {"TAP", true, STATUS_OK, STATUS_MASK_NOT_FOUND, "value call upper-cases the mask file"},
      // A cycle recorded with the entry value 0 gives 2002 from the file;
      // the full conversion reports why the cycle fails.
      {"BROKEN", false, STATUS_DESCRIPTION_FAULTY, STATUS_MASK_NOT_FOUND,
       "record with entry value 0"},
  };

  int agreeing = 0;
  for (const auto& record : expectedRecords) {
    const std::string& cycle = record.first;
    for (const char* pattern : patterns) {
      std::string line = pattern;
      std::string name = line.find("name") != std::string::npos ? "name" : "NAME";
      std::string spelled = cycle;
      if (name == "name")
        for (char& c : spelled) c = static_cast<char>(c - 'A' + 'a');
      line.replace(line.find(name), name.size(), spelled);
      SCOPED_TRACE(line);
      const bool withValues = line.find("()") == std::string::npos;

      Outcome fromReference = Convert("ref.dat", line, 0);
      Outcome full = Convert(nullptr, line, 0);

      const Difference* expected = nullptr;
      for (const Difference& d : differences)
        if (cycle == d.cycle && (withValues || !d.withValuesOnly)) expected = &d;
      if (expected != nullptr) {
        SCOPED_TRACE(expected->rule);
        EXPECT_EQ(fromReference.status, expected->fromReference);
        EXPECT_EQ(full.status, expected->full);
        if (fromReference.status != STATUS_OK) {
          EXPECT_EQ(fromReference.iEntry, 0);
        }
        continue;
      }
      ASSERT_EQ(full.status, STATUS_OK);
      EXPECT_EQ(fromReference.status, STATUS_OK);
      EXPECT_EQ(fromReference.text, full.text);
      EXPECT_EQ(fromReference.iEntry, full.iEntry);
      EXPECT_EQ(fromReference.lineCount, full.lineCount);
      ++agreeing;
    }
  }
  // Most pairs must be compared, not explained away.
  EXPECT_GE(agreeing, 4 * 8 - 7);
}

// The run converts with the mask-file cache on: called directly (without
// the export's closing clean-up) it leaves the last mask file cached, the
// flags back and the trace flag restored.
TEST_F(RoundTripTest, RunKeepsLastMaskFileAndRestoresFlags) {
  WriteRoundTripPanel(panel_);
  TraceEnabled = 1;  // no trace file: entries go nowhere
  ASSERT_EQ(GenerateReferenceFile("ref.dat", ConvertCycleLine), STATUS_OK);
  EXPECT_EQ(RefGenActive, 0);
  EXPECT_EQ(TraceEnabled, 1);
  ASSERT_EQ(MaskFileCache.count, 1);
  // BROKEN, the last cycle, reads turn.com.
  EXPECT_NE(std::string(MaskFileCache.entries[0].path).find("turn.com"), std::string::npos);

  // A run that ends before its conversions leaves the trace off.
  CleanupAllDllMemory();
  panel_.dir().Remove("user/wizard.ini");
  TraceEnabled = 1;
  EXPECT_EQ(GenerateReferenceFile("ref.dat", ConvertCycleLine), STATUS_NOT_FOUND);
  EXPECT_EQ(TraceEnabled, 0);
  EXPECT_EQ(RefGenActive, 0);
}

}  // namespace
}  // namespace torvix
