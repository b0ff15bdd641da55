#pragma once

#include <QPixmap>
#include <QPushButton>

// A picture button with the phone's states: a normal image, a selected one and
// one while pressed (highlighted). Selection is the owner's to set; a click
// does not change it.
class PlayerButton : public QPushButton
{
    Q_OBJECT
public:
    explicit PlayerButton(QWidget *parent = nullptr);

    void setImage(const QPixmap &normal, const QPixmap &selected = QPixmap(), const QPixmap &highlighted = QPixmap());
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_normal;
    QPixmap m_selectedImage;
    QPixmap m_highlighted;
    bool m_selected = false;
};
