# Installs the build into a fresh prefix and fails when an installed file holds the path of the
# build folder or of the source tree: an installed program finds its parts where it was installed.
# The desktop entry must start the installed program by its absolute path, so that links and the
# menu work without the install's bin folder on PATH.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DBINDIR=... -DDATADIR=... -P install_check.cmake
# The prefix is a new temporary folder, outside the build and source folders, as a user's would be.
execute_process(COMMAND mktemp -d -t lumquist-install-check.XXXXXX
  RESULT_VARIABLE made OUTPUT_VARIABLE PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "cannot make a temporary folder")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  file(REMOVE_RECURSE ${PREFIX})
  message(FATAL_ERROR "cmake --install failed")
endif()
execute_process(COMMAND grep -rlF -e ${BUILD_DIR} -e ${SOURCE_DIR} ${PREFIX}
  RESULT_VARIABLE found OUTPUT_VARIABLE files)

set(entry_problem "")
set(entry_file "${PREFIX}/${DATADIR}/applications/lumquist.desktop")
if(NOT EXISTS "${entry_file}")
  set(entry_problem "no desktop entry at ${entry_file}")
else()
  file(STRINGS "${entry_file}" exec_lines REGEX "^Exec=")
  set(program "${PREFIX}/${BINDIR}/lumquist")
  if(NOT exec_lines STREQUAL "Exec=\"${program}\" %u")
    set(entry_problem "the desktop entry's ${exec_lines} does not name ${program}")
  elseif(NOT EXISTS "${program}" OR IS_DIRECTORY "${program}")
    set(entry_problem "the desktop entry names ${program}, which was not installed")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})

if(found EQUAL 0)
  message(FATAL_ERROR "installed files naming the build or source folder:\n${files}")
elseif(NOT found EQUAL 1)
  message(FATAL_ERROR "grep failed")
endif()
if(entry_problem)
  message(FATAL_ERROR "${entry_problem}")
endif()
