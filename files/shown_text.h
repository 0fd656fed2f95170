// Text from outside the program (file names, files that other programs
// wrote) as it may go to the screen: no byte of it can move the cursor,
// clear the screen or reprogram the terminal.
#ifndef GEARFRAY_FILES_SHOWN_TEXT_H
#define GEARFRAY_FILES_SHOWN_TEXT_H

#include <string>
#include <string_view>

namespace gearfray {

// What stands on the screen for a byte that cannot be shown as it is.
inline constexpr char kUnshownByte = '?';

// A name for a fixed-width column: printable ASCII (0x20 to 0x7E) stays,
// every other byte (control bytes, DEL, every byte from 0x80 up) becomes
// one '?', so the name takes one column per byte, as the layout counts it.
// Only the screen sees this form; command lines and files keep the name.
std::string shown_name(std::string_view name);

// Running text such as a compiler listing: line ends and tabs stay, a
// carriage return just before a line end is dropped, printable ASCII and
// well-formed UTF-8 characters stay (the C1 controls U+0080 to U+009F do
// not), and every other byte becomes one '?'.
std::string shown_text(std::string_view text);

// What leads a caret to a place in a line of running text: for every
// character of `text` as shown_text shows it, the columns it takes as
// blanks (none for a combining mark, two for a wide character), a tab as a
// tab, so that a caret written after it on the next line stands under the
// character that follows `text`.
std::string shown_blanks(std::string_view text);

// Outside text as text of a web page: the characters HTML gives a meaning
// escaped, and every byte that is not printable ASCII as `unprintable`.
std::string shown_html(std::string_view text, std::string_view unprintable);

}  // namespace gearfray

#endif
