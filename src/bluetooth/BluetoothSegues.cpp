/*
 * Makes screens from identifiers and pushes them on the navigation stack found by walking up from
 * the source view. perform joins the two: it finds the stack, makes the screen, lets the caller
 * fill it and pushes it, giving nullptr when the stack or the identifier is unknown.
 */
#include "BluetoothSegues.h"

#include "DeviceTableViewController.h"
#include "DeviceViewController.h"
#include "FileTableViewController.h"
#include "NavigationController.h"
#include "SUOTAParamsViewController.h"
#include "SUOTAViewController.h"

namespace BluetoothSegues {

ViewController *instantiate(const QString &identifier)
{
    if (identifier == Start)
        return new DeviceTableViewController();
    if (identifier == ShowConnected)
        return new DeviceViewController();
    if (identifier == ShowFiles)
        return new FileTableViewController();
    if (identifier == ShowParameters)
        return new SUOTAParamsViewController();
    if (identifier == ShowUpdate)
        return new SUOTAViewController();
    return nullptr;
}

ViewController *perform(ViewController *source, const QString &identifier,
                        const std::function<void(ViewController *)> &prepare)
{
    NavigationController *nav = navigationFor(source);
    if (!nav)
        return nullptr;
    // Made only once a stack is found, so the early return above leaves no screen behind without
    // an owner.
    ViewController *destination = instantiate(identifier);
    if (!destination)
        return nullptr;
    if (prepare)
        prepare(destination);
    nav->pushViewController(destination, true);
    return destination;
}

NavigationController *navigationFor(QWidget *view)
{
    // Starts with the view itself, so a screen's own stack wins over an outer one; a null view
    // skips the loop.
    for (QWidget *w = view; w; w = w->parentWidget()) {
        if (auto *vc = qobject_cast<ViewController *>(w)) {
            // A screen without a stack does not end the search; its parents are tried next.
            if (vc->navigationController())
                return vc->navigationController();
        }
    }
    return nullptr;
}

void popToRoot(QWidget *view)
{
    // A view outside any stack is left as it is.
    if (NavigationController *nav = navigationFor(view))
        nav->popToRootViewControllerAnimated(true);
}

} // namespace BluetoothSegues
