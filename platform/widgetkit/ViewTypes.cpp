/*
 * Returns fixed colour values for the system's named colours, building a new QColor on each call;
 * only separator and clear set an alpha.
 */
#include "ViewTypes.h"

namespace widgetkit {

namespace SystemColor {
QColor label() {
    return QColor(0, 0, 0);
}
QColor gray() {
    return QColor(142, 142, 147);
}
QColor background() {
    return QColor(255, 255, 255);
}
QColor separator() {
    return QColor(60, 60, 67, 74);
}
QColor clear() {
    return QColor(0, 0, 0, 0);
}
} // namespace SystemColor

} // namespace widgetkit
