# torvix serve, part of the torvix tool (included by tools/CMakeLists.txt
# after torvix_tool is declared).  Boost's header-only Beast and Asio serve
# HTTP and nlohmann-json writes the JSON, for the Linux tool and the mingw
# Windows tool alike; their headers are reached through the folder of links
# that tools/CMakeLists.txt makes (TORVIX_SERVE_HEADERS).
set(TORVIX_SERVE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/serve)

# The page's files, built into the tool.
set(TORVIX_PAGE_FILES ${TORVIX_SERVE_DIR}/page/index.html ${TORVIX_SERVE_DIR}/page/workbench.js
    ${TORVIX_SERVE_DIR}/page/workbench.css)
set(TORVIX_PAGE_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/page_assets.cpp)
add_custom_command(OUTPUT ${TORVIX_PAGE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${TORVIX_PAGE_SOURCE} -DPAGE=${TORVIX_SERVE_DIR}/page
          -P ${TORVIX_SERVE_DIR}/embed_page.cmake
  DEPENDS ${TORVIX_PAGE_FILES} ${TORVIX_SERVE_DIR}/embed_page.cmake
  COMMENT "Building the workbench page into the tool"
  VERBATIM)

target_sources(torvix_tool PRIVATE
  serve/http_server.cpp
  serve/panel_view.cpp
  serve/panel_watch.cpp
  serve/serve_command.cpp
  serve/workbench.cpp
  ${TORVIX_PAGE_SOURCE})
target_include_directories(torvix_tool PRIVATE ${TORVIX_SERVE_DIR})
target_include_directories(torvix_tool SYSTEM PRIVATE ${TORVIX_SERVE_HEADERS})
# Asio: only the parts that need no compiled Boost library; on Windows
# Winsock 2 (Windows 7 and later) and the shell for --open.
target_compile_definitions(torvix_tool PRIVATE BOOST_ASIO_NO_DEPRECATED
                           BOOST_BEAST_USE_STD_STRING_VIEW)
if(WIN32)
  target_compile_definitions(torvix_tool PRIVATE _WIN32_WINNT=0x0601)
  target_link_libraries(torvix_tool PRIVATE ws2_32 mswsock shell32)
endif()
