// The workbench page, built into the tool: its HTML, script and style
// sheet (tools/serve/page/), turned into byte arrays at build time by
// embed_page.cmake, so that the page needs no file and no network.
#ifndef TORVIX_TOOLS_SERVE_PAGE_ASSETS_H
#define TORVIX_TOOLS_SERVE_PAGE_ASSETS_H

#include <cstddef>

namespace torvix::tool {

struct PageAsset {
  const char* path;         // the request path, e.g. "/workbench.js"
  const char* contentType;  // e.g. "text/javascript; charset=utf-8"
  const unsigned char* data;
  std::size_t size;
};

extern const PageAsset kPageAssets[];
extern const std::size_t kPageAssetCount;

}  // namespace torvix::tool

#endif
