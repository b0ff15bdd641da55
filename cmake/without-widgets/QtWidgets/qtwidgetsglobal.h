// Every Qt Widgets header includes this one. A layer without widgets (the
// platform's foundation, the camera, feed and Bluetooth engines) finds this
// file before Qt's, so a widget include spelt with its module folder
// (<QtWidgets/QLabel>) stops the build as the bare <QLabel> does.
#error "Qt Widgets in a layer without widgets: draw in a widget layer above it, or reach one through a hook"
// A missing header is fatal: the compiler stops here rather than go on through the widget header.
#include "no-widgets-in-this-layer.h"
