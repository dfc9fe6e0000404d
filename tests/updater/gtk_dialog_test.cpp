// The GTK dialog on a virtual X display: it shows with its layout and closes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/updater/fixture_tree.h"
#include "tests/updater/user_folders.h"
#include "updater/dialog_template.h"
#include "updater/gtk/gtk_host.h"
#include "updater/panel_updater_dlg.h"

namespace {

// An Xvfb server of our own, on the first free display it finds.
class VirtualDisplay {
  public:
    // The test on pid_ matters because kill treats 0 and -1 as whole groups of processes, not as
    // one child. Waiting after the signal reaps the server, so no zombie is left.
    ~VirtualDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Empty on success, else why no display could be had.
    std::string start() {
        // The child writes the display number to fds[1] and the parent reads it from fds[0].
        int fds[2];
        if (::pipe(fds) != 0) {
            return "pipe failed";
        }
        pid_ = ::fork();
        if (pid_ < 0) {
            return "fork failed";
        }
        if (pid_ == 0) {
            ::close(fds[0]);
            // Keeps the server's own output out of the test output. The display number is not
            // affected, as it goes through the pipe.
            int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                ::dup2(devnull, 1);
                ::dup2(devnull, 2);
            }
            // The write end stays open across execlp under the same number, which is passed to
            // Xvfb as text.
            std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                     "1024x768x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        // The 30 second limit applies to each wait for data, so a server that starts but stays
        // silent ends the loop too.
        pollfd p{fds[0], POLLIN, 0};
        // Xvfb writes the display number once it accepts clients.
        while (::poll(&p, 1, 30000) > 0) {
            char c;
            // A read of no bytes means that the pipe was closed. Since the parent has closed its
            // own write end, this happens as soon as a child whose exec failed exits, without
            // waiting out the time limit.
            if (::read(fds[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            // Digits are gathered up to the line end: the bytes 9, 9 and a newline give "99" and
            // so DISPLAY ":99".
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            return "Xvfb did not start (is the xvfb package installed?)";
        }
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        return {};
    }

  private:
    // -1 means that there is no child to stop.
    pid_t pid_ = -1;
};

TEST(GtkDialog, ShowsAndCloses) {
    // Declared before the host so that it is destroyed after it, and the server outlives the GTK
    // side.
    VirtualDisplay display;
    std::string why = display.start();
    if (!why.empty()) {
        GTEST_SKIP() << "no display server for the GTK dialog: " << why;
    }
    ::setenv("NO_AT_BRIDGE", "1", 1);
    tavisk_test::TempDir dir;
    tavisk_test::UserFolders user{dir};

    // GTK takes argc and argv by pointer and may change them, hence writable copies that live as
    // long as the host.
    int argc = 1;
    char name[] = "gtk_dialog_test";
    char* args[] = {name, nullptr};
    char** argv = args;
    updater::GtkHost host(&argc, &argv);
    if (!host.initialise()) {
        GTEST_SKIP() << "GTK cannot open the virtual display " << std::getenv("DISPLAY");
    }

    bool shown = false;
    host.setOnShown([&](updater::GtkHost& h) {
        shown = true;
        EXPECT_TRUE(gtk_widget_get_visible(h.window()));
        EXPECT_TRUE(gtk_widget_get_mapped(h.window()));
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(h.window())), "Tavisk Mobile Panel Updater");
        EXPECT_EQ(h.text(updater::kLookList), "Boeing 737");
        EXPECT_FALSE(h.isEnabled(updater::kManufacturerList));
        for (int id : {1000, 1001, 1002, 1003, 1004, 1005, 1008, 1010, 2}) {
            EXPECT_NE(h.widget(id), nullptr) << id;
        }
        // Laid out from dialog units: the window is the dialog's size, nothing pushes it wider.
        GtkAllocation window;
        gtk_widget_get_allocation(h.window(), &window);
        EXPECT_EQ(window.width, updater::dluToPixelsX(updater::kDialogWidth));
        EXPECT_EQ(window.height, updater::dluToPixelsY(updater::kDialogHeight));
        GtkAllocation close;
        gtk_widget_get_allocation(h.widget(updater::kCloseButton), &close);
        // Position and width are given as plain dialog units and not read from the table, so a
        // moved button shows up here.
        EXPECT_EQ(close.x, updater::dluToPixelsX(234));
        EXPECT_EQ(close.y, updater::dluToPixelsY(252));
        EXPECT_EQ(close.width, updater::dluToPixelsX(50));
        // TAVISK_SCREENSHOT=file.png keeps a picture of the window for a look by eye.
        if (const char* shot = std::getenv("TAVISK_SCREENSHOT")) {
            // Handles waiting events first, so the controls are drawn before the picture is taken.
            while (gtk_events_pending()) {
                gtk_main_iteration();
            }
            GdkWindow* w = gtk_widget_get_window(h.window());
            GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w),
                                                           gdk_window_get_height(w));
            // Without a picture the file is left out and the test goes on. The pixbuf belongs to
            // the caller and must be released.
            if (pixbuf != nullptr) {
                gdk_pixbuf_save(pixbuf, shot, "png", nullptr, nullptr);
                g_object_unref(pixbuf);
            }
        }
        // Has to be the last step, because it ends the dialog that the checks above look at.
        // doModal then returns the button's id.
        gtk_button_clicked(GTK_BUTTON(h.widget(updater::kCloseButton)));
    });
    // Should the hook never run, close after a generous wait rather than hang.
    guint guard = g_timeout_add_seconds(
        60,
        [](gpointer data) -> gboolean {
            // -2 differs from the close button's id, so a run ended by this timer fails the result
            // check.
            static_cast<updater::GtkHost*>(data)->endDialog(-2);
            return G_SOURCE_REMOVE;
        },
        &host);

    updater::CTaviskMobilePanelUpdaterDlg dialog;
    int result = dialog.doModal(host);
    // The timer holds a pointer to host, so it must be gone before host is destroyed.
    g_source_remove(guard);
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, updater::kCloseButton);
    EXPECT_EQ(host.window(), nullptr);
}

}  // namespace
