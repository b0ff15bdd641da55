#pragma once

#include "FullScreenPhotoViewer.h"

#include <QObject>
#include <QPointer>

class ActionSheet;
class LongPressGestureRecognizer;

// The full-screen photo viewer's save-to-album addition: a press held for
// 0.2 s on the photo offers "保存到相册", which saves the loaded picture into
// the album "zorvik" and then reports how the save went. Shorter presses reach
// the viewer's own tap handling once the press has failed.
class PhotoViewerSaveToAlbum : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMinimumPressMs = 200;

    // Attaches the addition to every viewer made from now on. Idempotent.
    static void install();
    static void uninstall();
    static bool isInstalled();

    // The addition of viewer, or nothing.
    static PhotoViewerSaveToAlbum *of(FullScreenPhotoViewer *viewer);

    FullScreenPhotoViewer *viewer() const { return m_viewer; }
    LongPressGestureRecognizer *recognizer() const { return m_recognizer; }

    void handleLongPress(LongPressGestureRecognizer *recognizer);
    void actionSheetClickedButtonAtIndex(ActionSheet *sheet, int buttonIndex);

private:
    explicit PhotoViewerSaveToAlbum(FullScreenPhotoViewer *viewer);
    void saveCurrentPhoto();

    QPointer<FullScreenPhotoViewer> m_viewer;
    LongPressGestureRecognizer *m_recognizer = nullptr;
};
