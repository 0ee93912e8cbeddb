// Where the program's windows appear on a real X server with a window
// manager: a window with no place of its own is placed by the window
// manager (its title bar on the screen), and copies started one after the
// other do not hide each other.
#include "tests/gui/frame_fixture.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Placed {
    int x = -1, y = -1; // the client area's top-left corner on the screen
};

class PlacementTest : public FramedWindowTest {
  protected:
    void SetUp() override {
        FramedWindowTest::SetUp();
        if (!UnderWindowManager()) GTEST_SKIP() << "only a window manager places windows";
        std::ofstream(dir_ + "/kelvane.ini") << "[TERM]\nModemSetup=ATZ\n";
    }
    void TearDown() override {
        for (auto& p : programs_) {
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(5000);
        }
        FramedWindowTest::TearDown();
    }
    // Starts the program and waits for its new visible window; returns the
    // window's id (0 when none came).
    QString Start(const QStringList& args) {
        QStringList before = Windows();
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(KELVANE_PROGRAM, args);
        programs_.push_back(std::move(p));
        QString found;
        PumpUntil(
            [&] {
                for (const QString& id : Windows())
                    if (!before.contains(id)) found = id;
                return !found.isEmpty();
            },
            30000);
        // It is placed and then holds still.
        Placed last = Where(found), now;
        for (int still = 0, i = 0; still < 5 && i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            now = Where(found);
            still = now.x == last.x && now.y == last.y ? still + 1 : 0;
            last = now;
        }
        return found;
    }
    static QString Run(const QStringList& args) {
        QProcess p;
        p.start("xdotool", args);
        p.waitForFinished(10000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    static QStringList Windows() {
        return Run({"search", "--onlyvisible", "--class", "kelvane"})
            .split('\n', Qt::SkipEmptyParts);
    }
    static Placed Where(const QString& id) {
        Placed at;
        if (id.isEmpty()) return at;
        for (const QString& line : Run({"getwindowgeometry", "--shell", id}).split('\n')) {
            if (line.startsWith("X=")) at.x = line.mid(2).toInt();
            if (line.startsWith("Y=")) at.y = line.mid(2).toInt();
        }
        return at;
    }
    std::vector<std::unique_ptr<QProcess>> programs_;
};

} // namespace

TEST_F(PlacementTest, AWindowStartedWithACommandLineKeepsItsTitleBarOnTheScreen) {
    QString id = Start({"-i", QString::fromStdString(dir_ + "/kelvane.ini")});
    ASSERT_FALSE(id.isEmpty()) << "no window";
    Placed at = Where(id);
    // The window manager's title bar is above the client area.
    EXPECT_GT(at.y, 0);
    EXPECT_GE(at.x, 0);
}

TEST_F(PlacementTest, CopiesCascadeInsteadOfStacking) {
    QString first = Start({});
    ASSERT_FALSE(first.isEmpty()) << "no first window";
    QString second = Start({});
    ASSERT_FALSE(second.isEmpty()) << "no second window";
    Placed a = Where(first), b = Where(second);
    EXPECT_GT(a.y, 0);
    EXPECT_GT(b.x, a.x) << "the copy lies on the first window";
    EXPECT_GT(b.y, a.y);
}
