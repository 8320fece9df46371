# Installs the build into a fresh prefix and fails when an installed file holds the path of the
# build folder or of the source tree: an installed program finds its parts where it was installed.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
execute_process(COMMAND grep -rlF -e ${BUILD_DIR} -e ${SOURCE_DIR} ${PREFIX}
  RESULT_VARIABLE found OUTPUT_VARIABLE files)
file(REMOVE_RECURSE ${PREFIX})
if(found EQUAL 0)
  message(FATAL_ERROR "installed files naming the build or source folder:\n${files}")
elseif(NOT found EQUAL 1)
  message(FATAL_ERROR "grep failed")
endif()
