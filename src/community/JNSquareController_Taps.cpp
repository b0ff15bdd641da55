// Where the square's taps lead: the category list, the photo browser, the hot
// photos, the player and the store from the carousel, the settings and the
// album.
#include "JNSquareController.h"

#include "AlbumHelper.h"
#include "AlertView.h"
#include "Clock.h"
#include "Endpoints.h"
#include "JNFirstSquareProperties.h"
#include "JsonModelMapper.h"
#include "Localization.h"
#include "PhotoLibrary.h"
#include "Routes.h"
#include "ViewController.h"
#include "WebAddress.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QUrl>

// Builds the category list's address by adding the encoded id to the API base: an id whose text is
// 12 ends the address with typeId=12, and an ampersand inside an id would be written %26 and stay
// part of the value.
QString JNSquareController::categoryURLString(const QVariant &typeId)
{
    // A number is written as its decimal text (none beyond 64 bits); the id
    // cannot add parameters.
    const QString id = JsonModelMapper::numberText(typeId);
    // Both values go in through one arg call, which replaces the markers in a single pass. With
    // two chained calls, a percent sequence in the text put in first could be taken for a marker.
    // The encoded id is plain ASCII, so reading it as Latin-1 loses nothing.
    return QStringLiteral("%1/video/levelPage?typeId=%2")
        .arg(Endpoints::communityApiBase(), QString::fromLatin1(QUrl::toPercentEncoding(id)));
}

// Section 0 holds the categories and section 1 the hot photos; other sections do nothing. The row
// is checked against the model as it is now, not as it was when the grid was filled.
void JNSquareController::collectionViewDidSelectItem(int section, int row)
{
    if (!m_object)
        return;
    if (section == 0) {
        const QVariantList &types = m_object->typeInfoData();
        if (row < 0 || row >= types.size())
            return;
        const QVariantMap item = types.at(row).toMap();
        QVariantMap args;
        args.insert(QStringLiteral("title"), item.value(QStringLiteral("typeName")).toString());
        // The id travels twice: encoded inside the address, and as its own plain text under
        // "type".
        args.insert(QStringLiteral("url"), categoryURLString(item.value(QStringLiteral("typeId"))));
        args.insert(QStringLiteral("type"), item.value(QStringLiteral("typeId")).toString());
        push(Routes::create(Route::CommunityCategory, args));
        return;
    }
    if (section == 1) {
        if (row < 0 || row >= m_object->picInfoData().size())
            return;
        // Refills m_photos before it is handed over. The list gets one entry for each hot photo,
        // so the tapped row is also the index in the browser: with the second of three addresses
        // refused, row 2 still opens the third picture.
        hotPhotosButtonsClicked();
        QVariantMap args;
        args.insert(QStringLiteral("urls"), m_photos);
        args.insert(QStringLiteral("index"), row);
        push(Routes::create(Route::PhotoBrowser, args));
    }
}

// Rebuilds the list from the current model. It is cleared first, so repeated taps do not pile up
// entries, and without a model it stays empty.
void JNSquareController::hotPhotosButtonsClicked()
{
    m_photos.clear();
    if (!m_object)
        return;
    // Only web pictures: a server's address never opens (and offers to share)
    // a file of this phone. A refused one keeps its place, without a picture.
    for (const QVariant &item : m_object->picInfoData()) {
        const QString address = item.toMap().value(QStringLiteral("picUrl")).toString();
        m_photos << (WebAddress::isWeb(address) ? address : QString());
    }
}

// An empty text stands both for an index out of range and for a picture whose address was refused.
QString JNSquareController::photoAtIndex(int index) const
{
    return index >= 0 && index < m_photos.size() ? m_photos.at(index) : QString();
}

void JNSquareController::newMoreButtonClicked()
{
    push(Routes::create(Route::CommunityHotPhotos));
}

void JNSquareController::scrollPagingViewWithButtons(QAbstractButton *sender)
{
    if (!sender || !m_object)
        return;
    // The button's "tag" property is the item's position in the carousel data. A button without
    // one reads as 0, the first item.
    const int tag = sender->property("tag").toInt();
    const QVariantList &items = m_object->indexCarouselData();
    if (tag < 0 || tag >= items.size())
        return;
    const QVariantMap item = items.at(tag).toMap();
    const QVariant type = item.value(QStringLiteral("type"));
    // Only the texts "2" (a video) and "3" (the store) open anything.
    if (type.typeId() != QMetaType::QString)
        return;
    if (type.toString() == QLatin1String("2")) {
        QVariantMap args;
        args.insert(QStringLiteral("title"), item.value(QStringLiteral("name")).toString());
        args.insert(QStringLiteral("url"), item.value(QStringLiteral("url")).toString());
        args.insert(QStringLiteral("shareUrl"), item.value(QStringLiteral("shareUrl")).toString());
        args.insert(QStringLiteral("image"), item.value(QStringLiteral("thumbnailUrl")).toString());
        push(Routes::create(Route::MediaPlayer, args));
    } else if (type.toString() == QLatin1String("3")) {
        push(Routes::create(Route::CommunityStore));
    }
}

// Opens the player with the same four arguments as a carousel video, but takes the title and
// address from "videoName" and "videoUrl" and looks at no type.
void JNSquareController::recommendationContentButtonsClicked(int tag)
{
    if (!m_object)
        return;
    const QVariantList &items = m_object->recommendData();
    if (tag < 0 || tag >= items.size())
        return;
    const QVariantMap item = items.at(tag).toMap();
    QVariantMap args;
    args.insert(QStringLiteral("title"), item.value(QStringLiteral("videoName")).toString());
    args.insert(QStringLiteral("url"), item.value(QStringLiteral("videoUrl")).toString());
    args.insert(QStringLiteral("shareUrl"), item.value(QStringLiteral("shareUrl")).toString());
    args.insert(QStringLiteral("image"), item.value(QStringLiteral("thumbnailUrl")).toString());
    push(Routes::create(Route::MediaPlayer, args));
}

void JNSquareController::naviRightButtonClicked()
{
    push(Routes::create(Route::CommunitySettings));
    restButton(m_settingsButton);
}

// Only row 1 is handled here. The album is looked up, and created if missing, before its screen
// opens; an error shows an alert and the screen is not pushed.
void JNSquareController::tableViewDidSelectRow(int row)
{
    if (row != 1 || !m_mineTable)
        return;
    // Held weakly, since the row may be gone by the time the delayed answer uses it.
    QPointer<QWidget> cell = m_mineTable->findChild<QWidget *>(QStringLiteral("mineRow1"));
    AlbumHelper::addZorvikAlbumForIOS8();
    const QString albumName = AlbumHelper::zorvikAlbumName();
    // The error stays empty when the album already exists, so creation is tried only for a missing
    // one.
    const QString error =
        PhotoLibrary::shared().albumExists(albumName) ? QString() : PhotoLibrary::shared().createAlbum(albumName);
    // The library answers later, as the phone's does.
    QPointer<JNSquareController> self(this);
    Clock::singleShot(0, this, [self, cell, error] {
        if (!self)
            return;
        if (!error.isEmpty()) {
            auto *alert = new AlertView(localized("effect_save_file_error"),
                                        localized("effect_save_file_error_message"), localized("sns_confirm"), {});
            alert->show();
            return;
        }
        self->push(Routes::create(Route::CommunityAlbum));
        self->restButton(cell);
    });
}
