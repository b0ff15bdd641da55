/*
 * Draws one grid thumbnail and keeps it in step with its photo through notifications. The grid
 * controller hands it a photo; setPhoto picks the loading or failure look, and displayImage puts
 * up the picture once there is one. Progress, end-of-load and display notifications are broadcast,
 * so each handler first checks that the sender is this cell's own photo. Mouse events pass through
 * a drag tracker, so that a drag does not count as a tap.
 */
#include "RQGridCell.h"

#include "CircularProgressView.h"
#include "NotificationCenter.h"
#include "RQGridViewController.h"
#include "RQPhotoBrowser.h"
#include "RQScrollView.h"
#include "ViewerArt.h"
#include "ViewerNotifications.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QtMath>

RQGridCell::RQGridCell(QWidget *parent) : QWidget(parent), m_tracker(new RQDragTracker)
{
    setObjectName(QStringLiteral("gridCell"));
    setAttribute(Qt::WA_StyledBackground, true);
    // White level 0.12.
    setStyleSheet(QStringLiteral("RQGridCell { background: rgb(31, 31, 31); }"));

    m_imageView = new QLabel(this);
    m_imageView->setObjectName(QStringLiteral("gridImageView"));
    // The label covers the whole cell, so without this it would sit between the mouse and the
    // cell's own press handlers.
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_imageView->setAlignment(Qt::AlignCenter);
    auto *pressEffect = new QGraphicsOpacityEffect(m_imageView);
    pressEffect->setOpacity(1.0);
    // The effect is switched on just while pressed; at rest the label is painted directly, without
    // the extra offscreen pass.
    pressEffect->setEnabled(false);
    m_imageView->setGraphicsEffect(pressEffect);

    m_selectedButton = new QPushButton(this);
    m_selectedButton->setObjectName(QStringLiteral("gridSelectedButton"));
    m_selectedButton->setFocusPolicy(Qt::NoFocus);
    showSelectionMark();
    m_selectedButton->setIconSize(QSize(26, 26));
    // The mark sits in the top right corner of the button.
    m_selectedButton->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; padding-left: 18px; padding-bottom: 18px; }"));
    // The padding leaves 44 - 18 = 26 pixels each way, exactly the icon, at the top right of a
    // larger touch area.
    m_selectedButton->setGeometry(0, 0, 44, 44);
    m_selectedButton->hide();
    // Reacts to pressed, not clicked, so the selection flips as the button goes down.
    connect(m_selectedButton, &QPushButton::pressed, this, [this] { selectionButtonPressed(); });

    m_loadingIndicator = new CircularProgressView(this);
    m_loadingIndicator->setObjectName(QStringLiteral("gridLoadingIndicator"));
    m_loadingIndicator->setGeometry(0, 0, 40, 40);
    m_loadingIndicator->setThicknessRatio(0.1);
    m_loadingIndicator->setRoundedCorners(false);

    auto &center = NotificationCenter::defaultCenter();
    center.addObserver(this, ViewerNotification::Progress,
                       [this](const Notification &n) { setProgressFromNotification(n); });
    center.addObserver(this, ViewerNotification::LoadingDidEnd,
                       [this](const Notification &n) { handleLoadingDidEnd(n); });
    center.addObserver(this, ViewerNotification::DisplayImage, [this](const Notification &n) {
        if (m_photo && n.object.value<QObject *>() == m_photo.get())
            displayImage();
    });
}

RQGridCell::~RQGridCell()
{
    // The observers capture this, so they must be gone before the cell is.
    NotificationCenter::defaultCenter().removeObserver(this);
    delete m_tracker;
}

void RQGridCell::resizeEvent(QResizeEvent *)
{
    layoutSubviews();
}

void RQGridCell::layoutSubviews()
{
    m_imageView->setGeometry(rect());
    // Refits the stored original to the new size; scaling the pixmap already shown would lose
    // detail at each resize.
    showPicture(m_picture);
    m_loadingIndicator->move(qFloor(float(width() - m_loadingIndicator->width()) / 2),
                             qFloor(float(height() - m_loadingIndicator->height()) / 2));
    m_selectedButton->move(width() - m_selectedButton->width(), 0);
    if (m_loadingError)
        m_loadingError->move(qFloor(float(width() - m_loadingError->width()) / 2),
                             qFloor(float(height() - m_loadingError->height()) / 2));
}

void RQGridCell::showPicture(const QImage &image)
{
    m_picture = image;
    if (image.isNull() || size().isEmpty()) {
        m_imageView->setPixmap(QPixmap());
        return;
    }
    // Aspect fill, clipped to the cell.
    const QImage filled = image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // In a 100 by 100 cell a 400 by 200 picture is scaled to 200 by 100, and the crop starts at x
    // = 50, cutting equally from both sides.
    const QRect crop((filled.width() - width()) / 2, (filled.height() - height()) / 2, width(), height());
    m_imageView->setPixmap(QPixmap::fromImage(filled.copy(crop)));
}

