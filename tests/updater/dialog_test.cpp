// The updater dialog driven through the headless host: start, lists, buttons, folder changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/updater/fixture_tree.h"
#include "tests/updater/user_folders.h"
#include "updater/dialog_template.h"
#include "updater/headless.h"
#include "updater/log.h"
#include "updater/panel_updater_app.h"
#include "updater/panel_updater_dlg.h"

namespace {

using tavisk_test::readAll;
using tavisk_test::SimulatorTree;
using updater::HeadlessHost;
using updater::MessageIcon;
using Items = std::vector<std::string>;

// Drops each line it is given, so a scan's log output stays out of the test output. Tests install
// it at the start and pass nullptr to setLogSink at the end.
void quietLog(const char*) {}

// Puts one small Prepar3D tree and one unopened dialog behind each test. The tests open the dialog
// themselves, because a settings or registry entry for the folder has to exist before host.open to
// have an effect on the start.
class Dialog : public ::testing::Test {
  protected:
    // Only the tree is written here, with no settings file and no registry entry, so a dialog
    // opened straight after this knows no folder.
    void SetUp() override {
        updater::setLogSink(quietLog);
        sim.write("Prepar3D.exe", "");
        sim.write("Gauges/TaviskMobile.dll", "");
        // Three variations share one aircraft folder. The first two differ in the case of the
        // manufacturer and share model J1. The third has its own model, and its panel=2 line sends
        // it to the panel.2 folder. With the Prop below, the tree holds four variations of two
        // manufacturers.
        sim.write("SimObjects/Airplanes/Jet/Aircraft.cfg",
                  SimulatorTree::fltsim(0, "Jet", "Orrimel", "J1", "Blue") +
                      SimulatorTree::fltsim(1, "Jet", "ORRIMEL", "J1", "Red") +
                      SimulatorTree::fltsim(2, "Jet", "Orrimel", "J2", "Long", "panel=2"));
        // The arguments ask for two gauges in [Window00], gauge00 and gauge01, and for a
        // [Vcockpit01] section. The Add tests rely on both: the next gauge number is 02, and the
        // report has a 2D and a 3D line.
        sim.write("SimObjects/Airplanes/Jet/panel/panel.cfg", SimulatorTree::panelCfg(2, true));
        sim.write("SimObjects/Airplanes/Jet/panel.2/panel.cfg", SimulatorTree::panelCfg(4, false));
        sim.write("SimObjects/Airplanes/Prop/aircraft.cfg",
                  SimulatorTree::fltsim(0, "Prop", "Kest", "P1", "Base"));
        sim.write("SimObjects/Airplanes/Prop/panel/panel.cfg", SimulatorTree::panelCfg(1, false));
    }
    void TearDown() override { updater::setLogSink(nullptr); }

    // Call this before host.open. It gives the folder alone, without a LastUsedVer entry.
    void useSettingsFolder(const std::string& folder) {
        tavisk_test::writeAll(user.settingsFile(), "[GENERAL]\r\nP3DDir=" + folder + "\r\n");
    }
    // Waits for two things, because the end of the scan does not by itself show that the dialog
    // has taken up the result: list 1002 must be enabled as well. Assert the return value, since
    // the checks that follow read the filled lists.
    bool waitForScan() {
        return host.pumpUntil([&] { return !dlg.scanRunning() && host.isEnabled(1002); });
    }

