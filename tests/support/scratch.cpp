/*
 * Scoped guards for tests. Each constructor saves the process-wide setting it changes (the
 * file-size limit and SIGXFSZ handler, the current directory, or one environment variable), and
 * the destructor puts it back. Because these settings belong to the whole process, guards of one
 * kind that overlap restore the right value only when they end in reverse order.
 */
#include "tests/support/scratch.h"

#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gearfray {

struct FileSizeLimit::Saved {
  rlimit limit;
  void (*handler)(int);
};

FileSizeLimit::FileSizeLimit(long bytes) : saved_(std::make_unique<Saved>()) {
  // The old limit is saved before anything changes. Only the soft limit is lowered below; the hard
  // limit stays as it was.
  getrlimit(RLIMIT_FSIZE, &saved_->limit);
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
  saved_->handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved_->limit;
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  // Asking for more than the hard limit fails here and throws.
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot limit file sizes");
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_->limit);
  std::signal(SIGXFSZ, saved_->handler);
}

ScratchDirectory::ScratchDirectory() {
  // The old directory is saved first, so the destructor can leave the scratch folder before
  // removing it.
  previous_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "gearfray-test-XXXXXX").string();
  // mkdtemp writes the generated name into pattern's own buffer.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The directory is left before removal. Errors are ignored so the destructor never throws.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::put(const std::string& name, std::string_view contents) const {
  // Overwrites any existing file. A name with a folder part needs that folder to exist already.
  std::ofstream file(path_ + "/" + name, std::ios::binary);
  file << contents;
}

std::optional<std::string> ScratchDirectory::get(const std::string& name) const {
  std::ifstream file(path_ + "/" + name, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

EnvironmentOverride::EnvironmentOverride(std::string name, const std::string& value)
    : name_(std::move(name)) {
  // A variable that was set, even to an empty value, is put back; one that was unset is unset
  // again.
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  setenv(name_.c_str(), value.c_str(), 1);
}

EnvironmentOverride::~EnvironmentOverride() {
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace gearfray
