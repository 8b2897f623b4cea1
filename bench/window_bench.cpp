// The desktop window's search, timed as a whole process next to veskaro-grep: it
// opens the main window on the offscreen platform, types the targets and keywords,
// presses Find! with sheet names searched too, and ends once the window has shown
// every row and enabled its search panel again.
//
//   veskaro_window_bench KEYWORDS TARGET...
//
// Prints the rows it shows on standard output (one line each) and the time the
// search took on standard error.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/Unit1.h"
#include "app/program.h"
#include "ui_Unit1.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s KEYWORDS TARGET...\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpProgram();
    TForm1 form({});
    form.show();
    Ui::TForm1& ui = *form.form();
    QStringList targets;
    for (int i = 2; i < argc; ++i) targets << QString::fromLocal8Bit(argv[i]);
    ui.memoFile->setPlainText(targets.join(QLatin1Char('\n')));
    ui.edtSearchword->setText(QString::fromLocal8Bit(argv[1]));
    ui.chkSheetname->setChecked(true);

    QElapsedTimer clock;
    // When the last row was shown: the window stays disabled until its timer frees
    // the ended run, up to a second later.
    qint64 lastRowMs = -1;
    QObject::connect(ui.ListView1->model(), &QAbstractItemModel::rowsInserted,
                     [&] { lastRowMs = clock.elapsed(); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The window frees an ended run's worker on its timer, which may come first.
        if ((form.worker() && form.worker()->IsRunning()) || !ui.pnlSearchContainer->isEnabled()) return;
        const qint64 ms = clock.elapsed();
        QTreeWidget* list = ui.ListView1;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            std::printf("%s\t%s\n", qUtf8Printable(list->topLevelItem(row)->text(0)),
                        qUtf8Printable(list->topLevelItem(row)->text(1)));
        std::fprintf(stderr, "%d rows in %lld ms (the last shown at %lld ms)\n", list->topLevelItemCount(),
                     static_cast<long long>(ms), static_cast<long long>(lastRowMs));
        app.quit();
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        form.btnSearchClick();
        poll.start(1);
    });
    return app.exec();
}