    // Declared first because user and sim take their paths from it. Members are destroyed in
    // reverse order, so the folder is deleted after everything that uses it.
    tavisk_test::TempDir dir;
    tavisk_test::UserFolders user{dir};
    SimulatorTree sim{dir.file("P3D")};
    updater::CTaviskMobilePanelUpdaterDlg dlg;
    HeadlessHost host;  // closes the dialog before the dialog goes
};

TEST_F(Dialog, StartWithoutAKnownFolder) {
    host.open(dlg);
    host.pump();
    // The tests address controls by number: 1000 is the location, 1001 Change, 1002 to 1004
    // manufacturer, model and variation, 1005 the status, 1008 the look, 1010 Add and 2 the
    // closing button. The map in the DialogTemplate test ties these numbers to the resource names.
    EXPECT_EQ(host.text(1000), "");
    for (int id : {1002, 1003, 1004}) {
        EXPECT_FALSE(host.isEnabled(id)) << id;
        EXPECT_EQ(host.itemCount(id), 0) << id;
    }
    EXPECT_EQ(host.items(1008), (Items{"Airbus", "Boeing 737"}));
    EXPECT_EQ(host.text(1008), "Boeing 737");
    EXPECT_EQ(host.iconId(), 128);
    // Opening already stores the simulator kind. No P3DDir line is expected, so an unknown folder
    // must not be written as an empty value.
    EXPECT_TRUE(
        tavisk_test::sameProfileText(readAll(user.settingsFile()), "[GENERAL]\nLastUsedVer=P3D\n"));

    // The look list has a selection at this point but the aircraft lists have none, so Add must
    // answer with a message instead of changing a file.
    host.click(1010);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text, "Please select an aircraft.");
    EXPECT_EQ(host.messages()[0].caption, "");
}

TEST_F(Dialog, StartScansTheFolderFromTheRegistry) {
    // There is no settings file in this test, so the registry value is the one source for the
    // folder.
    user.registry.setString(platform::RegistryRoot::LocalMachine,
                            "SOFTWARE\\Lockheed Martin\\Prepar3D v3", "SetupPath", sim.root());
    host.open(dlg);
    // Location and status are read before anything is pumped. The status text stands while the
    // scan runs and must be empty once waitForScan has returned.
    EXPECT_EQ(host.text(1000), sim.root());
    EXPECT_EQ(host.text(1005), "Reading aircraft library...");
    ASSERT_TRUE(waitForScan());
    EXPECT_EQ(host.text(1005), "");
    // Manufacturers that differ in case appear once.
    EXPECT_EQ(host.items(1002).size(), 2u);
    // Kest is listed ahead of Orrimel although nothing was chosen by hand. The first manufacturer
    // gets selected, and the other two lists follow from it: P1, then Base.
    EXPECT_EQ(host.text(1002), "Kest");
    EXPECT_EQ(host.items(1003), (Items{"P1"}));
    EXPECT_EQ(host.items(1004), (Items{"Base"}));
    for (int id : {1002, 1003, 1004}) {
        EXPECT_TRUE(host.isEnabled(id)) << id;
    }
}

TEST_F(Dialog, SelectionChangesRefillTheLists) {
    useSettingsFolder(sim.root());
    host.open(dlg);
    ASSERT_TRUE(waitForScan());

    // The files spell the name Orrimel and ORRIMEL, so this lower-case text is found only if the
    // lookup ignores case. The test thereby does not depend on which spelling the list shows.
    ASSERT_TRUE(host.select(1002, "orrimel"));
    EXPECT_EQ(host.items(1003), (Items{"J1", "J2"}));
    EXPECT_EQ(host.text(1003), "J1");
    // Blue comes from the section with Orrimel and Red from the one with ORRIMEL. If the
    // variations were filtered by exact case, one of them would be missing here.
    EXPECT_EQ(host.items(1004), (Items{"Blue", "Red"}));
    EXPECT_EQ(host.text(1004), "Blue");

    // A model change refreshes only the variations.
    ASSERT_TRUE(host.select(1003, "J2"));
    // J1 has to remain in the list after J2 is chosen, or the user could not go back to it.
    EXPECT_EQ(host.items(1003), (Items{"J1", "J2"}));
    EXPECT_EQ(host.items(1004), (Items{"Long"}));
    EXPECT_EQ(host.text(1004), "Long");

    // A manufacturer change refills both lists below it, so neither J1 and J2 nor Long may be left
    // over.
    ASSERT_TRUE(host.select(1002, "Kest"));
    EXPECT_EQ(host.items(1003), (Items{"P1"}));
    EXPECT_EQ(host.items(1004), (Items{"Base"}));
}

