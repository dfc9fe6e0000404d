// What the suites need of the operating system beyond the product's platform layer, the same on
// every platform: environment variables, registry values and the user's documents folder for
// the code under test, and child programs with their output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace testsupport {

// Text a program wrote to a standard stream, with Windows' CR LF (text mode) as plain LF.
std::string withLineFeeds(std::string text);

// Sets an environment variable of this process, or removes it when value is null.
void setEnvironment(const char* name, const char* value);

// The path as UTF-8, the form the platform's file functions take.
std::string utf8Path(const std::filesystem::path& path);

// Registry values for the code under test, removed again when the object goes. On POSIX the
// registry is the file named by TAVISK_REGISTRY_FILE, which the object points at a file in
// `folder` for its life; on Windows it is the real registry, machine values in its 32-bit view
// only (where the 32-bit simulators' installers write them).
class TestRegistry {
  public:
    explicit TestRegistry(const std::filesystem::path& folder);
    ~TestRegistry();
    TestRegistry(const TestRegistry&) = delete;
    TestRegistry& operator=(const TestRegistry&) = delete;

    void setDword(platform::RegistryRoot root, const std::string& key, const std::string& name,
                  uint32_t value);
    void setString(platform::RegistryRoot root, const std::string& key, const std::string& name,
                   const std::string& value);
    // Removes every value set so far.
    void clear();

  private:
    struct Value {
        platform::RegistryRoot root;
        std::string key;
        std::string name;
        std::string text;  // the value as the POSIX file holds it
        bool dword;
        uint32_t number;
    };
    void set(Value value);
    void write() const;

    std::filesystem::path file_;
    std::vector<Value> values_;
    bool hadVariable_ = false;
    std::string oldVariable_;
};

// Points the user's documents folder of this process at `folder` (UTF-8) while the object
// lives; an empty text leaves the user without a documents folder. POSIX: XDG_DOCUMENTS_DIR
// (and HOME for none); Windows: the shell folder of the current user in the registry.
class DocumentsFolder {
  public:
    explicit DocumentsFolder(const std::string& folder);
    ~DocumentsFolder();
    DocumentsFolder(const DocumentsFolder&) = delete;
    DocumentsFolder& operator=(const DocumentsFolder&) = delete;

  private:
    std::vector<std::pair<std::string, std::string>> saved_;  // name, value ("\1": unset)
};

// A program of this build started with its arguments: standard output read through a pipe,
// standard error written to a file, standard input empty, a text, or closed.
class ChildProcess {
  public:
    enum class Input { Empty, Text, Closed };

    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& errorFile, Input input = Input::Empty,
                 const std::string& text = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const;
    // Resident memory of the running program in bytes, or -1 when it cannot be read.
    long long residentBytes() const;
    // The operating system's id of the running program.
    long processId() const;
    // Standard output up to the program's end; status() is then its exit status (-1 when it did
    // not start or did not exit normally).
    std::string finish();
    int status() const { return status_; }

  private:
    struct Handles;
    Handles* handles_ = nullptr;
    int status_ = -1;
};

}  // namespace testsupport