// Dropping the photo makes the notification handlers ignore late news of the old page. Index,
// selection and selection mode keep their old values here, so configureCell has to set them again
// for the new item.
void RQGridCell::prepareForReuse()
{
    m_photo.reset();
    m_gridController = nullptr;
    showPicture(QImage());
    m_loadingIndicator->setProgress(0);
    m_selectedButton->hide();
    hideImageFailure();
}

void RQGridCell::setPhoto(const RQPhotoPtr &photo)
{
    m_photo = photo;
    if (!photo) {
        // With no photo there is nothing to wait for, so the failure picture appears at once.
        showImageFailure();
        return;
    }
    if (photo->underlyingImage().isNull())
        showLoadingIndicator();
    else
        hideLoadingIndicator();
}

void RQGridCell::displayImage()
{
    showPicture(m_photo ? m_photo->underlyingImage() : QImage());
    // The one place that can show the selection button, so a cell still loading or failed after
    // reuse has no mark to press.
    m_selectedButton->setVisible(m_selectionMode);
    hideImageFailure();
}

void RQGridCell::showSelectionMark()
{
    m_selectedButton->setIcon(
        ViewerArt::imageNamed(m_isSelected ? QStringLiteral("RQPhotoBrowser.bundle/images/ImageSelectedSmallOn.png")
                                           : QStringLiteral("RQPhotoBrowser.bundle/images/ImageSelectedSmallOff.png")));
}

void RQGridCell::setIsSelected(bool selected)
{
    m_isSelected = selected;
    showSelectionMark();
}

void RQGridCell::selectionButtonPressed()
{
    // The cell changes its own mark first and then tells the browser, which is reached through the
    // grid controller and may be absent.
    const bool selected = !m_isSelected;
    setIsSelected(selected);
    if (m_gridController && m_gridController->browser())
        m_gridController->browser()->setPhotoSelectedAtIndex(selected, m_index);
}

void RQGridCell::showLoadingIndicator()
{
    m_loadingIndicator->setProgress(0);
    m_loadingIndicator->show();
    hideImageFailure();
}

void RQGridCell::hideLoadingIndicator()
{
    m_loadingIndicator->hide();
}

void RQGridCell::showImageFailure()
{
    if (!m_loadingError) {
        m_loadingError = new QLabel(this);
        m_loadingError->setObjectName(QStringLiteral("gridLoadingError"));
        m_loadingError->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        const QPixmap picture = ViewerArt::imageNamed(QStringLiteral("RQPhotoBrowser.bundle/images/ImageError.png"));
        m_loadingError->setPixmap(picture);
        m_loadingError->resize(picture.size());
        // A child made after its parent is on screen stays hidden until shown explicitly.
        m_loadingError->show();
    }
    hideLoadingIndicator();
    // Clears any earlier picture, which would otherwise stay visible behind the error mark.
    showPicture(QImage());
    m_loadingError->move(qFloor(float(width() - m_loadingError->width()) / 2),
                         qFloor(float(height() - m_loadingError->height()) / 2));
}

void RQGridCell::hideImageFailure()
{
    if (m_loadingError) {
        m_loadingError->hide();
        m_loadingError->deleteLater();
        // Cleared at once although the label is deleted later, so a new failure in the same event
        // loop turn builds a fresh label and does not reuse the dying one.
        m_loadingError = nullptr;
    }
}

void RQGridCell::setProgressFromNotification(const Notification &notification)
{
    // The object here is a map holding "photo" and "progress", unlike the other two notifications,
    // whose object is the photo itself.
    const QVariantMap info = notification.object.toMap();
    if (!m_photo || info.value(QStringLiteral("photo")).value<QObject *>() != m_photo.get())
        return;
    m_loadingIndicator->setProgress(qBound(0.0, info.value(QStringLiteral("progress")).toDouble(), 1.0));
}

void RQGridCell::handleLoadingDidEnd(const Notification &notification)
{
    if (!m_photo || notification.object.value<QObject *>() != m_photo.get())
        return;
    // The end of loading carries no result; whether it failed is read from the photo, which has no
    // picture in that case.
    if (!m_photo->underlyingImage().isNull())
        displayImage();
    else
        showImageFailure();
    hideLoadingIndicator();
}

void RQGridCell::setPressed(bool pressed)
{
    m_pressed = pressed;
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_imageView->graphicsEffect())) {
        effect->setOpacity(pressed ? 0.6 : 1.0);
        effect->setEnabled(pressed);
    }
}

void RQGridCell::mousePressEvent(QMouseEvent *event)
{
    setPressed(true);
    m_tracker->press(event->globalPosition());
    event->accept();
}

void RQGridCell::mouseMoveEvent(QMouseEvent *event)
{
    if (m_tracker->move(this, event->globalPosition()))
        setPressed(false);
    event->accept();
}

void RQGridCell::mouseReleaseEvent(QMouseEvent *event)
{
    // The tracker is told of the release before any test, so its press ends even when the pointer
    // is outside the cell.
    const bool dragged = m_tracker->release(event->globalPosition());
    setPressed(false);
    event->accept();
    // Selecting makes the browser hide the grid, so this stays last and no member is used after
    // it.
    if (!dragged && rect().contains(event->position().toPoint()) && m_gridController)
        m_gridController->didSelectItem(m_index);
}
