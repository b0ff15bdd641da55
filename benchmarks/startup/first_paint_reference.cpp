// The start-up benchmark's reference: a bare Qt Widgets program that shows one
// black window of the application's size and reports its first paint with the
// application's own probe.
#include "FirstPaintProbe.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstPaintProbe::installIfAsked(app);
    QWidget window;
    window.resize(375, 667);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    window.setPalette(palette);
    window.show();
    return app.exec();
}
