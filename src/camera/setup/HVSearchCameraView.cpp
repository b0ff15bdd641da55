/*
 * Lays a dimmed button over the whole view and a white panel with the ring button along the
 * bottom, and passes clicks on to the delegate. The view itself changes nothing when the ring
 * button is pressed. A click on the dimmed area tells the delegate first and then closes the view
 * for good.
 */
#include "HVSearchCameraView.h"

#include "Localization.h"
#include "SettingsArt.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

HVSearchCameraView::HVSearchCameraView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    // The size must be set before initView, which computes the children's positions from it.
    setGeometry(frame);
    initView();
}

HVSearchCameraView::HVSearchCameraView(QWidget *parent) : QWidget(parent)
{
    // Without a frame the children are laid out for the size the widget has right now; a later
    // resize does not move them.
    initView();
}

void HVSearchCameraView::initView()
{
    setObjectName(QStringLiteral("searchCameraView"));
    const int w = width();
    const int h = height();

    m_dim = new QPushButton(this);
    m_dim->setObjectName(QStringLiteral("dimControl"));
    m_dim->setGeometry(rect());
    m_dim->setFlat(true);
    m_dim->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0, 0, 0, 77); border: none; }"));
    connect(m_dim, &QPushButton::clicked, this, [this] { miss(); });

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("searchPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground, true);
    m_panel->setStyleSheet(QStringLiteral("#searchPanel { background: white; }"));
    // In a view 640 high the panel covers y = 440 to 640, and the dimmed button stays clickable
    // above it.
    m_panel->setGeometry(0, h - kPanelHeight, w, kPanelHeight);

    m_ring = new SettingsImageButton(m_panel);
    m_ring->setObjectName(QStringLiteral("ringButton"));
    m_ring->setImageNames(QStringLiteral("sound_begin"), QStringLiteral("sound_begin_oc"));
    m_ring->setGeometry(w / 2 - 30, 20, 60, 60);
    connect(m_ring, &QPushButton::clicked, this, [this] { actionSearch(m_ring); });

    m_label = new QLabel(localized("Find Camera"), m_panel);
    m_label->setObjectName(QStringLiteral("findCameraLabel"));
    // Wider than the button so longer translations are not cut.
    m_label->setGeometry(w / 2 - 80, 90, 160, 30);
    m_label->setAlignment(Qt::AlignCenter);
    QFont font = m_label->font();
    font.setPixelSize(15);
    m_label->setFont(font);
    m_label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
}

void HVSearchCameraView::actionSearch(SettingsImageButton *button)
{
    // The button goes along so that the delegate can change its pictures; without a delegate the
    // click has no effect.
    if (HVSearchCameraViewDelegate *d = m_delegate.get())
        d->searchCameraViewClickedButton(this, button);
}

void HVSearchCameraView::miss()
{
    // The delegate may delete the view during the call, so it is checked before it is hidden.
    QPointer<HVSearchCameraView> self(this);
    if (HVSearchCameraViewDelegate *d = m_delegate.get())
        d->stopSearchCameraWithView(this);
    if (self) {
        hide();
        deleteLater();
    }
}
