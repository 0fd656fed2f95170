/*
 * Keeps an 80 by 25 grid of characters and a cursor counted from 1. write hands line ends and
 * deferred wraps to new_line, which scrolls at the bottom row, and the read methods copy rows out
 * as strings.
 */
#include "platform/virtual_screen.h"

#include <algorithm>

namespace gearfray {

void VirtualScreen::clear() {
  for (auto& cells : cells_) cells.fill(' ');
  column_ = 1;
  row_ = 1;
  wrap_pending_ = false;
}

void VirtualScreen::goto_xy(int column, int row) {
  column_ = std::clamp(column, 1, kScreenColumns);
  row_ = std::clamp(row, 1, kScreenRows);
  wrap_pending_ = false;
}

void VirtualScreen::new_line() {
  column_ = 1;
  wrap_pending_ = false;
  if (row_ < kScreenRows) {
    ++row_;
    return;
  }
  // At the bottom row every row moves up one, so the top row is lost and the freed last row is
  // blanked.
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(' ');
}

void VirtualScreen::write(std::string_view text) {
  for (char c : text) {
    if (c == '\n') {
      new_line();
      continue;
    }
    if (c == '\r') {
      column_ = 1;
      wrap_pending_ = false;
      continue;
    }
    // A character in column 80 only sets wrap_pending_, so the move to the next row happens here,
    // on the next printable character.
    if (wrap_pending_) new_line();
    cells_[row_ - 1][column_ - 1] = c;
    if (column_ == kScreenColumns) {
      wrap_pending_ = true;
    } else {
      ++column_;
    }
  }
}

std::string VirtualScreen::row_text(int row) const {
  // at() throws std::out_of_range for a row outside 1 to 25.
  const auto& cells = cells_.at(row - 1);
  return std::string(cells.begin(), cells.end());
}

std::string VirtualScreen::text_at(int column, int row, int length) const {
  return row_text(row).substr(column - 1, length);
}

std::string VirtualScreen::dump() const {
  std::string all;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string line = row_text(row);
    // For an all-blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the line is
    // emptied.
    line.erase(line.find_last_not_of(' ') + 1);
    all += line;
    all += '\n';
  }
  return all;
}

}  // namespace gearfray
