// Columns of text aligned for terminal listings.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace mvn::mvnar {

class TextTable {
 public:
  explicit TextTable(std::vector<std::string> header) : rows_{std::move(header)} {}
  void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  // Every row on its own line after `indent`, columns padded to their widest cell and two blanks apart.
  void print(std::ostream& out, const std::string& indent) const;

 private:
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace mvn::mvnar
