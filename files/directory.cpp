#include "files/directory.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace gearfray {

bool fits_8_3(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  if (name.find('/') != std::string_view::npos) return false;
  if (dot == std::string_view::npos) return true;
  std::string_view extension = name.substr(dot + 1);
  return extension.size() <= 3 && extension.find('.') == std::string_view::npos;
}

std::vector<std::string> search_directory(std::string_view pattern) {
  std::vector<std::string> found;
  std::string wanted(pattern);
  DIR* dir = opendir(".");
  if (dir == nullptr) return found;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' || !fits_8_3(name)) continue;
    if (fnmatch(wanted.c_str(), name, FNM_CASEFOLD) != 0) continue;
    // The directory says what most entries are; a link (to a file counts)
    // or an entry of unknown type is looked up.
    if (entry->d_type != DT_REG) {
      struct stat info;
      if (stat(name, &info) != 0 || !S_ISREG(info.st_mode)) continue;
    }
    found.emplace_back(name);
  }
  closedir(dir);
  return found;
}

}  // namespace gearfray
