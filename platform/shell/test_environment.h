// Test helpers: environment variables and the current directory changed for
// one test and put back afterwards.
#ifndef PLATFORM_SHELL_TEST_ENVIRONMENT_H_
#define PLATFORM_SHELL_TEST_ENVIRONMENT_H_

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

namespace platform {

// Sets (or, with null, removes) one environment variable until it goes.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name))
      saved_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(saved_ ? saved_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const char* value) {
    if (value != nullptr) {
      setenv(name_.c_str(), value, 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  std::string name_;
  std::optional<std::string> saved_;
};

// Changes the current directory until it goes.
class ScopedDirectory {
 public:
  explicit ScopedDirectory(const std::string& path) {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) != nullptr)
      saved_ = buffer;
    ok_ = chdir(path.c_str()) == 0;
  }
  ~ScopedDirectory() {
    if (!saved_.empty() && chdir(saved_.c_str()) != 0)
      std::abort();
  }
  ScopedDirectory(const ScopedDirectory&) = delete;
  ScopedDirectory& operator=(const ScopedDirectory&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

// The current directory.
inline std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

}  // namespace platform

#endif  // PLATFORM_SHELL_TEST_ENVIRONMENT_H_
