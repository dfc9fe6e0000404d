/*
 * Gives the tests their POSIX surroundings: environment variables, a registry kept in a file, a
 * documents folder and child processes. The registry and the documents folder work through
 * environment variables, saving the old values when built and putting them back when destroyed. A
 * child process is started by its constructor with its output on a pipe; finish() drains that pipe
 * and collects the exit status, and the destructor calls it too.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/system.h"

namespace testsupport {

namespace fs = std::filesystem;

void setEnvironment(const char* name, const char* value) {
    if (value != nullptr) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

namespace {
constexpr const char* kRegistryVariable = "TAVISK_REGISTRY_FILE";
// Marks a variable that was not set, which is different from one set to an empty string.
constexpr const char* kUnset = "\1";

const char* rootName(platform::RegistryRoot root) {
    return root == platform::RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}
}  // namespace

TestRegistry::TestRegistry(const fs::path& folder) : file_(folder / "test-registry.ini") {
    const char* old = std::getenv(kRegistryVariable);
    // Kept apart from the value, because an empty old value must be restored as empty and a
    // missing one removed.
    hadVariable_ = old != nullptr;
    oldVariable_ = old != nullptr ? old : "";
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    fs::remove(file_, ignored);
    setEnvironment(kRegistryVariable, file_.c_str());
}

TestRegistry::~TestRegistry() {
    setEnvironment(kRegistryVariable, hadVariable_ ? oldVariable_.c_str() : nullptr);
    std::error_code ignored;
    fs::remove(file_, ignored);
}

void TestRegistry::clear() {
    values_.clear();
    std::error_code ignored;
    fs::remove(file_, ignored);
}

// Writes the whole list each time, with a section line for each value even when the key repeats.
void TestRegistry::write() const {
    std::ofstream out(file_, std::ios::trunc);
    for (const Value& v : values_) {
        out << '[' << rootName(v.root) << '\\' << v.key << "]\n" << v.name << '=' << v.text << '\n';
    }
}

DocumentsFolder::DocumentsFolder(const std::string& folder) {
    for (const char* name : {"XDG_DOCUMENTS_DIR", "HOME"}) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old != nullptr ? old : kUnset);
    }
    // An empty folder removes both variables; otherwise HOME is left alone.
    if (folder.empty()) {
        setEnvironment("XDG_DOCUMENTS_DIR", nullptr);
        setEnvironment("HOME", nullptr);
    } else {
        setEnvironment("XDG_DOCUMENTS_DIR", folder.c_str());
    }
}

DocumentsFolder::~DocumentsFolder() {
    for (const auto& [name, value] : saved_) {
        setEnvironment(name.c_str(), value == kUnset ? nullptr : value.c_str());
    }
}

struct ChildProcess::Handles {
    pid_t pid = -1;
    int output = -1;
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& errorFile, Input input, const std::string& text)
    : handles_(new Handles) {
    int out[2];
    int in[2] = {-1, -1};
    if (::pipe(out) != 0) {
        return;
    }
    // Only text input needs a second pipe; without one, both ends stay -1 and are skipped below.
    if (input == Input::Text && ::pipe(in) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The pointers are taken once the strings are complete, since growing the vector could move
    // them. execv needs the null at the end.
    std::vector<char*> pointers;
    for (std::string& a : argv) {
        pointers.push_back(a.data());
    }
    pointers.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) {
            ::dup2(err, STDERR_FILENO);
        }
        switch (input) {
            case Input::Empty: {
                int null = ::open("/dev/null", O_RDONLY);
                ::dup2(null, STDIN_FILENO);
                break;
            }
            case Input::Text:
                ::dup2(in[0], STDIN_FILENO);
                break;
            case Input::Closed:
                ::close(STDIN_FILENO);
                break;
        }
        ::closefrom(STDERR_FILENO + 1);
        ::execv(program.c_str(), pointers.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent drops its copy of the reading end, so that writing fails once the child has gone.
    if (in[0] >= 0) {
        ::close(in[0]);
    }
    if (pid < 0) {
        ::close(out[0]);
        if (in[1] >= 0) {
            ::close(in[1]);
        }
        return;
    }
    handles_->pid = pid;
    handles_->output = out[0];
    if (in[1] >= 0) {
        // A reader that is gone must not kill the test with SIGPIPE.
        void (*previous)(int) = ::signal(SIGPIPE, SIG_IGN);
        // One write may take only part of the text, so the loop goes on from where it stopped.
        for (size_t done = 0; done < text.size();) {
            ssize_t n = ::write(in[1], text.data() + done, text.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        ::signal(SIGPIPE, previous);
        ::close(in[1]);
    }
}

ChildProcess::~ChildProcess() {
    finish();
    delete handles_;
}

long ChildProcess::processId() const {
    return static_cast<long>(handles_->pid);
}

long long ChildProcess::residentBytes() const {
    std::ifstream status("/proc/" + std::to_string(handles_->pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matches the label at the start of the line only; the 6 skips its length.
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atoll(line.c_str() + 6) * 1024;  // in kB
        }
    }
    return -1;
}

// Turns false again after finish(), which resets the id.
bool ChildProcess::started() const {
    return handles_->pid > 0;
}

// Reads to the end of the output before waiting, since a child blocked on a full pipe would never
// exit. A second call returns an empty text.
std::string ChildProcess::finish() {
    std::string text;
    if (handles_->output >= 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(handles_->output, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<size_t>(n));
        }
        ::close(handles_->output);
        handles_->output = -1;
    }
    if (handles_->pid > 0) {
        int status = 0;
        // A child ended by a signal has no exit code, so status_ keeps its earlier value.
        if (::waitpid(handles_->pid, &status, 0) == handles_->pid && WIFEXITED(status)) {
            status_ = WEXITSTATUS(status);
        }
        handles_->pid = -1;
    }
    return text;
}

}  // namespace testsupport
