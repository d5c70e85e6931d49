// The workbench's routes.  Every failure is answered with a 4xx status and
// a JSON error naming what was wrong; no request names a path, and none
// writes a file.
#include "workbench.h"

#include <chrono>
#include <cstring>
#include <map>

#include "page_assets.h"
#include "platform/platform.h"
#include "support/tool_platform.h"
#include "torvix.h"
#include "web_text.h"

namespace torvix::tool {
namespace {

using nlohmann::json;

constexpr const char* kCyclesPath = "/api/cycles";

// The path of target without its query.
std::string TargetPath(const std::string& target) { return target.substr(0, target.find('?')); }

// The value of a hexadecimal digit, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// text with its %XX escapes decoded; false for a broken escape.
bool DecodePercent(const std::string& text, std::string* decoded) {
  decoded->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded->push_back(text[i]);
      continue;
    }
    const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
    if (low < 0) return false;
    decoded->push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return true;
}

// A 405 that names the method the path takes.
HttpResponse WrongMethod(const std::string& method, const char* allowed) {
  HttpResponse response =
      ErrorResponse(405, method + " is not allowed here; use " + std::string(allowed));
  response.headers.emplace_back("Allow", allowed);
  return response;
}

// True when the content type is JSON: parameters such as a charset aside,
// blanks around it and the letters' case do not matter (media types are
// compared without case).
bool IsJsonType(const std::string& type) {
  std::string bare;
  for (char c : type.substr(0, type.find(';'))) {
    if (c == ' ' || c == '\t') continue;
    bare.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return bare == "application/json";
}

// An id for this run of the server: 16 hexadecimal digits from the
// system's random source (from the clock when that cannot be had), so
// that a page that outlives a restart sees a new one.
std::string InstanceId() {
  unsigned char bytes[8] = {};
  if (!platform::RandomBytes(bytes, sizeof bytes)) {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
      bytes[i] = static_cast<unsigned char>(static_cast<unsigned long long>(now) >> (8 * i));
    }
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string id;
  for (unsigned char byte : bytes) {
    id.push_back(kDigits[byte >> 4]);
    id.push_back(kDigits[byte & 15]);
  }
  return id;
}

// A cycle's state in an answer: its status and its block (null when it
// fails).
json StateView(const PanelView::CycleState& state) {
  return {{"status", state.status},
          {"block", state.block.empty() ? json(nullptr) : JsonText(state.block)}};
}

// The cycles whose status or block differ between two views, in the new
// view's order, then those removed.
std::vector<CycleChange> CompareCycles(const PanelView& before, const PanelView& after) {
  std::map<std::string, PanelView::CycleState> old;
  for (auto& [name, state] : before.CycleStates()) old.emplace(name, state);
  std::vector<CycleChange> changes;
  // Each change is filled field by field: gcc 12 takes the empty state of a
  // braced temporary for uninitialised at -O2 (a false -Wmaybe-uninitialized).
  const auto add = [&changes](const std::string& name, const char* change,
                              const PanelView::CycleState* was, const PanelView::CycleState* is) {
    CycleChange entry;
    entry.cycle = name;
    entry.change = change;
    if (was != nullptr) entry.before = *was;
    if (is != nullptr) entry.after = *is;
    changes.push_back(std::move(entry));
  };
  for (auto& [name, state] : after.CycleStates()) {
    const auto found = old.find(name);
    if (found == old.end()) {
      add(name, "added", nullptr, &state);
      continue;
    }
    if (found->second.status != state.status || found->second.block != state.block) {
      add(name, "changed", &found->second, &state);
    }
    old.erase(found);
  }
  for (auto& [name, state] : before.CycleStates()) {
    if (old.count(name) != 0) add(name, "removed", &state, nullptr);
  }
  return changes;
}

}  // namespace

Workbench::Workbench(const std::filesystem::path& panel)
    : panelShown_(AnsiPath(panel)), instance_(InstanceId()), watch_(panel) {
  // Step: the panel's files are looked at once it is read; one written
  // while it was read shows as changed on the first request.
  const auto readStart = std::filesystem::file_time_type::clock::now();
  view_ = std::make_unique<PanelView>();
  watch_.Watch(view_->WatchedFiles(), readStart);
}

void Workbench::Refresh() {
  std::vector<FileChange> changes = watch_.Poll();
  if (changes.empty()) return;
  // Step 1: the library keeps what it read in its tables; they go first, so
  // that checking and converting read the files as they are now.
  std::unique_ptr<PanelView> before = std::move(view_);
  CleanupAllDllMemory();
  const auto readStart = std::filesystem::file_time_type::clock::now();
  view_ = std::make_unique<PanelView>(before.get());
  // Step 2: the new state may use other files (a mask named anew).
  watch_.Watch(view_->WatchedFiles(), readStart);
  cycleChanges_ = CompareCycles(*before, *view_);
  lastChanges_ = std::move(changes);
  ++generation_;
}

HttpResponse Workbench::Answer(json body) const {
  json changes = json::array();
  for (const FileChange& change : lastChanges_) {
    changes.push_back({{"file", LibraryTextToUtf8(change.file)}, {"change", change.change}});
  }
  json cycles = json::array();
  for (const CycleChange& change : cycleChanges_) {
    cycles.push_back(
        {{"cycle", JsonText(change.cycle)},
         {"change", change.change},
         {"before", change.change == "added" ? json(nullptr) : StateView(change.before)},
         {"after", change.change == "removed" ? json(nullptr) : StateView(change.after)}});
  }
  body["schema"] = kApiSchema;
  body["instance"] = instance_;
  body["generation"] = generation_;
  body["changes"] = changes;
  body["cycle_changes"] = cycles;
  HttpResponse response;
  response.body = body.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  return response;
}

HttpResponse Workbench::Page(const std::string& path) const {
  for (std::size_t i = 0; i < kPageAssetCount; ++i) {
    const PageAsset& asset = kPageAssets[i];
    if (path != asset.path) continue;
    HttpResponse response;
    response.contentType = asset.contentType;
    response.body.assign(reinterpret_cast<const char*>(asset.data), asset.size);
    // The page loads nothing from elsewhere, and no other site may frame it.
    response.headers.emplace_back("Content-Security-Policy",
                                  "default-src 'self'; frame-ancestors 'none'");
    return response;
  }
  return ErrorResponse(404, "no page " + path);
}

HttpResponse Workbench::Line(const HttpRequest& request, bool explain) {
  // Step 1: a JSON object with one member "line", a string.
  if (!IsJsonType(request.contentType)) {
    return ErrorResponse(415, "send the line as JSON (Content-Type: application/json)");
  }
  const json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded()) return ErrorResponse(400, "the body is no JSON");
  if (!body.is_object() || !body.contains("line") || !body["line"].is_string()) {
    return ErrorResponse(400, "the body must be an object {\"line\": \"N10 NAME(...)\"}");
  }
  // Step 2: one line the library can take, in its code page.
  const std::string& utf8 = body["line"].get_ref<const std::string&>();
  std::string line;
  if (utf8.find_first_of("\r\n") != std::string::npos) {
    return ErrorResponse(400, "the line holds a line end; send one line");
  }
  if (!Utf8ToLibraryText(utf8, &line)) {
    return ErrorResponse(400, "the line holds a character that the library's code page lacks");
  }
  if (line.size() > kLibraryLineLimit) {
    return ErrorResponse(400, "the line has " + std::to_string(line.size()) +
                                  " bytes; the library takes at most " +
                                  std::to_string(kLibraryLineLimit));
  }
  Refresh();
  return Answer(explain ? view_->Explain(line) : view_->Convert(line));
}

