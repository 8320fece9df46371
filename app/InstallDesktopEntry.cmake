# Run by `cmake --install`: installs the desktop entry with the installed program's absolute path in
# its Exec line, so that links and the menu start Lumquist whether or not the install's bin folder
# is on PATH. Expects LUMQUIST_DESKTOP_ENTRY (the source entry), LUMQUIST_BINDIR and
# LUMQUIST_DATADIR (the install's folders) and LUMQUIST_ENTRY_BINARY_DIR (where the entry is
# written before it is installed).
if(IS_ABSOLUTE "${LUMQUIST_BINDIR}")
  set(program "${LUMQUIST_BINDIR}/lumquist")
else()
  get_filename_component(program "${CMAKE_INSTALL_PREFIX}/${LUMQUIST_BINDIR}/lumquist" ABSOLUTE)
endif()
# One quoted argument, as the desktop entry format reads it: within the quotes ", `, $ and \ are
# escaped, a literal % is doubled, and the value's own string escapes then double each backslash.
set(quoted "${program}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
file(READ "${LUMQUIST_DESKTOP_ENTRY}" entry)
string(REGEX REPLACE "\nExec=lumquist " "\nExec=\"${quoted}\" " installed "${entry}")
if(installed STREQUAL entry)
  message(FATAL_ERROR "${LUMQUIST_DESKTOP_ENTRY} has no Exec=lumquist line")
endif()
file(MAKE_DIRECTORY "${LUMQUIST_ENTRY_BINARY_DIR}/installed-entry")
file(WRITE "${LUMQUIST_ENTRY_BINARY_DIR}/installed-entry/lumquist.desktop" "${installed}")
if(IS_ABSOLUTE "${LUMQUIST_DATADIR}")
  set(applications "${LUMQUIST_DATADIR}/applications")
else()
  set(applications "${CMAKE_INSTALL_PREFIX}/${LUMQUIST_DATADIR}/applications")
endif()
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${LUMQUIST_ENTRY_BINARY_DIR}/installed-entry/lumquist.desktop")
