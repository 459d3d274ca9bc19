# Makes the C++ source of the page's text: page.html with page.css and page.js put in where it
# names them, split where the data goes into kPageHead and kPageTail (see map/draw/page_assets.h).
# Run as: cmake -DPAGE_DIR=<map/draw/page> -DOUTPUT=<file.cpp> -P embed.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${PAGE_DIR}/page.html" html)
file(READ "${PAGE_DIR}/page.css" css)
file(READ "${PAGE_DIR}/page.js" js)

# A script or style that held its own end tag would end early in the page.
string(TOLOWER "${js}" js_lower)
string(TOLOWER "${css}" css_lower)
string(FIND "${js_lower}" "</script" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "page.js holds \"</script\", which would end the page's script")
endif()
string(FIND "${css_lower}" "</style" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "page.css holds \"</style\", which would end the page's style")
endif()

foreach(marker "/* page.css */" "/* page.js */" "<!-- data -->")
  string(FIND "${html}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "page.html lacks the marker ${marker}")
  endif()
endforeach()
string(REPLACE "/* page.css */" "${css}" html "${html}")
string(REPLACE "/* page.js */" "${js}" html "${html}")
string(FIND "${html}" "<!-- data -->" at)
string(SUBSTRING "${html}" 0 ${at} head)
math(EXPR tail_start "${at} + 13")
string(SUBSTRING "${html}" ${tail_start} -1 tail)

set(delimiter "pellando_page")
string(FIND "${html}" ")${delimiter}\"" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the page's text holds the raw string's end )${delimiter}\"")
endif()
file(WRITE "${OUTPUT}"
  "// Made by map/draw/page/embed.cmake from map/draw/page/page.html, page.css and page.js.\n"
  "#include \"map/draw/page_assets.h\"\n\n"
  "const std::string_view kPageHead = R\"${delimiter}(${head})${delimiter}\";\n\n"
  "const std::string_view kPageTail = R\"${delimiter}(${tail})${delimiter}\";\n")