HttpResponse Workbench::Call(const HttpRequest& request) {
  // Step 1: {"cycle": NAME, "values": [TEXT, ...]}.
  if (!IsJsonType(request.contentType)) {
    return ErrorResponse(415, "send the values as JSON (Content-Type: application/json)");
  }
  const json body = json::parse(request.body, nullptr, false);
  const char* shape = "the body must be an object {\"cycle\": \"NAME\", \"values\": [\"...\"]}";
  if (body.is_discarded()) return ErrorResponse(400, "the body is no JSON");
  if (!body.is_object() || !body.contains("cycle") || !body["cycle"].is_string() ||
      !body.contains("values") || !body["values"].is_array()) {
    return ErrorResponse(400, shape);
  }
  // Step 2: the name and every value in the library's code page.
  std::string cycle;
  if (!Utf8ToLibraryText(body["cycle"].get<std::string>(), &cycle) || cycle.empty() ||
      cycle.find_first_of("(\r\n") != std::string::npos) {
    return ErrorResponse(400, "name a cycle of the panel");
  }
  std::vector<std::string> values;
  for (const json& value : body["values"]) {
    std::string text;
    if (!value.is_string()) return ErrorResponse(400, shape);
    if (!Utf8ToLibraryText(value.get<std::string>(), &text)) {
      return ErrorResponse(400, "a value holds a character that the library's code page lacks");
    }
    values.push_back(text);
  }
  Refresh();
  return Answer(view_->Call(cycle, values));
}

