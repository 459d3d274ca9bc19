# Fails when a source file includes a header from a folder that its own folder may not use.
# Run as: cmake -DSOURCE_DIR=<source tree> -P check_layers.cmake
#
# A layer is a folder, or for map/ a folder of it (map/read ...), whose files may include headers
# of the layers its list names. Includes are named by their first folder, and within map/ by the
# first two ("map/read/report.h" is from map/read; "map/run.h" from map).
cmake_minimum_required(VERSION 3.25)
set(uses_platform platform)
set(uses_matrix platform matrix)
set(uses_report platform matrix report)
set(uses_app platform matrix report app)
set(uses_testing platform matrix report testing)
# pellando-map is the top layer beside app/: it reads reports by report/'s format. Inside it the
# folders follow its flow: read a report, order its files, draw or list them.
set(uses_map/read platform matrix report map/read)
set(uses_map/order platform matrix report map/read map/order)
set(uses_map/draw platform matrix report map/read map/order map/draw)
set(uses_map/list platform matrix report map/read map/order map/list)
set(uses_map platform matrix report map/read map/order map/draw map/list map)
set(layers platform matrix report app testing map/read map/order map/draw map/list map)

set(errors "")
# A folder of map/ that is no layer yet would go unchecked.
file(GLOB map_folders LIST_DIRECTORIES true ${SOURCE_DIR}/map/*)
foreach(folder IN LISTS map_folders)
  file(GLOB folder_sources ${folder}/*.h ${folder}/*.cpp)
  file(RELATIVE_PATH layer ${SOURCE_DIR} ${folder})
  if(IS_DIRECTORY ${folder} AND folder_sources AND NOT layer IN_LIST layers)
    string(APPEND errors "${layer}/ is not a layer: give it its place in check_layers.cmake\n")
  endif()
endforeach()
foreach(layer IN LISTS layers)
  file(GLOB sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(source IN LISTS sources)
    set(allowed ${uses_${layer}})
    # Tests of a layer may also use the test support.
    if(source MATCHES "_test\\.cpp$")
      list(APPEND allowed testing)
    endif()
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_0-9]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
      string(REGEX REPLACE "^([a-z_0-9]+)/.*$" "\\1" used "${header}")
      if(used STREQUAL "map" AND header MATCHES "^map/([a-z_0-9]+)/")
        set(used "map/${CMAKE_MATCH_1}")
      endif()
      if(NOT used IN_LIST allowed)
        file(RELATIVE_PATH path ${SOURCE_DIR} ${source})
        string(REPLACE ";" "/, " list "${allowed}")
        string(APPEND errors "${path} includes from ${used}/: ${layer}/ may use only ${list}/\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Includes against the layers (see ARCHITECTURE.md):\n${errors}")
endif()
