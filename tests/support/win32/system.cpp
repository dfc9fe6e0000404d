/*
 * Gives the suites environment variables, registry values, a documents folder and child programs
 * through the Win32 API. Text comes in as UTF-8 and is widened just before each wide call.
 * TestRegistry and DocumentsFolder change the real registry of the machine and put back or remove
 * their values in their destructors, so they must outlive the code that reads them. ChildProcess
 * starts its program in the constructor with redirected streams; finish() then drains the output,
 * waits for the end and keeps the exit status.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdlib>

#include "tests/support/system.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

std::wstring wide(const std::string& utf8) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (utf8.empty()) {
        return {};
    }
    // The first call returns the length needed, the second fills the string. The length passed is
    // explicit, so no terminator is counted: "ab" gives n = 2.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The reverse of wide(), with the same two calls; DocumentsFolder uses it to keep the old value as
// UTF-8.
std::string utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

HKEY rootKey(platform::RegistryRoot root) {
    return root == platform::RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// Machine values go where the 32-bit simulators' installers write them, the 32-bit view only:
// the product reads them there also as a 64-bit program.
REGSAM view(platform::RegistryRoot root) {
    // The same flag must go into every open and create. Without it a 64-bit build would write
    // machine values to the 64-bit view and clear() would look for them there. For the current
    // user 0 keeps the default view.
    return root == platform::RegistryRoot::LocalMachine ? KEY_WOW64_32KEY : 0;
}

// The per-user table of shell folders; its values may hold unexpanded variables such as
// %USERPROFILE%.
constexpr const wchar_t* kShellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
// The name under which Windows keeps the documents folder in that table.
constexpr const wchar_t* kDocumentsValue = L"Personal";

}  // namespace

void setEnvironment(const char* name, const char* value) {
    // Both the C runtime's copy (getenv) and the process environment (child programs).
    _putenv_s(name, value != nullptr ? value : "");
    // A null value removes the variable here, as the empty text does in _putenv_s. This call comes
    // second so that the process environment ends with the value decoded from UTF-8, not from the
    // C runtime's code page.
    SetEnvironmentVariableW(wide(name).c_str(), value != nullptr ? wide(value).c_str() : nullptr);
}

// The folder has no use here, as the values go to the real registry.
TestRegistry::TestRegistry(const fs::path&) {}

TestRegistry::~TestRegistry() {
    clear();
}

// Deletes the values listed in values_ but leaves their keys, including keys that write() created.
// A key that can't be opened is passed over, and the list is empty afterwards, so a second call
// does nothing.
void TestRegistry::clear() {
    for (const Value& v : values_) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(rootKey(v.root), wide(v.key).c_str(), 0, KEY_SET_VALUE | view(v.root),
                          &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, wide(v.name).c_str());
            RegCloseKey(key);
        }
    }
    values_.clear();
}

void TestRegistry::write() const {
    for (const Value& v : values_) {
        HKEY key = nullptr;
        // Opens the key if it exists and otherwise creates it with its missing parents. A refused
        // key is skipped, so the remaining values are still written.
        if (RegCreateKeyExW(rootKey(v.root), wide(v.key).c_str(), 0, nullptr, 0,
                            KEY_SET_VALUE | view(v.root), nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            continue;
        }
        std::wstring name = wide(v.name);
        if (v.dword) {
            DWORD number = v.number;
            RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                           sizeof number);
        } else {
            std::wstring text = wide(v.text);
            // The size is in bytes and includes the terminator: "P3D" takes (3 + 1) * 2 = 8 bytes.
            RegSetValueExW(key, name.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        }
        RegCloseKey(key);
    }
}

DocumentsFolder::DocumentsFolder(const std::string& folder) {
    wchar_t old[MAX_PATH * 2] = {};
    DWORD size = sizeof old;
    DWORD type = 0;
    // RRF_NOEXPAND keeps variables in the old path as they stand, so that the destructor can write
    // back the same text and type, not an expanded copy.
    if (RegGetValueW(HKEY_CURRENT_USER, kShellFolders, kDocumentsValue, RRF_RT_ANY | RRF_NOEXPAND,
                     &type, old, &size) == ERROR_SUCCESS) {
        // On Windows the pair holds the registry type as decimal text and the value, not a
        // variable's name and value. An empty saved_ means there was nothing to put back.
        saved_.emplace_back(std::to_string(type), utf8(old));
    }
    std::wstring target = wide(folder);
    if (target.empty()) {
        // A folder below a file can never be made: the shell has no documents folder to give.
        fs::path blocker = fs::temp_directory_path() / "tavisk-no-documents";
        // CREATE_ALWAYS makes an empty regular file, or empties the one already there; the handle
        // is closed at once because its presence on disk is enough.
        HANDLE file = CreateFileW(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(file);
        target = (blocker / "Documents").wstring();
    }
    RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, kDocumentsValue, REG_SZ, target.c_str(),
                    static_cast<DWORD>((target.size() + 1) * sizeof(wchar_t)));
}

DocumentsFolder::~DocumentsFolder() {
    if (saved_.empty()) {
        // No earlier value was saved, so the one set by the constructor is removed instead of
        // replaced.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kShellFolders, kDocumentsValue);
        return;
    }
    DWORD type = static_cast<DWORD>(std::stoul(saved_[0].first));
    std::wstring value = wide(saved_[0].second);
    RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, kDocumentsValue, type, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Null members mean not started or already finished; the other methods test them for this.
struct ChildProcess::Handles {
    HANDLE process = nullptr;
    HANDLE output = nullptr;
};

namespace {

// One argument as the C runtime of the child splits its command line.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!line.empty()) {
        line += L' ';
    }
    // An argument without blanks or quotes goes in unchanged, even with backslashes in it. An
    // empty one needs the quotes, or the child would not see it as an argument.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote. There n of them become 2n + 1, the
        // last one escaping the quote: one backslash and a quote turn into three and a quote.
        // Before another character they stay as they are.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // The closing quote follows, so trailing backslashes are doubled; otherwise a folder such as
    // "My Files\" would escape it and swallow the next argument.
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& errorFile, Input input, const std::string& text)
    : handles_(new Handles) {
    // Makes the handles created with it inheritable, which the child needs to use them as its
    // standard streams.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead = nullptr;
    HANDLE outWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) {
        return;
    }
    // The reading end stays with this process; an inherited copy in the child would keep the pipe
    // open after the parent closes its own.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE errorHandle = CreateFileW(wide(errorFile).c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE inRead = nullptr;
    HANDLE inWrite = nullptr;
    if (input == Input::Empty) {
        inRead = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    } else if (input == Input::Text && CreatePipe(&inRead, &inWrite, &inherit, 0)) {
        // If the child inherited this writing end, it would hold its own input open and never read
        // the end of it.
        SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input == Input::Closed ? nullptr : inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = errorHandle;
    std::wstring line;
    appendQuoted(line, wide(program));
    for (const std::string& a : arguments) {
        appendQuoted(line, wide(a));
    }
    PROCESS_INFORMATION info{};
    // CreateProcessW may change the command line in place, hence the writable line.data(). TRUE
    // passes on the inheritable handles.
    BOOL created = CreateProcessW(wide(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                                  CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
    // The child has its own copy. While this one stayed open, the loop in finish() would wait
    // forever for the end of the output.
    CloseHandle(outWrite);
    if (errorHandle != INVALID_HANDLE_VALUE) {
        CloseHandle(errorHandle);
    }
    if (inRead != nullptr && inRead != INVALID_HANDLE_VALUE) {
        CloseHandle(inRead);
    }
    // Both members of handles_ stay null, so started() is false and finish() returns empty text
    // with status -1.
    if (!created) {
        CloseHandle(outRead);
        if (inWrite != nullptr) {
            CloseHandle(inWrite);
        }
        return;
    }
    CloseHandle(info.hThread);
    handles_->process = info.hProcess;
    handles_->output = outRead;
    if (inWrite != nullptr) {
        DWORD written = 0;
        WriteFile(inWrite, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        // Closing the writing end is what tells the child that its input is over.
        CloseHandle(inWrite);
    }
}

// Waits for the program to end if finish() was not called before, so a child that never exits
// blocks here.
ChildProcess::~ChildProcess() {
    finish();
    delete handles_;
}

long ChildProcess::processId() const {
    // finish() closes the process handle, so the id and the memory size are to be asked for before
    // it; afterwards both are -1.
    return handles_->process == nullptr ? -1 : static_cast<long>(GetProcessId(handles_->process));
}

long long ChildProcess::residentBytes() const {
    PROCESS_MEMORY_COUNTERS counters{};
    if (handles_->process == nullptr ||
        !K32GetProcessMemoryInfo(handles_->process, &counters, sizeof counters)) {
        return -1;
    }
    return static_cast<long long>(counters.WorkingSetSize);
}

bool ChildProcess::started() const {
    return handles_->process != nullptr;
}

// Reads before it waits: a child that fills the pipe stops until somebody reads, and waiting first
// would leave both stuck. Each handle is set to null once closed, so a second call returns empty
// text and leaves the status as it was.
std::string ChildProcess::finish() {
    std::string text;
    if (handles_->output != nullptr) {
        char buffer[4096];
        DWORD n = 0;
        // ReadFile fails once the last writing end is closed, which is the usual way out of the
        // loop.
        while (ReadFile(handles_->output, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            text.append(buffer, n);
        }
        CloseHandle(handles_->output);
        handles_->output = nullptr;
    }
    if (handles_->process != nullptr) {
        DWORD code = 0;
        if (WaitForSingleObject(handles_->process, INFINITE) == WAIT_OBJECT_0 &&
            GetExitCodeProcess(handles_->process, &code)) {
            status_ = static_cast<int>(code);
        }
        CloseHandle(handles_->process);
        handles_->process = nullptr;
    }
    return text;
}

}  // namespace testsupport
