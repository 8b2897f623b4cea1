#pragma once
// The entry of a Qt Test executable of the desktop windows: the program's resources
// (icons) are linked in a static library and must be registered by hand, and no
// window closing may end the application between test functions.
#include <QApplication>
#include <QtTest>

#define VESKARO_QTEST_MAIN(TestClass)                          \
    int main(int argc, char** argv) {                          \
        Q_INIT_RESOURCE(resources);                            \
        QApplication app(argc, argv);                          \
        QApplication::setQuitOnLastWindowClosed(false);        \
        TestClass test;                                        \
        return QTest::qExec(&test, argc, argv);                \
    }
