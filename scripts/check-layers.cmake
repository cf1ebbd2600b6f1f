# cmake -DLAYERS="files;console;...;a,b;..." -DSCREEN_LAYERS="console;..."
#       -DLINKS_FILE=build/command_line_links.txt -DSOURCE_DIR=src -P check-layers.cmake
#
# Fails when a file under SOURCE_DIR/FOLDER includes "OTHER/..." where OTHER
# is a layer of the same rank (other than FOLDER itself) or above it in LAYERS;
# when a folder that is not in SCREEN_LAYERS includes a header of one that
# is; and when LINKS_FILE (the cw_ targets the command line links, directly
# or through others) names the target of a screen layer.
# Every folder of SOURCE_DIR must be a layer.
cmake_minimum_required(VERSION 3.25)

set(rank_number 0)
foreach(rank IN LISTS LAYERS)
  string(REPLACE "," ";" folders "${rank}")
  foreach(folder IN LISTS folders)
    set(rank_of_${folder} ${rank_number})
  endforeach()
  math(EXPR rank_number "${rank_number} + 1")
endforeach()

set(faults "")
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    continue()
  endif()
  if(NOT DEFINED rank_of_${folder})
    list(APPEND faults "src/${folder}/ is not in the layer list of src/CMakeLists.txt")
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      if(NOT line MATCHES "\"([^/\"]+)/")
        continue()
      endif()
      set(used ${CMAKE_MATCH_1})
      if(used STREQUAL folder)
        continue()
      endif()
      if(NOT DEFINED rank_of_${used} OR NOT rank_of_${used} LESS rank_of_${folder})
        list(APPEND faults "src/${source} includes a header of ${used}/, which is not below ${folder}/")
      elseif(used IN_LIST SCREEN_LAYERS AND NOT folder IN_LIST SCREEN_LAYERS)
        list(APPEND faults "src/${source} includes a header of ${used}/, a screen, into ${folder}/")
      endif()
    endforeach()
  endforeach()
endforeach()

if(DEFINED LINKS_FILE)
  file(READ ${LINKS_FILE} linked)
  foreach(target IN LISTS linked)
    string(REGEX REPLACE "^cw_" "" layer "${target}")
    if(layer STREQUAL "terminal")
      set(layer console)  # the terminal backend is part of console/
    endif()
    if(layer IN_LIST SCREEN_LAYERS)
      list(APPEND faults "the command line (cw_cli) links ${target}, a screen target")
    endif()
  endforeach()
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes and links that break the layers:\n  ${text}")
endif()
message(STATUS "Every include under src/ goes down the layers, and the command line links no screen.")
