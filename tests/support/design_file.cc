#include "tests/support/design_file.h"

#include <gtest/gtest.h>

#include <fstream>

const std::vector<std::vector<std::string>>& DesignRows() {
  static const std::vector<std::vector<std::string>> rows = [] {
    std::vector<std::vector<std::string>> read;
    std::ifstream in(TARNWICK_EXPECTED_WINDOW, std::ios::binary);
    if (!in) ADD_FAILURE() << "cannot read " << TARNWICK_EXPECTED_WINDOW;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> fields;
      std::size_t start = 0;
      for (std::size_t bar; (bar = line.find(" | ", start)) != std::string::npos; start = bar + 3) {
        fields.push_back(line.substr(start, bar - start));
      }
      fields.push_back(line.substr(start));
      if (fields.size() != 10) {
        ADD_FAILURE() << "not ten fields: " << line;
        continue;
      }
      read.push_back(std::move(fields));
    }
    return read;
  }();
  return rows;
}
