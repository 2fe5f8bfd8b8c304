# Fails when a folder includes a header of a folder at its own layer or
# above. The layers, lowest first: platform/ uses nothing of ours; the
# subsystems use platform/ and the subsystems below them; app/ and tools/
# use everything; inside app/, the tool windows (app/windows/) sit below the
# main window (app/mainwindow/), which uses them, and the start-up files
# above both. A folder missing from the list fails too, so that a new
# folder is given its place. Ranks strictly below one another leave no room
# for an include cycle between folders.
set(layers
  platform=0
  colour=1
  diagram=2 files=2 print=2 compare=2
  exchange=3 spectra=3
  blend=4
  history=5
  app/windows=6
  app/mainwindow=7
  app=8
  tools=9)
foreach(entry IN LISTS layers)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 folder)
  list(GET pair 1 rank)
  set(rank_${folder} ${rank})
endforeach()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/*/*.h" "${SOURCE_DIR}/*/*.cpp")
set(offenders "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  if(source MATCHES "^app/(windows|mainwindow)/")
    set(folder "app/${CMAKE_MATCH_1}")
  endif()
  if(folder MATCHES "^(build.*|tests|bench|fuzz|packaging|resources|scripts|docs)$")
    continue()
  endif()
  if(NOT DEFINED rank_${folder})
    list(APPEND offenders "${source}: the folder ${folder}/ has no layer")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "\"([a-z]+)/" _ "${line}")
    set(target "${CMAKE_MATCH_1}")
    if(line MATCHES "\"app/(windows|mainwindow)/")
      set(target "app/${CMAKE_MATCH_1}")
    endif()
    if(target STREQUAL folder)
      continue()
    endif()
    if(NOT DEFINED rank_${target} OR NOT rank_${target} LESS rank_${folder})
      list(APPEND offenders "${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n" report)
  message(FATAL_ERROR "Includes against the layers:\n${report}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources, every include points to a lower layer")
