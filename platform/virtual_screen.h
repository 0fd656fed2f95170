// An 80 by 25 text screen that applies clear, cursor placement and text the
// way a VT100-style terminal does: "\n" goes to the start of the next row,
// writing past the last row scrolls, and a character in the last column
// wraps only when the next one is written.
#ifndef GEARFRAY_PLATFORM_VIRTUAL_SCREEN_H
#define GEARFRAY_PLATFORM_VIRTUAL_SCREEN_H

#include <array>
#include <string>
#include <string_view>

namespace gearfray {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

class VirtualScreen {
 public:
  VirtualScreen() { clear(); }

  void clear();
  void goto_xy(int column, int row);
  void write(std::string_view text);

  int column() const { return column_; }
  int row() const { return row_; }

  // Row `row` (from 1), all 80 columns.
  std::string row_text(int row) const;
  // `length` characters from column `column` of row `row`.
  std::string text_at(int column, int row, int length) const;
  // The whole screen, one line per row with trailing blanks dropped.
  std::string dump() const;

 private:
  void new_line();

  std::array<std::array<char, kScreenColumns>, kScreenRows> cells_{};
  int column_ = 1;
  int row_ = 1;
  bool wrap_pending_ = false;
};

}  // namespace gearfray

#endif
