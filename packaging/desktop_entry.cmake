# Writes the desktop entry at install time, when the prefix is known for
# certain (`cmake --install --prefix` may change it), naming the program by
# its full path: the program folder is not on the PATH. The entry's Exec
# passes a file (%f), the earlier macro to start from.
# In: TEMPLATE, OUTPUT, PROGRAM (the installed program's full path), ICON
# (the installed icon's).

# The desktop entry's own quoting: the path in double quotes, with '"', '`',
# '$' and '\' escaped by a backslash, then each backslash of that doubled as
# in any string value, and '%' written twice.
set(quoted "${PROGRAM}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(TARNWICK_EXEC "\"${quoted}\"")

# TryExec and Icon are plain string values: only their backslashes are escaped.
string(REPLACE "\\" "\\\\" TARNWICK_TRY_EXEC "${PROGRAM}")
string(REPLACE "\\" "\\\\" TARNWICK_ICON "${ICON}")

configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
