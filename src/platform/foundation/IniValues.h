#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// QSettings reads a value written as "@Variant(…)" or "@DateTime(…)" in an
// INI file with QDataStream's own reader, without bounds, as soon as the file
// is loaded: such a value in a damaged file of ours (a list nested 200,000
// deep, a count of 4 billion) would end the program before it is asked for
// anything. These find them first: the file's lines and each value's text
// are taken as QSettings takes them (in its INI format of Qt 6), and every
// such value is read within BoundedDataStream's bounds instead.
namespace IniValues {

struct Damaged
{
    qsizetype lineStart = 0; // the line's bytes in the file
    qsizetype lineLength = 0;
    QString key; // as written in the file, for the warning
    QString why;
};

// The lines of ini whose value QSettings would read with QDataStream and
// that are not within the bounds; none for a sound file.
QList<Damaged> damagedValues(const QByteArray &ini);

} // namespace IniValues
