// The login module loaded by name into a host program, as the communications process loads it.
#include "LoginTestRoot.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

QString RunHost(const QString& scenario) {
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    host.setProcessEnvironment(env);
    host.start(QString(ZEL_BINARY_DIR) + "/tests/bin/LoginHost",
               {QString::fromStdString(ShippedRoot()), QString(ZEL_BINARY_DIR) + "/Bin", scenario});
    EXPECT_TRUE(host.waitForFinished(30000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    return QString::fromUtf8(host.readAllStandardOutput());
}

} // namespace

TEST(LoginModule, HostLoadsTheModuleByNameAndHearsTheResults) {
    // Automatic login: Login runs at creation with the stored id, the password reaches the record.
    EXPECT_EQ(RunHost("auto"), "window class hidden\nresult 1 user H123456789\npassword kept\n");
    // A close request: the user gave up.
    EXPECT_EQ(RunHost("close"), "window class hidden\nresult 2 user H123456789\npassword kept\n");
}