TEST_F(Dialog, AddButtonReportsAndChangesTheSelectedAircraft) {
    useSettingsFolder(sim.root());
    host.open(dlg);
    ASSERT_TRUE(waitForScan());
    // This selects J1 and Blue as the first entries below the manufacturer. Red, chosen next, has
    // no panel line, so its panel file is the plain panel/panel.cfg.
    ASSERT_TRUE(host.select(1002, "Orrimel"));
    ASSERT_TRUE(host.select(1004, "Red"));
    // Differs from the preselected Boeing 737, so the gauge name written to the panel shows that
    // the choice was used.
    ASSERT_TRUE(host.select(1008, "Airbus"));
    host.click(1010);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].caption, "Report");
    EXPECT_EQ(host.messages()[0].icon, MessageIcon::Information);
    EXPECT_EQ(host.messages()[0].text,
              "Tavisk Mobile Data collector gauge:\n- Correctly added to the 2D Panel.\n"
              "- Correctly added to the 3D Panel (virtual cockpit)\n");
    std::string panel = readAll(sim.root() + "/SimObjects/Airplanes/Jet/panel/panel.cfg");
    // The fixture's sections end at gauge01, so the new entry gets number 02. The \r\n in the
    // searched text checks that the added line has the same line end as the rest of the file.
    EXPECT_NE(panel.find("Gauge02=TaviskMobile!AirbusZADOveriz, 0, 0, 1, 1\r\n"), std::string::npos)
        << panel;
    // The other aircraft's panel is untouched.
    EXPECT_EQ(readAll(sim.root() + "/SimObjects/Airplanes/Prop/panel/panel.cfg").find("Tavisk"),
              std::string::npos);
}

// The panel names the gauge now, but the simulator has no file to load: one more line says so.
TEST_F(Dialog, ReportSaysWhenTheSimulatorHasNoGaugeFile) {
    // Takes away the file that SetUp wrote but leaves the panels complete. Both "Correctly added"
    // lines must still come, with the extra line after them.
    std::filesystem::remove(sim.root() + "/Gauges/TaviskMobile.dll");
    useSettingsFolder(sim.root());
    host.open(dlg);
    ASSERT_TRUE(waitForScan());
    ASSERT_TRUE(host.select(1002, "Orrimel"));
    // Model and variation are left at the first entries, J1 and Blue, whose panel has both a 2D
    // and a 3D section.
    host.click(1010);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].caption, "Report");
    // The message writes the folder with the platform's own separators. On Windows make_preferred
    // turns each '/' of the joined path into '\\'; on POSIX it changes nothing.
    EXPECT_EQ(
        host.messages()[0].text,
        "Tavisk Mobile Data collector gauge:\n- Correctly added to the 2D Panel.\n- Correctly "
        "added to the 3D Panel (virtual cockpit)\n- TaviskMobile.dll is not in " +
            std::filesystem::path(sim.root() + "/Gauges").make_preferred().string() +
            ": the simulator cannot load the gauge. Run the setup program again, or copy "
            "it there.\n");
}

TEST_F(Dialog, ChangeFolder) {
    host.open(dlg);
    host.pump();
    // Cancelled: nothing happens.
    host.answerFolder(std::nullopt);
    // The answer must be set before the click, because the folder browser is asked while the click
    // is handled.
    host.click(1001);
    ASSERT_EQ(host.browserTitles().size(), 1u);
    EXPECT_EQ(host.browserTitles()[0], "Select P3D installation folder");
    EXPECT_TRUE(host.messages().empty());

    // A folder without the simulator's program.
    host.answerFolder(dir.file("elsewhere"));
    host.click(1001);
    // One message in total means that the cancelled attempt before added none. The folder
    // "elsewhere" is only a path and was not created, so a folder that does not exist gets this
    // same text.
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text,
              "The 'Prepar3D.exe' file could not be found in this folder.\nIt may be the wrong "
              "folder.");
    EXPECT_EQ(host.messages()[0].caption, "Folder Error");
    EXPECT_EQ(host.messages()[0].icon, MessageIcon::Error);
    // A refused folder must not replace the location shown, which is still the empty one from the
    // start.
    EXPECT_EQ(host.text(1000), "");

    // The right one (its program in the case a Windows copy may have) is stored and scanned.
    std::filesystem::rename(sim.root() + "/Prepar3D.exe", sim.root() + "/PREPAR3D.EXE");
    host.answerFolder(sim.root());
    host.click(1001);
    EXPECT_EQ(host.text(1000), sim.root());
    // LastUsedVer stands first because opening the dialog wrote it. P3DDir joins it only now that
    // a folder has been accepted, and the refused one has left no trace.
    EXPECT_TRUE(tavisk_test::sameProfileText(
        readAll(user.settingsFile()), "[GENERAL]\nLastUsedVer=P3D\nP3DDir=" + sim.root() + "\n"));
    ASSERT_TRUE(waitForScan());
    EXPECT_EQ(host.items(1002).size(), 2u);
}

