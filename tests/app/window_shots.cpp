// Takes the pictures of the desktop windows for the documentation: the main window
// after a search, and the progress window as that search passes a workbook.
//
//     veskaro_window_shots <folder> <keywords> <main.png> [<progress.png> <book>]
//
// The language is the one in the user's settings, as when the program starts. The
// progress window is taken the moment the search adds a row for <book> and shows a
// percentage. Meant for a real display (scripts/screenshots.sh runs it under Xvfb).
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

#include "app/program.h"
#include "tests/app/app_fixture.h"
#include "tests/app/fake_prompts.h"
#include "windows/ProgressUnit.h"

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "veskaro_window_shots: %s\n", what);
    return 1;
}

bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(apptest::kSearchTimeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetUpProgram();
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() != 3 && args.size() != 5) return fail("usage: <folder> <keywords> <main.png> [<progress.png> <book>]");

    // The pictures show a search that reads its files, whatever an earlier one left
    // in an index; and the user's cache is not the place for the examples' entries.
    QTemporaryDir cache;
    if (!cache.isValid()) return fail("no temporary folder for the index");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));

    FakePrompts prompts;
    TForm1 form({}, &prompts);
    form.Timer1()->stop();
    // Wide enough for the six columns of a row to be read whole.
    form.resize(900, 560);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return fail("the main window was not shown");

    bool progressTaken = args.size() == 3;
    if (!progressTaken) {
        QObject::connect(apptest::ui(form).ListView1->model(), &QAbstractItemModel::rowsInserted, &form, [&] {
            if (progressTaken || !form.progress() || form.progress()->lblBook()->text() != args[4]) return;
            if (form.progress()->Label1()->text().isEmpty()) return;
            progressTaken = form.progress()->grab().save(args[3]);
        });
    }
    apptest::search(form, args[0], args[1]);
    if (!form.worker()) return fail(qPrintable(QStringLiteral("the search did not start: ") + prompts.calls.join("; ")));
    if (!waitFor([&] { return apptest::idle(form); })) return fail("the search did not end");
    form.Timer1Timer();  // the progress window goes, as it would a moment later
    QTest::qWait(300);
    if (!prompts.calls.isEmpty()) return fail(qPrintable(prompts.calls.join("; ")));
    if (!progressTaken) return fail("no row for the progress picture's workbook");
    if (!form.grab().save(args[2])) return fail("cannot write the main window's picture");
    std::printf("%s: %d rows\n", qPrintable(args[2]), apptest::ui(form).ListView1->topLevelItemCount());
    form.close();
    return 0;
}
