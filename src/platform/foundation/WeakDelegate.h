#pragma once

#include <QObject>
#include <QPointer>

// A delegate pointer a view does not own. A delegate that is a QObject is
// forgotten when it is destroyed, so a view never calls into a gone screen.
template <typename Delegate> class WeakDelegate
{
public:
    Delegate *get() const { return m_isQObject && !m_guard ? nullptr : m_delegate; }

    void set(Delegate *delegate)
    {
        m_delegate = delegate;
        QObject *object = dynamic_cast<QObject *>(delegate);
        m_isQObject = object != nullptr;
        m_guard = object;
    }

private:
    Delegate *m_delegate = nullptr;
    QPointer<QObject> m_guard;
    bool m_isQObject = false;
};
