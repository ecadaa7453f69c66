# Installs a build into a fresh prefix, as a package is made, and checks that every file the
# package needs is there, that the desktop entry starts an installed program, and that a run of
# the installed editor writes nothing under the prefix.
#   cmake -DBUILD_DIR=DIR -DPREFIX=DIR -DEXPECTED="bin/pasparse;..." [-DDESKTOP_ENTRY=share/...]
#         -DBINDIR=bin -P CheckInstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(missing)
foreach(file IN LISTS EXPECTED)
  if(NOT EXISTS "${PREFIX}/${file}")
    list(APPEND missing "${file}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed under ${PREFIX}: ${missing}")
endif()

if(DESKTOP_ENTRY)
  file(STRINGS "${PREFIX}/${DESKTOP_ENTRY}" exec REGEX "^Exec=")
  if(NOT exec MATCHES "^Exec=([^ ]+)")
    message(FATAL_ERROR "${DESKTOP_ENTRY} has no Exec line")
  endif()
  if(NOT EXISTS "${PREFIX}/${BINDIR}/${CMAKE_MATCH_1}")
    message(FATAL_ERROR "${DESKTOP_ENTRY} starts ${CMAKE_MATCH_1}, which is not installed in ${BINDIR}")
  endif()
endif()
# The installed editor keeps its unit cache in the user's cache folder: a run that opens a
# Pascal unit leaves nothing new under the prefix, where a normal user could not write.
if(DESKTOP_ENTRY)
  set(home "${PREFIX}-home")
  file(REMOVE_RECURSE "${home}")
  file(WRITE "${home}/Probe.pas" "unit Probe;\ninterface\nimplementation\nend.\n")
  file(GLOB_RECURSE before LIST_DIRECTORIES true "${PREFIX}/*")
  execute_process(COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/RunInstalledEditor.sh" "${PREFIX}/${BINDIR}/quillborn" "${home}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(GLOB_RECURSE after LIST_DIRECTORIES true "${PREFIX}/*")
  file(REMOVE_RECURSE "${home}")
  if(before)
    list(REMOVE_ITEM after ${before})
  endif()
  if(after)
    message(FATAL_ERROR "the installed editor wrote under its prefix: ${after}")
  endif()
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed editor did not run as expected:\n${output}")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
