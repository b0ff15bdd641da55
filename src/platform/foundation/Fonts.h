#pragma once

#include <QFont>
#include <QString>

// The faces the program draws every text with: font files of its own, built
// into it, so a screen looks and measures the same on every machine. Each face
// a screen asks for (the system face and its bold, "Helvetica",
// "Helvetica-Bold", the condensed "DINCond" faces) is one of these files, and
// Chinese texts take their glyphs from the bundled CJK face. Nothing here asks
// the machine's font configuration for a family: Qt consults its substitution
// and fallback rules for any family it does not know, so only our own
// registered families are ever named.
namespace Fonts {

enum class Face {
    System,         // the platform's system face (and the application's default)
    SystemBold,     // its bold
    Helvetica,      // "Helvetica"
    HelveticaBold,  // "Helvetica-Bold"
    Condensed,      // "DINCond-Regular"
    CondensedLight, // "DINCond-Light"
};

// The application's default text size, in pixels, for widgets that set none.
constexpr int kDefaultPixelSize = 12;

// Registers the bundled faces with Qt's font database and makes the system
// face the application's default font. Call once the application object
// exists and before the first widget is made; later calls do nothing. False,
// with a warning, when a bundled face did not load (texts then fall back to
// whatever the machine has).
bool install();

// face at pixelSize: the bundled family, then the bundled CJK family for the
// glyphs it lacks.
QFont face(Face face, int pixelSize);

// The family registered for face, and the resource file it came from.
QString family(Face face);
QString resourcePath(Face face);
QString cjkFamily();
QString cjkResourcePath();

} // namespace Fonts
