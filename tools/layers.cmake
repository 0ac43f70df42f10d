# The layers of the source tree and which way their #includes may point:
#
#   platform  <  kit  <  data  <  present  <  coach  <  the programs' folders
#
# A folder includes from its own layer and those below it, never from above or
# from beside it: a program's folder never includes another program's. Tests
# and fuzz targets (*_test.cpp, *_fuzz.cpp and their test_*.h / *_fixture.h
# headers) drive the whole system from outside and are not held to it, nor are
# tools/, e2e/, bench/ and testing/ (what tests share). Outside platform/ no file includes curses, the
# terminal's description or the waits on file descriptors: the terminal, the
# keyboard and the clock are the platform's.
#
#   cmake -DSOURCE_DIR=<tree> -P layers.cmake
#
# Prints every include that breaks the rule and fails when there is one; a
# folder of sources with no row here fails too, so that a new folder gets one.

cmake_minimum_required(VERSION 3.16)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layers.cmake: SOURCE_DIR is not set")
endif()

set(LAYERS_BELOW_PROGRAMS platform kit data present coach)
set(allowed_platform platform)
set(allowed_kit platform kit)
set(allowed_data platform kit data)
set(allowed_present platform kit data present)
set(allowed_coach platform kit data present coach)
set(PROGRAM_FOLDERS menus testmode explain tutor skill score name)
foreach(folder ${PROGRAM_FOLDERS})
  set(allowed_${folder} ${LAYERS_BELOW_PROGRAMS} ${folder})
endforeach()
set(UNCHECKED_FOLDERS tools e2e bench testing content doc scripts)
set(PLATFORM_ONLY_HEADERS curses.h ncurses.h ncursesw/curses.h ncursesw/ncurses.h term.h poll.h sys/poll.h
                          sys/select.h sys/epoll.h)

set(faults 0)
file(GLOB entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(folder ${entries})
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder} OR folder MATCHES "^(\\.|build)" OR folder IN_LIST UNCHECKED_FOLDERS)
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  if(NOT sources)
    continue()
  endif()
  if(NOT DEFINED allowed_${folder})
    message("${folder}/: a folder of sources with no row in the layer table")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  foreach(source ${sources})
    get_filename_component(name ${source} NAME)
    if(name MATCHES "(_test|_fuzz)\\.cpp$" OR name MATCHES "^test_.*\\.h$" OR name MATCHES "_fixture\\.h$")
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
      if(line MATCHES "<")
        if(NOT folder STREQUAL "platform" AND header IN_LIST PLATFORM_ONLY_HEADERS)
          message("${source}: includes <${header}>, which only platform/ may")
          math(EXPR faults "${faults} + 1")
        endif()
      elseif(header MATCHES "/")
        string(REGEX REPLACE "/.*$" "" target "${header}")
        if(NOT target IN_LIST allowed_${folder})
          string(REPLACE ";" "/, " may "${allowed_${folder}}/")
          message("${source}: includes \"${header}\": ${folder}/ may include from ${may} only")
          math(EXPR faults "${faults} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers")
endif()
message("the includes of every folder keep to the layers")
