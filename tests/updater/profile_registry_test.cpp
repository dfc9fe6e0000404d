// Profile files, registry values and simulator trees, as the updater and the gauge rely on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/support/system.h"
#include "tests/updater/fixture_tree.h"

namespace {

namespace fs = std::filesystem;
using platform::ProfileFile;
using platform::setProfileValue;

// Checks the text-level and file-level behaviour that panel editing and settings depend on:
// profile text is parsed and edited in memory, read and written as files, registry values are
// read, and paths are resolved and copied. The in-memory cases fix the matching and layout rules,
// and the file tests then cover buffers, read-only files and missing folders. Tests work in
// temporary folders, and those that change process-wide state such as an environment variable or
// the current folder put it back before they end.
TEST(ProfileFile, MatchesNamesIgnoringCaseAndTrimsValues) {
    ProfileFile f;
    f.parse(
        "; comment\r\n[FltSim.0]\r\n  Title = Some Plane  \r\nui_Type=\"Quoted\"\r\n"
        "single='x'\r\nEmpty=\r\n[fltsim.0]\r\ntitle=second section ignored\r\n");
    std::string v;
    // The first of two sections with the same name wins, so the title from the later fltsim.0 is
    // not seen. Blanks around key and value are dropped.
    ASSERT_TRUE(f.get("fltsim.0", "TITLE", v));
    EXPECT_EQ(v, "Some Plane");
    ASSERT_TRUE(f.get("FLTSIM.0", "ui_type", v));
    EXPECT_EQ(v, "Quoted");
    ASSERT_TRUE(f.get("fltsim.0", "single", v));
    EXPECT_EQ(v, "x");
    // A key with nothing after the equals sign is found with an empty value, which differs from a
    // missing key, where get returns false.
    ASSERT_TRUE(f.get("fltsim.0", "empty", v));
    EXPECT_EQ(v, "");
    EXPECT_FALSE(f.get("fltsim.0", "missing", v));
    EXPECT_FALSE(f.get("fltsim.1", "title", v));
    // Lines ahead of the first section header belong to no section, and an empty section name does
    // not reach them.
    EXPECT_FALSE(f.get("", "comment", v));
}

// A semicolon makes a comment only at the start of a line. Inside a value it is ordinary text, so
// k2 keeps everything after the equals sign.
TEST(ProfileFile, KeysBeforeAnySectionAndCommentLinesAreNotValues) {
    ProfileFile f;
    f.parse("orphan=1\n[s]\n;k=commented\nk2=2 ; not a comment inside a value\n");
    std::string v;
    EXPECT_FALSE(f.get("s", "orphan", v));
    EXPECT_FALSE(f.get("s", ";k", v));
    EXPECT_FALSE(f.get("s", "k", v));
    ASSERT_TRUE(f.get("s", "k2", v));
    EXPECT_EQ(v, "2 ; not a comment inside a value");
}

// One edit: the text before, the section, key and value to set, and the whole text expected after.
// The name becomes part of the test name, so it may hold only letters, digits and underscores.
struct EditCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

class ProfileEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(ProfileEdit, ChangesOnlyTheOneLine) {
    const EditCase& c = GetParam();
    // The last argument is the line ending to use when the text has none to follow, as in
    // new_file. The CRLF cases pass the same argument and still expect CRLF.
    EXPECT_EQ(setProfileValue(c.before, c.section, c.key, c.value, "\n"), c.after);
}

// A replaced line keeps its indentation and the key as spelled in the text, but loses the blanks
// around the equals sign. A new key goes after the last entry of its section, before any blank
// line that follows; a new section goes at the end. A missing final newline is added first, so k=1
// and j=2 do not run together.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileEdit,
    ::testing::Values(
        EditCase{"replace_crlf", "; top\r\n[Window00]\r\n  gauge00 = a, 1\r\n\r\n[b]\r\nx=1\r\n",
                 "WINDOW00", "Gauge00", "new",
                 "; top\r\n[Window00]\r\n  gauge00=new\r\n\r\n[b]\r\nx=1\r\n"},
        EditCase{"insert_after_last_entry_keeps_blank_line",
                 "[a]\nk0=0\n// note\nk1=1\n\n[b]\nx=1\n", "a", "k2", "v",
                 "[a]\nk0=0\n// note\nk1=1\nk2=v\n\n[b]\nx=1\n"},
        EditCase{"insert_into_empty_section", "[a]\r\n[b]\r\n", "a", "k", "v",
                 "[a]\r\nk=v\r\n[b]\r\n"},
        EditCase{"append_section_crlf", "[a]\r\nk=1\r\n", "GENERAL", "LastUsedVer", "P3D",
                 "[a]\r\nk=1\r\n[GENERAL]\r\nLastUsedVer=P3D\r\n"},
        EditCase{"append_after_missing_final_newline", "[a]\nk=1", "a", "j", "2",
                 "[a]\nk=1\nj=2\n"},
        EditCase{"new_file", "", "GENERAL", "P3DDir", "/sim", "[GENERAL]\nP3DDir=/sim\n"},
        EditCase{"only_first_duplicate_section", "[a]\nk=1\n[A]\nk=2\n", "a", "k", "9",
                 "[a]\nk=9\n[A]\nk=2\n"}),
    [](const ::testing::TestParamInfo<EditCase>& i) { return std::string(i.param.name); });