TEST_F(Dialog, FolderChangeDuringAScanShowsOnlyTheNewFolder) {
    SimulatorTree other(dir.file("Other"));
    other.write("Prepar3D.exe", "");
    // Each of the 200 aircraft has a manufacturer of its own, so results left from this tree would
    // push the manufacturer list far above the two expected at the end.
    for (int i = 0; i < 200; ++i) {
        std::string a = "SimObjects/Airplanes/A" + std::to_string(i);
        other.write(a + "/aircraft.cfg",
                    SimulatorTree::fltsim(0, "t", "Maker" + std::to_string(i), "M", "V"));
        other.write(a + "/panel/panel.cfg", SimulatorTree::panelCfg(1, false));
    }
    useSettingsFolder(other.root());
    host.open(dlg);
    // Change straight away, whether the first scan has finished or not.
    host.answerFolder(sim.root());
    host.click(1001);
    ASSERT_TRUE(waitForScan());
    // One more pump gives a late notice from the first scan the chance to arrive before the lists
    // are checked.
    host.pump();
    EXPECT_EQ(host.items(1002).size(), 2u);
    EXPECT_EQ(host.items(1002)[0], "Kest");
    // The library counts variations, three of the Jet and one of the Prop, while list 1002 shows
    // each manufacturer once. That is why 4 stands here and 2 above.
    EXPECT_EQ(dlg.library().count(), 4u);
}

TEST_F(Dialog, CloseButtonEndsTheDialog) {
    // With a folder known, opening starts a scan. The click below does not wait for it, so the
    // dialog may have to end while the scan is still running.
    useSettingsFolder(sim.root());
    host.open(dlg);
    host.click(2);
    ASSERT_TRUE(host.result().has_value());
    // The result is the id of the button that ended the dialog.
    EXPECT_EQ(*host.result(), 2);
    host.close();
    // Once the dialog is closed, no scan may go on working for it.
    EXPECT_FALSE(dlg.scanRunning());
}

