#pragma once

#include "HUD.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "Paths.h"
#include "ViewController.h"
#include "Window.h"

#include <QDir>
#include <QSettings>
#include <memory>

// A window with a navigation stack whose root is an empty screen, for pushing
// the screen under test the way another screen would.
struct ScreenHarness
{
    ScreenHarness()
    {
        MainScreen::reset();
        window = std::make_unique<Window>();
        root = new ViewController();
        nav = new NavigationController(root);
        window->setRootViewController(nav);
        window->show();
    }
    ~ScreenHarness() { window.reset(); }

    void push(ViewController *screen) { nav->pushViewController(screen, false); }

    // Texts of the HUDs shown anywhere in the window.
    QStringList hudTexts() const
    {
        QStringList texts;
        for (HUD *hud : window->findChildren<HUD *>()) {
            if (!hud->isHiding())
                texts << hud->text();
        }
        return texts;
    }

    std::unique_ptr<Window> window;
    ViewController *root = nullptr;
    NavigationController *nav = nullptr;
};

// Writes one value into the settings file's endpoints group.
inline void setEndpoint(const QString &key, const QString &value)
{
    QSettings file(QDir(Paths::ensure(Paths::config())).filePath(QStringLiteral("zorvik.ini")), QSettings::IniFormat);
    file.setValue(QStringLiteral("endpoints/") + key, value);
    file.sync();
}

// Points the community server at base for the test's life.
struct ServerUrl
{
    explicit ServerUrl(const QString &base) : old(qgetenv("ZORVIK_SERVER_URL"))
    {
        qputenv("ZORVIK_SERVER_URL", base.toUtf8());
    }
    ~ServerUrl() { qputenv("ZORVIK_SERVER_URL", old); }
    QByteArray old;
};
