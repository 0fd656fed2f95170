/*
 * Finds a browser program on PATH, runs it headless on a local file through the shell, and pulls
 * one element's text out of the document it dumps. open_page first makes a private temporary
 * folder. It then builds a single shell command whose quoted arguments send the dumped document
 * and the error stream into files in that folder. It reads both files back, keeps only the console
 * lines, and removes the folder. element_text searches that dumped text as plain strings; it does
 * not parse it.
 */
#include "tests/support/browser.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gearfray::testing_support {

namespace fs = std::filesystem;

std::optional<std::string> browser_program() {
  const char* path = std::getenv("PATH");
  // When PATH is unset, the search falls back to /usr/bin and /bin.
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty PATH entry means the current directory, as the shell treats it; for example
    // "/a::/b" searches "/a", "." and "/b".
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / "chromium";
    // Only an executable named chromium counts, and the first one in PATH order wins.
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

namespace {

std::string read_all(const fs::path& file) {
  // A file that cannot be opened gives an empty string.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string quoted(const std::string& word) {
  // Wraps the word in single quotes for the shell. Each single quote inside becomes '\'' (close
  // the quote, an escaped quote, reopen), so it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

OpenedPage open_page(const std::string& browser, const std::string& path, const std::string& fragment,
                     int seconds) {
  OpenedPage page;
  char folder_template[] = "/tmp/gearfray-browser-XXXXXX";
  // mkdtemp fills in the XXXXXX in place and creates the folder for its owner only. If it fails, a
  // default page comes back: ran is false and the document and console are empty.
  const char* made = mkdtemp(folder_template);
  if (made == nullptr) return page;
  const fs::path folder(made);
  // A profile of its own, so that browsers of tests that run at once do
  // not share one; no sandbox, which a browser run as root refuses
  // otherwise; console messages on standard error.
  const std::string command =
      "HOME=" + quoted(folder.string()) + " timeout " + std::to_string(seconds) + " " + quoted(browser) +
      " --headless --no-sandbox --disable-gpu --no-first-run --disable-extensions --disable-background-networking"
      " --user-data-dir=" + quoted((folder / "profile").string()) +
      " --enable-logging=stderr --v=0 --virtual-time-budget=10000 --dump-dom " +
      quoted("file://" + path + fragment) + " > " + quoted((folder / "dom").string()) + " 2> " +
      quoted((folder / "log").string());
  const int status = std::system(command.c_str());
  // ran is true only for a normal exit with status 0. A kill by timeout, another signal, or a
  // nonzero exit all leave it false.
  page.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // The dump is read even after a failed run, so whatever was written still reaches the test.
  page.document = read_all(folder / "dom");
  std::istringstream log(read_all(folder / "log"));
  for (std::string line; std::getline(log, line);) {
    // Only log lines containing ":CONSOLE" are kept; all other diagnostics are dropped.
    if (line.find(":CONSOLE") != std::string::npos) page.console.push_back(line);
  }
  std::error_code ignored;
  // Removal errors are ignored, so cleanup never throws.
  fs::remove_all(folder, ignored);
  return page;
}

std::optional<std::string> element_text(const std::string& document, const std::string& id) {
  // Matches the exact text id="..." with double quotes. The first occurrence wins, even if it sits
  // inside other text or another attribute.
  const std::string mark = "id=\"" + id + "\"";
  std::size_t at = document.find(mark);
  if (at == std::string::npos) return std::nullopt;
  // The text starts after the first '>' following the id and ends at the next '<'. So only the
  // text before the element's first child or its closing tag is returned.
  at = document.find('>', at);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t end = document.find('<', at);
  if (end == std::string::npos) return std::nullopt;
  std::string raw = document.substr(at + 1, end - at - 1);
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    bool undone = false;
    // Only these five entities are decoded. Advancing i by the entity's length minus one lets the
    // loop's ++i land just after it, so "a&lt;b" gives "a<b".
    for (auto [entity, c] : {std::pair{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}}) {
      if (raw.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
        text += c;
        i += std::char_traits<char>::length(entity) - 1;
        undone = true;
        break;
      }
    }
    if (!undone) text += raw[i];
  }
  return text;
}

}  // namespace gearfray::testing_support
