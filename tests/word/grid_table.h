// A table given as rows of cell texts, for formula tests without a document.
#pragma once

#include <string>
#include <vector>

#include "word/fields/field_code.h"

namespace wordtest {

// The field stands at (row, cell), both 1-based.
class GridTable : public word::fields::TableContext {
 public:
  GridTable(std::vector<std::vector<std::string>> rows, int row, int cell)
      : rows_(std::move(rows)), row_(row), cell_(cell) {}
  int rowCount() const override { return static_cast<int>(rows_.size()); }
  int cellCount(int row) const override { return static_cast<int>(rows_.at(static_cast<std::size_t>(row - 1)).size()); }
  std::string cellText(int row, int cell) const override {
    return rows_.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(cell - 1));
  }
  int currentRow() const override { return row_; }
  int currentCell() const override { return cell_; }

 private:
  std::vector<std::vector<std::string>> rows_;
  int row_, cell_;
};

}  // namespace wordtest