// The setup program opens the dialog on the simulator it installed to: its kind comes from the
// program in the folder, so a pilot of any of the three adds the gauge through the dialog.
TEST(DialogStartFolder, OpensOnTheSimulatorFoundThere) {
    // One row for each simulator kind. The name in the browser title can differ from the one in
    // the settings file: fs9.exe is stored as fs9 but shown as FS2004.
    struct Case {
        const char* program;
        const char* lastUsed;
        const char* settingsKey;
        const char* browserName;
        const char* aircraft;
    };
    for (const Case& k :
         {Case{"fs9.exe", "fs9", "fs9Dir", "FS2004", "Aircraft/Jet"},
          Case{"FSX.EXE", "FSX", "FSXDir", "FSX", "SimObjects/Airplanes/Jet"},
          Case{"Prepar3D.exe", "P3D", "P3DDir", "P3D", "SimObjects/Airplanes/Jet"}}) {
        SCOPED_TRACE(k.program);
        updater::setLogSink(quietLog);
        // Folders, settings and dialog are made anew for each row, so nothing one kind stored can
        // help the next.
        tavisk_test::TempDir dir;
        tavisk_test::UserFolders user{dir};
        // A folder outside any Windows code page but one: found, stored and read back.
        SimulatorTree sim{dir.file("Симуляторы")};
        sim.write(k.program, "");
        // Written in lower case on purpose. If the gauge file were looked up by exact case, the
        // report below would get the extra line saying that it is missing.
        sim.write("gauges/taviskmobile.dll", "");
        const std::string jet = k.aircraft;
        sim.write(jet + "/aircraft.cfg", SimulatorTree::fltsim(0, "Jet", "Orrimel", "J1", "Blue"));
        sim.write(jet + "/panel/panel.cfg", SimulatorTree::panelCfg(2, true));
        // The folder comes in through the constructor alone; neither the settings nor the registry
        // names one.
        updater::CTaviskMobilePanelUpdaterDlg dlg(sim.root());
        HeadlessHost host;
        host.open(dlg);
        EXPECT_FALSE(dlg.startRefused());
        EXPECT_EQ(host.text(1000), sim.root());
        // The folder's key comes before LastUsedVer here, the reverse of the ChangeFolder test,
        // because a start folder is stored during opening. For the first row the text is
        // [GENERAL], fs9Dir= with the root, then LastUsedVer=fs9.
        EXPECT_TRUE(tavisk_test::sameProfileText(
            readAll(user.settingsFile()), std::string("[GENERAL]\n") + k.settingsKey + "=" +
                                              sim.root() + "\nLastUsedVer=" + k.lastUsed + "\n"))
            << readAll(user.settingsFile());
        ASSERT_TRUE(host.pumpUntil([&] { return !dlg.scanRunning() && host.isEnabled(1002); }));
        EXPECT_EQ(host.items(1002), (Items{"Orrimel"}));
        EXPECT_EQ(host.text(1004), "Blue");
        host.click(1010);
        ASSERT_EQ(host.messages().size(), 1u);
        EXPECT_EQ(host.messages()[0].caption, "Report");
        EXPECT_EQ(host.messages()[0].text,
                  "Tavisk Mobile Data collector gauge:\n- Correctly added to the 2D Panel.\n"
                  "- Correctly added to the 3D Panel (virtual cockpit)\n");
        std::string panel = readAll(sim.root() + "/" + jet + "/panel/panel.cfg");
        // No look was chosen, so the preselected Boeing 737 decides the gauge name.
        EXPECT_NE(panel.find("TaviskMobile!BoeingZADOveriz, 0, 0, 1, 1\r\n"), std::string::npos)
            << panel;
        // "Change..." asks for this kind's folder.
        host.answerFolder(std::nullopt);
        host.click(1001);
        // The whole list is compared, so this also shows that the browser was not opened at the
        // start, when the folder was already given.
        EXPECT_EQ(host.browserTitles(),
                  (Items{std::string("Select ") + k.browserName + " installation folder"}));
        host.close();
        updater::setLogSink(nullptr);
    }
}

TEST(DialogStartFolder, AFolderWithoutASimulatorIsSaidAndNoDialogShows) {
    tavisk_test::TempDir dir;
    tavisk_test::UserFolders user{dir};
    const std::string downloads = dir.file("Downloads");
    // This folder exists but holds no simulator program, while "nowhere" is not created at all.
    // The two get different messages.
    tavisk_test::writeAll(downloads + "/setup.exe", "");
    for (const std::string& folder : {downloads, dir.file("nowhere")}) {
        SCOPED_TRACE(folder);
        HeadlessHost host;
        host.setScript([](HeadlessHost& h) { h.click(1010); });  // never reached
        updater::CTaviskMobilePanelUpdaterApp app(host, folder);
        // A refused start gives exit code 1; a dialog that ran and was closed gives 0, as the next
        // test shows.
        EXPECT_EQ(app.run(), 1);
        ASSERT_EQ(host.messages().size(), 1u);
        EXPECT_EQ(host.messages()[0].text,
                  folder == downloads ? "No simulator the panel updater knows is in " + downloads +
                                            ": none of fs9.exe, fsx.exe, Prepar3D.exe is there."
                                      : "The simulator folder does not exist: " + folder);
        EXPECT_EQ(host.messages()[0].caption, "Folder Error");
        EXPECT_EQ(host.messages()[0].icon, MessageIcon::Error);
        // A refused folder must leave no settings behind, not even the LastUsedVer line that
        // opening a dialog writes.
        EXPECT_FALSE(std::filesystem::exists(user.settingsFile()));
    }
}

TEST(DialogApp, RunsTheDialogModally) {
    tavisk_test::TempDir dir;
    tavisk_test::UserFolders user{dir};
    HeadlessHost host;
    bool scripted = false;
    // The script runs inside app.run while the dialog is up, and its click on button 2 ends the
    // dialog. The flag is needed because expectations in a script that did not run would go
    // unnoticed.
    host.setScript([&](HeadlessHost& h) {
        scripted = true;
        EXPECT_EQ(h.text(1008), "Boeing 737");
        h.click(2);
    });
    updater::CTaviskMobilePanelUpdaterApp app(host);
    // The exit code is 0 although the dialog ended with 2. The button id is read from the host
    // instead.
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(scripted);
    EXPECT_EQ(host.result(), 2);
}

