# Writes the launcher entry: the template QUIB_LAUNCHER_TEMPLATE to
# QUIB_LAUNCHER_OUTPUT, its Exec the program at QUIB_LAUNCHER_PROGRAM by its
# full path, so that it starts wherever the session's PATH leads, its Comment
# QUIB_LAUNCHER_COMMENT and its Icon QUIB_LAUNCHER_ICON. Run as a
# script (cmake -P) for the build tree, and included at install time with the
# prefix the install is given.

# The Exec key's rules: a path with a reserved character is quoted, and
# inside the quotes '"', '`', '$' and '\' are escaped; '%' is doubled; then
# the key file escapes every '\' once more.
set(QUIB_LAUNCHER_EXEC "${QUIB_LAUNCHER_PROGRAM}")
if(QUIB_LAUNCHER_EXEC MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" QUIB_LAUNCHER_EXEC "${QUIB_LAUNCHER_EXEC}")
  string(REPLACE "\"" "\\\"" QUIB_LAUNCHER_EXEC "${QUIB_LAUNCHER_EXEC}")
  string(REPLACE "`" "\\`" QUIB_LAUNCHER_EXEC "${QUIB_LAUNCHER_EXEC}")
  string(REPLACE "$" "\\$" QUIB_LAUNCHER_EXEC "${QUIB_LAUNCHER_EXEC}")
  set(QUIB_LAUNCHER_EXEC "\"${QUIB_LAUNCHER_EXEC}\"")
endif()
string(REPLACE "%" "%%" QUIB_LAUNCHER_EXEC "${QUIB_LAUNCHER_EXEC}")
string(REPLACE "\\" "\\\\" QUIB_LAUNCHER_EXEC "${QUIB_LAUNCHER_EXEC}")
configure_file("${QUIB_LAUNCHER_TEMPLATE}" "${QUIB_LAUNCHER_OUTPUT}" @ONLY)
