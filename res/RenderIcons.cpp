// Writes the application icon for the desktop's icon theme: <folder>/<n>x<n>/apps/tolvane.png
// for every size the theme expects, each exactly as the program itself shows its icon at that
// size, and <folder>/scalable/apps/tolvane.svg, the drawing.
//
//   tolvane_render_icons <folder>
#include "res/Pictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // Drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QIcon icon = tolvane::ApplicationIcon();
    int failures = 0;
    for (int n : tolvane::IconThemeSizes()) {
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(n);
        QPixmap pixmap = icon.pixmap(QSize(n, n), 1.0);
        if (!QDir().mkpath(apps) || pixmap.size() != QSize(n, n) ||
            !pixmap.save(apps + "/tolvane.png", "PNG")) {
            std::fprintf(stderr, "cannot write the %dx%d icon\n", n, n);
            ++failures;
        }
    }
    const QString scalable = folder + "/scalable/apps";
    QFile::remove(scalable + "/tolvane.svg");
    if (!QDir().mkpath(scalable) ||
        !QFile::copy(":/icons/tolvane.svg", scalable + "/tolvane.svg")) {
        std::fprintf(stderr, "cannot write the scalable icon\n");
        ++failures;
    }
    QFile::setPermissions(scalable + "/tolvane.svg", QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ReadGroup | QFile::ReadOther);
    return failures == 0 ? 0 : 1;
}
