# The layouts' sources come from their list, src/savegame/layouts.def: each
# TALVIRON_LAYOUT(file, name) line names src/savegame/layout_<file>.cpp. A
# layout_*.cpp that no line names stops the configuration (it would be
# compiled and never asked), and so does a line naming no file. Included by
# CMakeLists.txt; `cmake -DSOURCE_DIR=<tree> -P` runs the same check alone.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

function(talviron_layout_sources source_dir out)
  set(list_file src/savegame/layouts.def)
  file(STRINGS ${source_dir}/${list_file} lines REGEX "^TALVIRON_LAYOUT\\(")
  set(sources "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^TALVIRON_LAYOUT\\(([a-z0-9_]+),.*" "src/savegame/layout_\\1.cpp" source
           "${line}")
    if(NOT EXISTS ${source_dir}/${source})
      message(FATAL_ERROR "${list_file}: \"${line}\" names ${source}, which does not exist")
    endif()
    list(APPEND sources ${source})
  endforeach()
  list(REMOVE_DUPLICATES sources)
  # In a build, a file added later makes the build configure again.
  set(again CONFIGURE_DEPENDS)
  if(CMAKE_SCRIPT_MODE_FILE)
    set(again "")
  endif()
  file(GLOB files ${again} RELATIVE ${source_dir} ${source_dir}/src/savegame/layout_*.cpp)
  foreach(file IN LISTS files)
    if(NOT file IN_LIST sources)
      message(FATAL_ERROR "${file} has no line in ${list_file}: each layout it defines needs "
                          "TALVIRON_LAYOUT(file, name) there, in detection's order")
    endif()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  talviron_layout_sources(${SOURCE_DIR} sources)
endif()