class ProfileFiles : public ::testing::Test {
  protected:
    tavisk_test::TempDir dir;
};

TEST_F(ProfileFiles, WriteThenReadBack) {
    std::string path = dir.file("PanelUpdater.cfg");
    ASSERT_TRUE(platform::writeProfileString(path.c_str(), "GENERAL", "P3DDir", "C:\\Sim"));
    // The section differs only in case from the one just written, so the key must join it and not
    // open a second section.
    ASSERT_TRUE(platform::writeProfileString(path.c_str(), "general", "LastUsedVer", "P3D"));
    char buf[260];
    // The return value is the length without the terminator: C:\Sim has 6 characters.
    EXPECT_EQ(
        platform::readProfileString(path.c_str(), "General", "p3ddir", "-NOTD-", buf, sizeof buf),
        6u);
    EXPECT_STREQ(buf, "C:\\Sim");
    platform::readProfileString(path.c_str(), "GENERAL", "FSXDir", "-NOTD-", buf, sizeof buf);
    EXPECT_STREQ(buf, "-NOTD-");
    EXPECT_TRUE(tavisk_test::sameProfileText(tavisk_test::readAll(path),
                                             "[GENERAL]\nP3DDir=C:\\Sim\nLastUsedVer=P3D\n"));
}

// A buffer of 5 holds 4 characters and the terminator, so 0123456789 becomes 0123 and 4 is
// returned. The default text is cut in the same way.
TEST_F(ProfileFiles, ReadCutsToTheBuffer) {
    std::string path = dir.file("a.cfg");
    tavisk_test::writeAll(path, "[s]\nk=0123456789\n");
    char buf[5];
    EXPECT_EQ(platform::readProfileString(path.c_str(), "s", "k", "", buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "0123");
    EXPECT_EQ(platform::readProfileString(path.c_str(), "s", "none", "-NOTD-", buf, sizeof buf),
              4u);
    EXPECT_STREQ(buf, "-NOT");
}

// The write must report failure and leave the text as it was, which is what lets the gauge update
// tell the user that panel.cfg could not be written.
TEST_F(ProfileFiles, ReadOnlyFileIsNotWritten) {
    std::string path = dir.file("panel.cfg");
    tavisk_test::writeAll(path, "[Window00]\nGauge00=x\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(platform::writeProfileString(path.c_str(), "Window00", "Gauge01", "y"));
    EXPECT_EQ(tavisk_test::readAll(path), "[Window00]\nGauge00=x\n");
    fs::permissions(path, fs::perms::owner_all);
}

// Writing creates a missing file, but not the folders above it.
TEST_F(ProfileFiles, WriteIntoMissingFolderFails) {
    std::string path = dir.file("no/such/folder/panel.cfg");
    EXPECT_FALSE(platform::writeProfileString(path.c_str(), "a", "b", "c"));
}

TEST(Registry, ReadsStringsThatFit) {
    tavisk_test::TempDir dir;
    testsupport::TestRegistry registry(dir.path());
    const char* key = "SOFTWARE\\Lockheed Martin\\Prepar3D v3";
    // Value names match ignoring case: this is stored as SetupPath and read back as setuppath.
    registry.setString(platform::RegistryRoot::LocalMachine, key, "SetupPath", "/opt/p3d");
    char buf[260];
    ASSERT_TRUE(platform::readRegistryString(platform::RegistryRoot::LocalMachine, key, "setuppath",
                                             buf, sizeof buf));
    EXPECT_STREQ(buf, "/opt/p3d");
    char tiny[4];
    // A value that does not fit is refused, not cut as a profile string is: /opt/p3d needs 9 bytes
    // with its terminator and there are 4.
    EXPECT_FALSE(platform::readRegistryString(platform::RegistryRoot::LocalMachine, key,
                                              "SetupPath", tiny, sizeof tiny));
    EXPECT_FALSE(platform::readRegistryString(platform::RegistryRoot::CurrentUser, key, "SetupPath",
                                              buf, sizeof buf));
}

#ifndef _WIN32
// The registry file that stands in for the registry on POSIX.
class RegistryFile : public ::testing::Test {
  protected:
    // Only names the file; each test decides whether it exists and what it holds.
    void SetUp() override {
        path = dir.file("registry.ini");
        testsupport::setEnvironment("TAVISK_REGISTRY_FILE", path.c_str());
    }
    void TearDown() override { testsupport::setEnvironment("TAVISK_REGISTRY_FILE", nullptr); }
    tavisk_test::TempDir dir;
    std::string path;
};

// Accepted forms are decimal, 0x with hex digits, and dword: with hex digits, so 0x1F reads as 31
// and dword:00000010 as 16, not 10.
TEST_F(RegistryFile, ReadsDwordsInTheirForms) {
    tavisk_test::writeAll(path,
                          "[hkey_current_user\\software\\orrimel\\taviskmobile\\1.0]\r\n"
                          "debug=1\r\nHex=0x1F\r\nExport=dword:00000010\r\nBad=12abc\r\n"
                          "Neg=-1\r\nHuge=4294967296\r\nText=hello\r\n");
    const char* key = "SOFTWARE\\Orrimel\\TaviskMobile\\1.0";
    uint32_t v = 77;
    ASSERT_TRUE(platform::readRegistryDword(platform::RegistryRoot::CurrentUser, key, "Debug", v));
    EXPECT_EQ(v, 1u);
    ASSERT_TRUE(platform::readRegistryDword(platform::RegistryRoot::CurrentUser, key, "HEX", v));
    EXPECT_EQ(v, 31u);
    ASSERT_TRUE(platform::readRegistryDword(platform::RegistryRoot::CurrentUser, key, "Export", v));
    EXPECT_EQ(v, 16u);
    // Refused are trailing letters, a minus sign, a number one past the largest 32-bit value
    // (4294967295), plain text and an absent name.
    for (const char* bad : {"Bad", "Neg", "Huge", "Text", "Missing"}) {
        // Set again before each read, so the check for 77 proves that a failed read leaves the
        // caller's value alone.
        v = 77;
        EXPECT_FALSE(platform::readRegistryDword(platform::RegistryRoot::CurrentUser, key, bad, v))
            << bad;
        EXPECT_EQ(v, 77u) << bad;
    }
    // The same key under the other root is another key.
    EXPECT_FALSE(
        platform::readRegistryDword(platform::RegistryRoot::LocalMachine, key, "Debug", v));
}

// An absent registry file acts like a registry without the key: the read returns false.
TEST_F(RegistryFile, MissingFileReadsNothing) {
    testsupport::setEnvironment("TAVISK_REGISTRY_FILE", dir.file("absent.ini").c_str());
    uint32_t v = 0;
    EXPECT_FALSE(platform::readRegistryDword(platform::RegistryRoot::CurrentUser,
                                             "SOFTWARE\\Orrimel\\TaviskMobile\\1.0", "Debug", v));
}
#endif

}  // namespace

namespace {

class Files : public ::testing::Test {
  protected:
    tavisk_test::TempDir dir;
};

TEST_F(Files, NamesMatchIgnoringCaseAndBackslashesSeparate) {
    tavisk_test::writeAll(dir.file("SimObjects/Airplanes/Jet/Panel/Panel.cfg"), "x");
    const std::string root = dir.path().string();
    EXPECT_TRUE(platform::fileExists(root + "/SIMOBJECTS/airplanes/JET/panel/panel.cfg"));
    EXPECT_TRUE(platform::fileExists(root + "\\simobjects\\airplanes\\jet\\panel\\PANEL.CFG"));
    // Existing is not enough: a folder is no file for fileExists, and a file is no folder for
    // folderExists.
    EXPECT_FALSE(platform::fileExists(root + "/SIMOBJECTS/airplanes/JET/panel"));
    EXPECT_TRUE(platform::folderExists(root + "/SIMOBJECTS/airplanes/JET/panel"));
    EXPECT_FALSE(platform::folderExists(root + "/SIMOBJECTS/airplanes/JET/panel/panel.cfg"));

#ifndef _WIN32
    // POSIX finds the names itself; Windows file systems match them ignoring case already.
    struct Case {
        std::string asked;
        std::string found;
    } cases[] = {
        {root + "/simobjects/AIRPLANES/jet/panel/panel.cfg",
         root + "/SimObjects/Airplanes/Jet/Panel/Panel.cfg"},
        {root + "/SimObjects\\Airplanes\\Jet\\panel\\PANEL.CFG",
         root + "/SimObjects/Airplanes/Jet/Panel/Panel.cfg"},
        {root + "/simobjects/airplanes/Other/panel.cfg",
         root + "/SimObjects/Airplanes/Other/panel.cfg"},
        {root + "/SimObjects/Airplanes/Jet/Panel/Panel.cfg",
         root + "/SimObjects/Airplanes/Jet/Panel/Panel.cfg"},
    };
    // Each part that exists is replaced by its spelling on disk. From the first part that does not
    // exist, the rest stays as asked, so Other/panel.cfg is kept and a new file can be created
    // under that name.
    for (const Case& c : cases) {
        EXPECT_EQ(platform::resolvePath(c.asked), c.found) << c.asked;
    }

    // Relative paths too.
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process. The check below is an EXPECT, so a mismatch
    // still reaches the line that puts the folder back.
    fs::current_path(dir.path());
    // A relative path stays relative; it is not expanded with the current folder.
    EXPECT_EQ(platform::resolvePath("simobjects\\airplanes"), "SimObjects/Airplanes");
    fs::current_path(before);
#endif
}

TEST_F(Files, ListingAndCopying) {
    tavisk_test::writeAll(dir.file("A/one.cfg"), "1");
    fs::create_directories(dir.file("A/Sub"));
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::listFolder(dir.file("a"), entries));
    // Exactly the two real entries are listed, without the . and .. entries of the folder.
    ASSERT_EQ(entries.size(), 2u);
    // Folder listings come in no fixed order. Sorting by character code puts Sub first, because
    // capitals come before small letters.
    std::sort(entries.begin(), entries.end(),
              [](const auto& x, const auto& y) { return x.name < y.name; });
    EXPECT_EQ(entries[0].name, "Sub");
    EXPECT_TRUE(entries[0].isFolder);
    EXPECT_EQ(entries[1].name, "one.cfg");
    EXPECT_FALSE(entries[1].isFolder);
    EXPECT_FALSE(platform::listFolder(dir.file("missing"), entries));

    EXPECT_TRUE(platform::copyFileNoOverwrite(dir.file("A/one.cfg"), dir.file("A/one.bak")));
    EXPECT_EQ(tavisk_test::readAll(dir.file("A/one.bak")), "1");
    // With the source changed to 2, a copy that overwrote its target would show, since the backup
    // must still read 1.
    tavisk_test::writeAll(dir.file("A/one.cfg"), "2");
    EXPECT_FALSE(platform::copyFileNoOverwrite(dir.file("A/one.cfg"), dir.file("A/one.bak")));
    EXPECT_EQ(tavisk_test::readAll(dir.file("A/one.bak")), "1");
    EXPECT_FALSE(platform::copyFileNoOverwrite(dir.file("A/none.cfg"), dir.file("A/none.bak")));
    // A failed copy must not leave an empty target behind, or a later call would take it for an
    // existing backup and keep it.
    EXPECT_FALSE(fs::exists(dir.file("A/none.bak")));
}

}  // namespace
