#pragma once
// The entry of a Qt Test executable of the desktop windows: the application is set
// up as the program sets it up, and no window closing may end the application
// between test functions.
#include <QApplication>
#include <QtTest>

#include "app/program.h"

#define VESKARO_QTEST_MAIN(TestClass)                          \
    int main(int argc, char** argv) {                          \
        QApplication app(argc, argv);                          \
        SetUpProgram();                                        \
        QApplication::setQuitOnLastWindowClosed(false);        \
        TestClass test;                                        \
        return QTest::qExec(&test, argc, argv);                \
    }
