#pragma once

#include <QString>

class HUD;
class QWidget;

// One-line HUD messages. Without a view they go on the application's last
// window. Icon messages hide themselves after 0.7 s; a progress message stays
// until its caller hides it.
class HudQuickMessages
{
public:
    static HUD *showIconView(const QString &text, const QString &icon, QWidget *view);
    static HUD *showErrorToView(const QString &error, QWidget *view);
    static HUD *showSuccessToView(const QString &success, QWidget *view);
    static HUD *showError(const QString &error);
    static HUD *showSuccess(const QString &success);
    static HUD *showMessageToView(const QString &message, QWidget *view);
    static HUD *showMessage(const QString &message);
    static void hideHUDForView(QWidget *view);
    static void hideHUD();

    static QWidget *lastWindow();
};
