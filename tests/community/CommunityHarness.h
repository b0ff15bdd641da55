#pragma once

#include "HUD.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "ViewController.h"
#include "Window.h"

#include <QByteArray>
#include <QStringList>
#include <memory>

// A window with a navigation stack whose root is an empty screen, for pushing
// a community screen the way the square would.
struct CommunityHarness
{
    CommunityHarness()
    {
        MainScreen::reset();
        window = std::make_unique<Window>();
        root = new ViewController();
        nav = new NavigationController(root);
        window->setRootViewController(nav);
        window->show();
    }
    ~CommunityHarness() { window.reset(); }

    void push(ViewController *screen) { nav->pushViewController(screen, false); }

    // Texts of the HUDs over view (any view of the window when null) that are
    // not on their way out.
    QStringList hudTexts(QWidget *view = nullptr) const
    {
        QStringList texts;
        QWidget *in = view ? view : window.get();
        for (HUD *hud : in->findChildren<HUD *>()) {
            if (!hud->isHiding())
                texts << hud->text();
        }
        return texts;
    }

    std::unique_ptr<Window> window;
    ViewController *root = nullptr;
    NavigationController *nav = nullptr;
};

// Points the community server (API and web pages) at base for the scope.
struct CommunityServerUrl
{
    explicit CommunityServerUrl(const QString &base) : old(qgetenv("ZORVIK_SERVER_URL"))
    {
        qputenv("ZORVIK_SERVER_URL", base.toUtf8());
    }
    ~CommunityServerUrl() { qputenv("ZORVIK_SERVER_URL", old); }
    QByteArray old;
};
