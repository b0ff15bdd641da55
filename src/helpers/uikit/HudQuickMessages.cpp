/*
 * Puts short messages over a view, or over the window that lastWindow picks when the caller names
 * none. The error and success calls all end in showIconView, which builds the icon label and
 * starts the timed hide; showMessage ends in showMessageToView, which starts no timer. With
 * neither a view nor a window, nothing is shown and the caller gets null.
 */
#include "HudQuickMessages.h"

#include "HUD.h"
#include "ImageAssets.h"
#include "Window.h"

#include <QApplication>
#include <QLabel>

QWidget *HudQuickMessages::lastWindow()
{
    // The loop does not stop at the first match, so the last Window in Qt's list wins; the key
    // window is used only when the list holds no Window.
    QWidget *last = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<Window *>(w))
            last = w;
    }
    return last ? last : Window::keyWindow();
}

HUD *HudQuickMessages::showIconView(const QString &text, const QString &icon, QWidget *view)
{
    if (!view)
        view = lastWindow();
    if (!view)
        return nullptr;
    HUD *hud = HUD::addHUDTo(view, text, HUD::CustomView);
    auto *image = new QLabel();
    image->setObjectName(QStringLiteral("hudIcon"));
    image->setProperty("iconName", icon);
    const QPixmap pixmap = ImageAssets::imageNamed(icon);
    image->setPixmap(pixmap);
    // A null pixmap has no size and would shrink the label to nothing, so an unknown icon still
    // takes 37 x 37, the size of the drawn icons.
    image->setFixedSize(pixmap.isNull() ? QSize(37, 37) : pixmap.size());
    hud->setCustomView(image);
    hud->hideAfterDelay(700);
    return hud;
}

HUD *HudQuickMessages::showErrorToView(const QString &error, QWidget *view)
{
    return showIconView(error, QStringLiteral("error.png"), view);
}

HUD *HudQuickMessages::showSuccessToView(const QString &success, QWidget *view)
{
    return showIconView(success, QStringLiteral("success.png"), view);
}

HUD *HudQuickMessages::showError(const QString &error)
{
    return showErrorToView(error, nullptr);
}

HUD *HudQuickMessages::showSuccess(const QString &success)
{
    return showSuccessToView(success, nullptr);
}

HUD *HudQuickMessages::showMessageToView(const QString &message, QWidget *view)
{
    if (!view)
        view = lastWindow();
    if (!view)
        return nullptr;
    HUD *hud = HUD::addHUDTo(view, message, HUD::Indeterminate);
    hud->setDimBackground(true);
    return hud;
}

HUD *HudQuickMessages::showMessage(const QString &message)
{
    return showMessageToView(message, nullptr);
}

void HudQuickMessages::hideHUDForView(QWidget *view)
{
    // Without a view there is nothing to search, as before: nothing is hidden.
    if (view)
        HUD::hideHUDForView(view);
}

void HudQuickMessages::hideHUD()
{
    hideHUDForView(nullptr);
}