// The resource script and the table the other toolkits lay out from hold the same dialog.
TEST(DialogTemplate, ResourceScriptMatchesTheTable) {
    std::ifstream in(buildpaths::inSource("updater/win32/panel_updater.rc"));
    ASSERT_TRUE(in) << "resource script not found";
    std::stringstream text;
    text << in.rdbuf();
    const std::string rc = text.str();
    EXPECT_NE(rc.find("DIALOGEX 0, 0, 291, 273"), std::string::npos);
    EXPECT_NE(rc.find("CAPTION \"Tavisk Mobile Panel Updater\""), std::string::npos);
    EXPECT_NE(rc.find("FONT 8, \"MS Shell Dlg\""), std::string::npos);

    // The script uses names where the table has numbers. ids.at throws for a name not listed here,
    // so a control with a new name needs an entry in this map.
    const std::map<std::string, int> ids = {{"IDC_STATIC", -1},   {"IDC_LOCATION", 1000},
                                            {"IDC_CHANGE", 1001}, {"IDC_MANUFACTURER", 1002},
                                            {"IDC_MODEL", 1003},  {"IDC_VARIATION", 1004},
                                            {"IDC_STATUS", 1005}, {"IDC_LOOK", 1008},
                                            {"IDC_ADD", 1010},    {"IDCANCEL", 2}};
    // Matches a control with a label on a single line. LTEXT "Name",IDC_STATIC,7,9,40,8 would give
    // kind LTEXT, label Name, id IDC_STATIC, then x 7, y 9, width 40 and height 8.
    const std::regex withText(
        R"rx(^\s*(GROUPBOX|LTEXT|PUSHBUTTON)\s+"([^"]*)",(\w+),(\d+),(\d+),(\d+),(\d+))rx");
    // These kinds carry no label, so the id is group 2 and the numbers start at group 3, one
    // earlier than above.
    const std::regex withoutText(R"rx(^\s*(EDITTEXT|COMBOBOX)\s+(\w+),(\d+),(\d+),(\d+),(\d+))rx");
    // Counts matched controls and serves as the position in the table, so script and table must
    // list the controls in the same order.
    size_t index = 0;
    std::istringstream lines(rc);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        std::string kind, label, id;
        int x, y, w, h;
        if (std::regex_search(line, m, withText)) {
            kind = m[1], label = m[2], id = m[3];
            x = std::stoi(m[4]), y = std::stoi(m[5]), w = std::stoi(m[6]), h = std::stoi(m[7]);
        } else if (std::regex_search(line, m, withoutText)) {
            kind = m[1], id = m[2];
            x = std::stoi(m[3]), y = std::stoi(m[4]), w = std::stoi(m[5]), h = std::stoi(m[6]);
        } else {
            // Lines that are not controls, such as the caption and font lines, are passed over
            // without moving the index.
            continue;
        }
        // Stops before reading past the table when the script has more controls than it. The check
        // after the loop covers the opposite case.
        ASSERT_LT(index, std::size(updater::kDialogControls)) << line;
        const updater::ControlTemplate& t = updater::kDialogControls[index++];
        SCOPED_TRACE(line);
        EXPECT_EQ(ids.at(id), t.id);
        // For edit fields and combo boxes the label stays empty, so the table must hold an empty
        // text for them too.
        EXPECT_EQ(label, t.text);
        EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{t.x, t.y, t.width, t.height}));
        const std::map<std::string, updater::ControlKind> kinds = {
            {"GROUPBOX", updater::ControlKind::GroupBox},
            {"LTEXT", updater::ControlKind::Label},
            {"PUSHBUTTON", updater::ControlKind::Button},
            {"EDITTEXT", updater::ControlKind::Edit},
            {"COMBOBOX", updater::ControlKind::DropDownList}};
        EXPECT_EQ(kinds.at(kind), t.kind);
    }
    EXPECT_EQ(index, std::size(updater::kDialogControls));
}

}  // namespace
