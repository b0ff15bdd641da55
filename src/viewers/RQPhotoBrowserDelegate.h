#pragma once

#include "RQPhoto.h"

#include <QString>
#include <optional>

class RQCaptionView;
class RQPhotoBrowser;

// The photo browser's data source. The two counts-and-pages operations are
// required; the others are optional: the defaults stand for a data source
// that does not have them.
class RQPhotoBrowserDelegate
{
public:
    virtual ~RQPhotoBrowserDelegate() = default;

    virtual quint64 numberOfPhotosInPhotoBrowser(RQPhotoBrowser *browser) = 0;
    // The page source of index, or none.
    virtual RQPhotoPtr photoBrowserPhotoAtIndex(RQPhotoBrowser *browser, quint64 index) = 0;

    // Whether this data source gives thumbnails; only then is the grid offered.
    virtual bool hasThumbPhotos() const { return false; }
    virtual RQPhotoPtr photoBrowserThumbPhotoAtIndex(RQPhotoBrowser *browser, quint64 index) { return nullptr; }
    // A caption view for the page (the browser takes it), or none.
    virtual RQCaptionView *photoBrowserCaptionViewForPhotoAtIndex(RQPhotoBrowser *browser, quint64 index)
    {
        return nullptr;
    }
    // A title in place of "i / n"; nullopt: not given.
    virtual std::optional<QString> photoBrowserTitleForPhotoAtIndex(RQPhotoBrowser *browser, quint64 index)
    {
        return std::nullopt;
    }
    virtual void photoBrowserDidDisplayPhotoAtIndex(RQPhotoBrowser *browser, quint64 index) {}
    // True when the data source handled the action button itself.
    virtual bool photoBrowserActionButtonPressedForPhotoAtIndex(RQPhotoBrowser *browser, quint64 index)
    {
        return false;
    }
    // nullopt: the data source keeps no selection.
    virtual std::optional<bool> photoBrowserIsPhotoSelectedAtIndex(RQPhotoBrowser *browser, quint64 index)
    {
        return std::nullopt;
    }
    virtual void photoBrowserPhotoAtIndexSelectedChanged(RQPhotoBrowser *browser, quint64 index, bool selected) {}
    // True when the data source closes the browser itself after Done.
    virtual bool photoBrowserDidFinishModalPresentation(RQPhotoBrowser *browser) { return false; }
};
