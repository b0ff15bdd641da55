/*
 * Shortcuts that accept a null view: it reads as size 0 or a null image, and setting its size does
 * nothing.
 */
#include "ViewCommon.h"

#include <QWidget>

namespace ViewCommon {

QImage convertViewToImage(QWidget *view)
{
    if (!view || view->size().isEmpty())
        return QImage();
    return view->grab().toImage();
}

int width(const QWidget *view)
{
    return view ? view->width() : 0;
}

int height(const QWidget *view)
{
    return view ? view->height() : 0;
}

void setWidth(QWidget *view, int width)
{
    // The position is passed on unchanged, so only the right edge moves.
    if (view)
        view->setGeometry(view->x(), view->y(), width, view->height());
}

void setHight(QWidget *view, int height)
{
    if (view)
        view->setGeometry(view->x(), view->y(), view->width(), height);
}

} // namespace ViewCommon
