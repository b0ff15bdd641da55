#pragma once

#include "JNFatherNavigationController.h"
#include "RQPhoto.h"
#include "RQPhotoBrowser.h"
#include "RQScrollView.h"
#include "RQZoomingScrollView.h"
#include "TestEnv.h"
#include "ViewController.h"
#include "Window.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <memory>

// Pictures and clips the viewer tests show.
namespace ViewerTest {

// A picture with a number on it, so a screenshot tells pages apart.
inline QImage numberedPicture(const QSize &size, int number, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(qMax(10, size.height() / 4));
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    p.setPen(QPen(Qt::white, qMax(2, size.width() / 60)));
    p.drawRect(image.rect().adjusted(4, 4, -5, -5));
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// A one-second clip made with the ffmpeg the project installs; empty when it cannot.
inline QString makeClip(const QString &folder, const QString &name)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("testsrc=size=320x240:rate=5:duration=1"),
                                            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QString();
    return path;
}

// A data source over a fixed list of page sources, counting what it is asked.
class Source : public RQPhotoBrowserDelegate
{
public:
    QList<RQPhotoPtr> photos;
    QList<RQPhotoPtr> thumbs;
    bool giveThumbs = false;
    int countAsked = 0;
    QList<quint64> displayed;

    quint64 numberOfPhotosInPhotoBrowser(RQPhotoBrowser *) override
    {
        ++countAsked;
        return quint64(photos.size());
    }
    RQPhotoPtr photoBrowserPhotoAtIndex(RQPhotoBrowser *, quint64 index) override
    {
        return index < quint64(photos.size()) ? photos.at(qsizetype(index)) : nullptr;
    }
    bool hasThumbPhotos() const override { return giveThumbs; }
    RQPhotoPtr photoBrowserThumbPhotoAtIndex(RQPhotoBrowser *, quint64 index) override
    {
        return index < quint64(thumbs.size()) ? thumbs.at(qsizetype(index)) : nullptr;
    }
    void photoBrowserDidDisplayPhotoAtIndex(RQPhotoBrowser *, quint64 index) override { displayed.push_back(index); }

    void fillWithPictures(int count, const QSize &size = QSize(600, 450))
    {
        for (int i = 0; i < count; ++i) {
            const QColor colour = QColor::fromHsv((i * 47) % 360, 160, 150);
            photos.push_back(RQPhoto::photoWithImage(numberedPicture(size, i + 1, colour)));
            thumbs.push_back(RQPhoto::photoWithImage(numberedPicture(QSize(120, 120), i + 1, colour)));
        }
    }
};

// A shown window with the one navigation stack and a root screen below the browser.
struct Screen
{
    std::unique_ptr<Window> window;
    JNFatherNavigationController *nav = nullptr;
    ViewController *root = nullptr;

    Screen()
    {
        window = std::make_unique<Window>();
        root = new ViewController();
        root->setTitle(QStringLiteral("Square"));
        nav = new JNFatherNavigationController(root);
        window->setRootViewController(nav);
        window->show();
    }
    // Pushes the browser as every opener does and waits until it takes scrolls.
    void open(RQPhotoBrowser *browser, quint64 index, bool indexAgain)
    {
        browser->setCurrentPhotoIndex(index);
        nav->pushViewController(browser, true);
        browser->showNextPhotoAnimated(true);
        browser->showPreviousPhotoAnimated(true);
        if (indexAgain)
            browser->setCurrentPhotoIndex(index);
    }
};

inline RQZoomingScrollView *currentPage(RQPhotoBrowser *browser)
{
    return browser->pageDisplayedAtIndex(browser->currentIndex());
}

// A drag over the view the user touches, in steps. The view moves with the
// pages under the finger, so each step is aimed at the same screen point a
// finger would be at.
inline void drag(QWidget *touched, QPoint delta, QPoint from = QPoint(-1, -1))
{
    if (from == QPoint(-1, -1))
        from = QPoint(touched->width() / 2, touched->height() / 2);
    const QPoint startGlobal = touched->mapToGlobal(from);
    QTest::mousePress(touched, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(touched, touched->mapFromGlobal(startGlobal + delta * step / 10));
    QTest::mouseRelease(touched, Qt::LeftButton, {}, touched->mapFromGlobal(startGlobal + delta));
}

inline void dragPage(RQZoomingScrollView *page, int dx)
{
    drag(page->tapView(), QPoint(dx, 0));
}

} // namespace ViewerTest
