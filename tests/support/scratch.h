// What tests stand in: a scratch folder as the current directory, a limit
// on the size of files, an environment variable set for a while.
#ifndef GEARFRAY_TESTS_SUPPORT_SCRATCH_H
#define GEARFRAY_TESTS_SUPPORT_SCRATCH_H

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace gearfray {

// For its scope, no file of this process can grow beyond `bytes`: a write
// past it fails as on a full disk (the signal such a write would raise is
// ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// A fresh temporary directory that is the current directory for one scope,
// removed with everything in it afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  const std::string& path() const { return path_; }
  // Writes a file of the scratch directory.
  void put(const std::string& name, std::string_view contents = "") const;
  // The contents of a file; nullopt when it does not exist.
  std::optional<std::string> get(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_;
};

// Sets an environment variable for one scope, then puts back what was there.
class EnvironmentOverride {
 public:
  EnvironmentOverride(std::string name, const std::string& value);
  ~EnvironmentOverride();

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace gearfray

#endif
