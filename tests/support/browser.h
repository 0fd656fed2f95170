// A web page opened in a real browser without a screen: Debian's chromium,
// run headless on a file, gives the page's document as its scripts left it
// and every message the page wrote to its console (an uncaught error among
// them). The tests of the pages that the game writes read both.
#ifndef GEARFRAY_TESTS_SUPPORT_BROWSER_H
#define GEARFRAY_TESTS_SUPPORT_BROWSER_H

#include <optional>
#include <string>
#include <vector>

namespace gearfray::testing_support {

// The browser's program, found on PATH; nullopt when it is not installed.
std::optional<std::string> browser_program();

struct OpenedPage {
  bool ran = false;      // the browser started and ended by itself
  std::string document;  // the document after its scripts ran (--dump-dom)
  std::vector<std::string> console;  // what the page wrote to its console
};

// Opens file `path` (absolute) with `fragment` ("#check", or empty) and
// waits up to `seconds` for the browser to end.
OpenedPage open_page(const std::string& browser, const std::string& path, const std::string& fragment,
                     int seconds = 120);

// The text of the element with that id in `document`, its entities
// (&amp; &lt; &gt; &quot; &#39;) undone; nullopt when it is not there.
std::optional<std::string> element_text(const std::string& document, const std::string& id);

}  // namespace gearfray::testing_support

#endif
