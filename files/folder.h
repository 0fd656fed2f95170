// A folder held open by its descriptor, so that what is listed, written
// and removed in it is in that folder, whatever its name comes to mean
// meanwhile: opened never through a link, its files ordinary files only.
#ifndef GEARFRAY_FILES_FOLDER_H
#define GEARFRAY_FILES_FOLDER_H

#include <string>
#include <vector>

namespace gearfray::files {

// A descriptor of the folder `name`, close-on-exec; -1 (errno set) when it
// is a link, not a folder, or cannot be opened.
int open_folder(const char* name);

// The names of the folder's ordinary files (no link, folder or device), in
// the order the folder gives them.
std::vector<std::string> ordinary_files_in(int folder);

// Writes `bytes` as the new file `name` of the folder, whole or not at all:
// kTaken when a file of that name is there already.
enum class NewFile { kWritten, kTaken, kFailed };
NewFile write_new_file(int folder, const std::string& name, const std::string& bytes);

// Removes the file `name` of the folder; false when it could not.
bool remove_in(int folder, const std::string& name);

}  // namespace gearfray::files

#endif
