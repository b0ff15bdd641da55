#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QString>

// The settings screens' pictures: the finish-button backgrounds
// ("setting_finish_bg"/"_oc"), the find-camera button ("sound_begin",
// "sound_end" and their "_oc" pressed forms), the new-firmware badge
// ("pxw_new"), the show-password toggle ("selecting_secure",
// "selected_secure") and the row's disclosure arrow ("disclosure"). A picture
// of the application's resources wins; otherwise it is drawn here.
namespace SettingsArt {
QPixmap image(const QString &name);
} // namespace SettingsArt

// A button drawn from a normal and a highlighted picture (stretched to the
// button) with its title on top.
class SettingsImageButton : public QPushButton
{
    Q_OBJECT
public:
    explicit SettingsImageButton(QWidget *parent = nullptr);

    void setImageNames(const QString &normal, const QString &highlighted);
    QString normalImageName() const { return m_normal; }
    QString highlightedImageName() const { return m_highlighted; }
    void setTitleColors(const QColor &normal, const QColor &highlighted);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_normal;
    QString m_highlighted;
    QColor m_titleColor = Qt::black;
    QColor m_titleHighlightedColor = Qt::black;
};
