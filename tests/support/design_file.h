// The window's design, tests/window/expected_window.txt: one row per control,
// written down apart from the window's own table.
#pragma once

#include <string>
#include <vector>

/// The fields of each row, in the file's order: name, kind, container,
/// caption, tooltip, enabled, start, list, rectangle and keyboard order, as
/// written (texts still in their double quotes). Comments and empty lines
/// are left out; a row without ten fields fails the test that reads it.
const std::vector<std::vector<std::string>>& DesignRows();

/// The rows of tests/window/accessible_names.txt beside it: name, accessible
/// name and keyboard shortcut, as written; a row without three fields fails.
const std::vector<std::vector<std::string>>& AccessibleNameRows();
