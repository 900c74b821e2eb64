/*
 * Turns text tables with " | " between fields into rows of strings. Each table is read on the
 * first call of its accessor and kept in a function-local static, so the returned reference stays
 * valid and later calls do no reading. Bad input is recorded as a GoogleTest failure and reading
 * goes on.
 */
#include "tests/support/design_file.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

/// The rows of the table in `path`, each of `width` fields.
std::vector<std::vector<std::string>> ReadRows(const char* path, std::size_t width) {
  std::vector<std::vector<std::string>> read;
  std::ifstream in(path, std::ios::binary);
  if (!in) ADD_FAILURE() << "cannot read " << path;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode leaves the CR of a CR LF line in place; dropping it gives equal fields for
    // either line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    // "a | b | c" yields "a" and "b" here, stepping over the three separator characters; "c" is
    // added after the loop.
    for (std::size_t bar; (bar = line.find(" | ", start)) != std::string::npos; start = bar + 3) {
      fields.push_back(line.substr(start, bar - start));
    }
    fields.push_back(line.substr(start));
    if (fields.size() != width) {
      ADD_FAILURE() << "not " << width << " fields: " << line;
      continue;
    }
    read.push_back(std::move(fields));
  }
  return read;
}

}  // namespace

const std::vector<std::vector<std::string>>& DesignRows() {
  static const std::vector<std::vector<std::string>> rows = ReadRows(TARNWICK_EXPECTED_WINDOW, 10);
  return rows;
}

const std::vector<std::vector<std::string>>& AccessibleNameRows() {
  static const std::vector<std::vector<std::string>> rows = ReadRows(TARNWICK_ACCESSIBLE_NAMES, 3);
  return rows;
}
