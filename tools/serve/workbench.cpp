// The workbench's routes.  Every failure is answered with a 4xx status and
// a JSON error naming what was wrong; no request names a path, and none
// writes a file.
#include "workbench.h"

#include <cstring>

#include "page_assets.h"
#include "support/tool_platform.h"
#include "torvix.h"
#include "web_text.h"

namespace torvix::tool {
namespace {

using nlohmann::json;

// Longest line the library takes (bytes, without the terminator).
constexpr std::size_t kLibraryLineLimit = 511;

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

// True when the content type is JSON (parameters such as a charset aside).
bool IsJsonType(const std::string& type) {
  const std::string bare = type.substr(0, type.find(';'));
  return bare == "application/json";
}

}  // namespace

Workbench::Workbench(const std::filesystem::path& panel)
    : panelShown_(AnsiPath(panel)),
      view_(std::make_unique<PanelView>()),
      watch_(panel, view_->DataFolders()) {
  watch_.Poll();
}

void Workbench::Refresh() {
  std::vector<FileChange> changes = watch_.Poll();
  if (changes.empty()) return;
  // Step: the library keeps what it read in its tables; they go first, so
  // that checking and converting read the files as they are now.
  view_.reset();
  CleanupAllDllMemory();
  view_ = std::make_unique<PanelView>();
  lastChanges_ = std::move(changes);
  ++generation_;
}

HttpResponse Workbench::Answer(json body) const {
  json changes = json::array();
  for (const FileChange& change : lastChanges_) {
    changes.push_back({{"file", LibraryTextToUtf8(change.file)}, {"change", change.change}});
  }
  body["schema"] = kApiSchema;
  body["generation"] = generation_;
  body["changes"] = changes;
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
  if (!get) return WrongMethod(request.method, "GET");
  if (path == "/api/panel") {
    Refresh();
    json body = view_->Summary();
    body["panel"] = JsonText(panelShown_);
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
