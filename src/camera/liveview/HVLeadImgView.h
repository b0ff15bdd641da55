#pragma once

#include <QLabel>
#include <QString>

// The first-use guide: one full-window picture over the whole application that
// the first touch removes (the touch goes no further). Shared for the life of
// the application; sized to the window when first asked for.
class HVLeadImgView : public QLabel
{
    Q_OBJECT
public:
    static HVLeadImgView *shareLeadImgView();

    // Shows the named picture as the window's topmost view (again on top with
    // the new picture when already shown). A name without a picture shows
    // nothing: no invisible layer may take the first touch.
    void addLeadImageViewWithImage(const QString &imageName);
    // The same with a picture the caller drew (another screen's guide).
    void addLeadImageViewWithImage(const QString &imageName, const QPixmap &picture);
    QString imageName() const { return m_imageName; }
    bool isShown() const;

    // Removes the guide when it is the window's topmost view (a capture started
    // from the camera must be visible at once); true when it did.
    static bool removeIfTopmost();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    HVLeadImgView();
    QString m_imageName;
};