HttpResponse Workbench::File(const std::string& id) {
  // Step: an id the panel view gave (digits only); never a path.
  if (id.empty() || id.size() > 6 || id.find_first_not_of("0123456789") != std::string::npos) {
    return ErrorResponse(400, "name a file by its id: /api/files/ID");
  }
  Refresh();
  json file = view_->Source(std::stoi(id));
  if (file.is_null()) return ErrorResponse(404, "the panel has no file " + id);
  return Answer({{"file", file}});
}

HttpResponse Workbench::Handle(const HttpRequest& request) {
  const std::string path = TargetPath(request.target);
  const bool get = request.method == "GET";
  if (path.rfind("/api/", 0) != 0) {
    if (!get) return WrongMethod(request.method, "GET");
    return Page(path);
  }
  if (path == "/api/convert" || path == "/api/explain") {
    if (request.method != "POST") return WrongMethod(request.method, "POST");
    return Line(request, path == "/api/explain");
  }
  if (path == "/api/call") {
    if (request.method != "POST") return WrongMethod(request.method, "POST");
    return Call(request);
  }
  if (!get) return WrongMethod(request.method, "GET");
  if (path == "/api/panel") {
    Refresh();
    json body = view_->Summary();
    body["panel"] = JsonText(panelShown_);
    body["files"] = view_->Files();
    return Answer(body);
  }
  if (path == kCyclesPath) {
    Refresh();
    return Answer({{"cycles", view_->Cycles()}});
  }
  if (path == "/api/findings") {
    Refresh();
    return Answer({{"findings", view_->Findings()}});
  }
  const std::string filePrefix = "/api/files/";
  if (path.rfind(filePrefix, 0) == 0) return File(path.substr(filePrefix.size()));
  const std::string prefix = std::string(kCyclesPath) + "/";
  if (path.rfind(prefix, 0) == 0) {
    std::string utf8;
    std::string name;
    if (!DecodePercent(path.substr(prefix.size()), &utf8) || !Utf8ToLibraryText(utf8, &name) ||
        name.empty()) {
      return ErrorResponse(400, "name a cycle: /api/cycles/NAME");
    }
    Refresh();
    json cycle = view_->Cycle(name);
    if (cycle.is_null()) return ErrorResponse(404, "the panel describes no cycle " + utf8);
    return Answer({{"cycle", cycle}});
  }
  return ErrorResponse(404, "no API " + path);
}

}  // namespace torvix::tool
