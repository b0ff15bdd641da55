#pragma once

#include <QFunctionPointer>
#include <QString>
#include <memory>
#include <vector>

class QLibrary;

// Opens shared libraries at run time and looks their functions up: for
// dependencies only some screens need, so the process does not load them at
// start. Libraries once opened stay open for the life of the process.
class LazyLibrary
{
public:
    struct Name
    {
        QString name; // "avcodec" for libavcodec.so
        int major;    // the soname's version: libavcodec.so.59
    };

    explicit LazyLibrary(std::vector<Name> names);
    ~LazyLibrary();

    // Opens every library in order; false (and error()) at the first that fails.
    bool open();
    // Looks symbol up in the opened libraries; false (and error()) when none has it.
    template <typename Function> bool resolve(const char *symbol, Function &function)
    {
        function = reinterpret_cast<Function>(find(symbol));
        return function != nullptr;
    }
    QString error() const { return m_error; }

private:
    QFunctionPointer find(const char *symbol);

    std::vector<Name> m_names;
    std::vector<std::unique_ptr<QLibrary>> m_libraries;
    QString m_error;
};
