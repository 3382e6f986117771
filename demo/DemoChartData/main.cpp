// DemoChartData ROOT [YYYY-MM-DD]: writes the demo market's chart files under an installation
// tree for the days before the given day (today when none is given).

#include "DemoChartData.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: DemoChartData ROOT [YYYY-MM-DD]\n");
        return 2;
    }
    const QDate today = args.size() == 3 ? QDate::fromString(args[2], Qt::ISODate) : QDate::currentDate();
    if (!today.isValid()) {
        std::fprintf(stderr, "DemoChartData: bad date %s\n", qPrintable(args[2]));
        return 2;
    }
    QString error;
    if (!WriteDemoChartData(args[1], today, &error)) {
        std::fprintf(stderr, "DemoChartData: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
