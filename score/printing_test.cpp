// The printer as Score & Analysis uses it, when the spooler cannot help: one
// that takes the connection and never answers (a socket that listens and never
// accepts, as a stopped cupsd does), and none at all. The status query says
// busy for the first and not selected for the second; it and the hand-over of
// a job come back, each in about a second, where
// libcups' own calls would wait a minute or more; the screen is brought up to
// date before either waits. The waits below allow a few times that second:
// they tell a bounded wait from a hang, they do not measure speed.
#include "kit/test_support.h"
#include "testing/silent_socket.h"
#include "testing/temp_dir.h"

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>

namespace {

constexpr int HANG_MS = 3000;

long long now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

class Printing : public KitTest {
protected:
    std::string dir;
    int listener = -1;

    void SetUp() override
    {
        KitTest::SetUp();
        std::string tmpl = temp_path("printing_test.XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        setenv("HOME", dir.c_str(), 1);
        unsetenv("LPDEST");
        unsetenv("PRINTER");
        headless_set_printer_status(-1);
    }
    void TearDown() override
    {
        if (listener >= 0) close(listener);
        unsetenv("CUPS_SERVER");
        ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
    }
    // A spooler's socket that takes connections into its backlog and never
    // answers them.
    void silent_spooler()
    {
        std::string path = dir + "/cups.sock";
        listener = silent_socket(path);
        ASSERT_GE(listener, 0);
        fcntl(listener, F_SETFL, O_NONBLOCK);
        setenv("CUPS_SERVER", path.c_str(), 1);
    }
    // Has anyone connected to the silent spooler?
    bool connection_waiting() const
    {
        int c = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
        if (c < 0) return false;
        close(c);
        return true;
    }
};

TEST_F(Printing, ASpoolerThatNeverAnswersIsBusyAndTheJobDoesNotHoldTheProgram)
{
    silent_spooler();
    int presents = headless_present_count();
    long long start = now_ms();
    int status = printer_status_byte();
    long long query_ms = now_ms() - start;
    EXPECT_FALSE(status & PRINTER_NOT_BUSY) << "busy";
    EXPECT_LT(query_ms, HANG_MS) << "the status query hangs";
    EXPECT_GT(headless_present_count(), presents) << "the screen is brought up to date before the wait";
    EXPECT_TRUE(connection_waiting()) << "the spooler of CUPS_SERVER was not asked";
    RecordProperty("busy_query_ms", static_cast<int>(query_ms));

    // the job goes on without the program: printer_close comes back, the job
    // still on its way
    ASSERT_TRUE(printer_open());
    ASSERT_TRUE(printer_write("report\r\n", 8));
    start = now_ms();
    EXPECT_TRUE(printer_close());
    long long close_ms = now_ms() - start;
    EXPECT_LT(close_ms, HANG_MS) << "the hand-over of the job hangs";
    RecordProperty("job_hand_over_ms", static_cast<int>(close_ms));
}

// No spooler reachable at all is no printer selected, not a busy one: the
// socket named by CUPS_SERVER is missing, or is there and refuses (nobody
// listens on it any more, as after cupsd has ended).
TEST_F(Printing, NoSpoolerReachableIsNotSelected)
{
    struct reach_case {
        const char *what;
        bool leave_dead_socket;
    };
    for (const reach_case c : {reach_case{"no socket", false}, reach_case{"connection refused", true}}) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/nobody-listens.sock";
        unlink(path.c_str());
        if (c.leave_dead_socket) {
            int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            struct sockaddr_un addr = {};
            addr.sun_family = AF_UNIX;
            strcpy(addr.sun_path, path.c_str());
            ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
            close(fd);  // bound and never listened on: connecting is refused
        }
        setenv("CUPS_SERVER", path.c_str(), 1);
        long long start = now_ms();
        EXPECT_EQ(printer_status_byte() & (PRINTER_NOT_BUSY | PRINTER_SELECTED), PRINTER_NOT_BUSY);
        EXPECT_LT(now_ms() - start, HANG_MS);
        // a job that cannot be handed over fails
        ASSERT_TRUE(printer_open());
        ASSERT_TRUE(printer_write("report\r\n", 8));
        EXPECT_FALSE(printer_close());
    }
}

TEST_F(Printing, TheStreamIsOpenOnlyBetweenOpenAndClose)
{
    setenv("CUPS_SERVER", (dir + "/nobody-listens.sock").c_str(), 1);
    EXPECT_FALSE(printer_write("x", 1));
    EXPECT_FALSE(printer_close());
    ASSERT_TRUE(printer_open());
    EXPECT_TRUE(printer_write("x", 1));
    printer_close();
    EXPECT_FALSE(printer_write("x", 1));
    EXPECT_FALSE(printer_close());
}

}  // namespace
