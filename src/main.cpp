#include "NavigationController.h"
#include "ViewController.h"
#include "Window.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvik"));
    QApplication::setOrganizationName(QStringLiteral("Zorvik"));

    Window window;
    auto *root = new ViewController();
    root->setTitle(QStringLiteral("Zorvik"));
    auto *layout = new QVBoxLayout(root);
    layout->addWidget(new QLabel(QStringLiteral("Zorvik"), root), 0, Qt::AlignCenter);
    window.setRootViewController(new NavigationController(root));
    window.show();
    return app.exec();
}
