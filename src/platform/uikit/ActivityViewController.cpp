/*
 * Offers actions for the first of the shared items in an ActionSheet and carries out the chosen
 * one. presentFrom() turns activityTypes() into button titles; the sheet's handler maps the button
 * index back to a type, runs perform() and passes the result to finish(). finish() reports to the
 * completion once and then schedules the controller's own deletion, so a controller is good for
 * one presentation.
 */
#include "ActivityViewController.h"

#include "ActionSheet.h"
#include "Localization.h"
#include "PhotoLibrary.h"
#include "UrlOpener.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

ActivityViewController::ActivityViewController(const QList<QUrl> &activityItems, QObject *parent)
    : QObject(parent), m_items(activityItems)
{
}

ActivityViewController::~ActivityViewController()
{
    if (m_sheet)
        m_sheet->deleteLater();
}

QString ActivityViewController::localFile() const
{
    if (m_items.isEmpty())
        return QString();
    const QUrl &item = m_items.constFirst();
    if (item.scheme() == QLatin1String("assets-library"))
        return PhotoLibrary::shared().filePathForAssetUrl(item.toString());
    // A file address that names a folder or a missing file counts as no local file, so it is
    // offered only Open and Copy.
    if (item.isLocalFile() && QFileInfo(item.toLocalFile()).isFile())
        return item.toLocalFile();
    return QString();
}

QStringList ActivityViewController::activityTypes() const
{
    QStringList types;
    if (!localFile().isEmpty())
        types = {Open, ShowInFolder, Copy, SaveToCameraRoll};
    else if (!m_items.isEmpty() && m_items.constFirst().isValid())
        types = {Open, Copy};
    for (const QString &excluded : m_excluded)
        types.removeAll(excluded);
    return types;
}

void ActivityViewController::presentFrom(QWidget *view)
{
    if (m_sheet || m_finished || !view)
        return;
    const QStringList types = activityTypes();
    QStringList titles;
    for (const QString &type : types)
        titles << localized(QStringLiteral("activity_") + type);
    // The sheet belongs to the window, not to this object, so the handler must check that the
    // controller still exists. It keeps its own copy of the types, so the indexes match the
    // buttons even if the exclusions change later. With {Open, Copy}, 0 and 1 are actions and 2 is
    // Cancel.
    QPointer<ActivityViewController> self(this);
    m_sheet = new ActionSheet(QString(), localized("Cancel"), titles, [self, types](ActionSheet *, int index) {
        if (!self)
            return;
        if (index >= 0 && index < types.size())
            self->finish(types.at(index), self->perform(types.at(index)));
        else
            self->finish(QString(), false);
    });
    m_sheet->setObjectName(QStringLiteral("activitySheet"));
    m_sheet->showFromView(view);
}

bool ActivityViewController::perform(const QString &type)
{
    const QString file = localFile();
    const QUrl item = file.isEmpty() ? (m_items.isEmpty() ? QUrl() : m_items.constFirst()) : QUrl::fromLocalFile(file);
    if (type == Open)
        return UrlOpener::open(item);
    if (type == ShowInFolder)
        return !file.isEmpty() && UrlOpener::open(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
    if (type == Copy) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard || !item.isValid())
            return false;
        auto *data = new QMimeData;
        data->setUrls({item});
        // Gives targets that take only text something to paste: the path for a file, the address
        // otherwise. The clipboard takes ownership of the data.
        data->setText(file.isEmpty() ? item.toString() : file);
        clipboard->setMimeData(data);
        return true;
    }
    if (type == SaveToCameraRoll && !file.isEmpty()) {
        PhotoLibrary &library = PhotoLibrary::shared();
        const QString error = PhotoLibrary::isVideoFileName(file) ? library.saveVideoFile(file, nullptr)
                                                                  : library.saveImageFile(file, nullptr);
        return error.isEmpty();
    }
    return false;
}

void ActivityViewController::finish(const QString &type, bool completed)
{
    if (m_finished)
        return;
    // Set before the completion runs, so that a call back into presentFrom() or finish() from
    // there has no effect.
    m_finished = true;
    m_sheet = nullptr;
    if (m_completion)
        m_completion(type, completed);
    deleteLater();
}
