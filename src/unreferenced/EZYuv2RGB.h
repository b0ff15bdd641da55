#pragma once

#include <QtGlobal>

// Converts one YUV 4:2:0 picture in three planes (limited-range BT.601) into
// 32-bit pixels with integer tables: no multiplication per pixel. Each pixel
// gets blue, green and red in bytes 0 to 2; byte 3 is left as it was.
class EZYuv2RGB
{
public:
    EZYuv2RGB() = delete;

    // Fills the tables. Until then every conversion writes black (zeros).
    // Later calls change nothing, so a conversion running on another thread
    // never sees a table half filled.
    static void setupDitherTable();

    // y: width x height bytes; u (Cb), v (Cr): (width/2) x (height/2) bytes;
    // dst: 4 x width bytes per row. Width and height are even.
    static void convertYuv420ToRgb32(const quint8 *y, const quint8 *u, const quint8 *v, quint8 *dst, int width,
                                     int height);
};
