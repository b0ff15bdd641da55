/*
 * Declares the grid's thumbnail cell, which its controller creates, fills and reuses for other
 * items. The setters for index, controller and selection mode merely store values, while setPhoto
 * and displayImage change what is seen. The cell shares ownership of its photo but holds the
 * controller weakly.
 */
#pragma once

#include "RQPhoto.h"

#include <QPointer>
#include <QWidget>

class CircularProgressView;
class QLabel;
class QPushButton;
class RQGridViewController;
struct Notification;

// One square thumbnail of the browser's grid: the page source's picture
// filling the cell, a circular progress while it loads, the failure picture
// when it cannot, and a selection mark in selection mode. A tap opens the page.
class RQGridCell : public QWidget
{
    Q_OBJECT
public:
    explicit RQGridCell(QWidget *parent = nullptr);
    ~RQGridCell() override;

    RQGridViewController *gridController() const { return m_gridController; }
    void setGridController(RQGridViewController *grid) { m_gridController = grid; }
    quint64 index() const { return m_index; }
    void setIndex(quint64 index) { m_index = index; }
    RQPhotoPtr photo() const { return m_photo; }
    void setPhoto(const RQPhotoPtr &photo);
    bool selectionMode() const { return m_selectionMode; }
    // Takes effect at the next displayImage, so it must be set before that call.
    void setSelectionMode(bool mode) { m_selectionMode = mode; }
    bool isSelected() const { return m_isSelected; }
    // Changes the mark without telling the browser; selectionButtonPressed does both.
    void setIsSelected(bool selected);

    QLabel *imageView() const { return m_imageView; }
    CircularProgressView *loadingIndicator() const { return m_loadingIndicator; }
    QLabel *loadingError() const { return m_loadingError; }
    QPushButton *selectedButton() const { return m_selectedButton; }

    void prepareForReuse();
    void displayImage();
    void selectionButtonPressed();
    void showLoadingIndicator();
    void hideLoadingIndicator();
    void showImageFailure();
    void hideImageFailure();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void layoutSubviews();
    void setPressed(bool pressed);
    void showSelectionMark();
    void setProgressFromNotification(const Notification &notification);
    void handleLoadingDidEnd(const Notification &notification);
    void showPicture(const QImage &image);

    QLabel *m_imageView;
    // Null unless the failure picture is up; layoutSubviews tests it before moving it.
    QPointer<QLabel> m_loadingError;
    CircularProgressView *m_loadingIndicator;
    QPushButton *m_selectedButton;
    bool m_selectionMode = false;
    bool m_isSelected = false;
    // Turns null when the controller is destroyed, so taps and selection check it first.
    QPointer<RQGridViewController> m_gridController;
    quint64 m_index = 0;
    RQPhotoPtr m_photo;
    // The picture at its original size, kept so that each resize can scale and crop from it.
    QImage m_picture;
    bool m_pressed = false;
    // Owned by the cell and deleted in its destructor, as it has no parent to do so.
    class RQDragTracker *m_tracker;
};
