#pragma once

#include "ThumbTarget.h"

#include <QString>
#include <memory>

// One thumbnail request of HVThumbClient: the camera file (the picture's source
// path, and the main file's path and name for a video's duration), the target
// (a view) that waits for the picture, and the kind asked for ("thumb" or "idr").
class HVFileSendObject
{
public:
    HVFileSendObject() = default;
    HVFileSendObject(const QString &path, const QString &pathMain, const QString &nameMain, ThumbTarget *imgView,
                     const QString &type);

    QString path() const { return m_path; }
    void setPath(const QString &v)
    {
        m_path = v;
        m_hasFile = true;
    }
    QString pathMain() const { return m_pathMain; }
    void setPathMain(const QString &v) { m_pathMain = v; }
    QString nameMain() const { return m_nameMain; }
    void setNameMain(const QString &v) { m_nameMain = v; }
    // False when no camera file was given: such a request is dropped.
    bool hasFile() const { return m_hasFile; }
    // Held weakly: null once the target has gone.
    ThumbTarget *imgView() const { return m_imgView.get(); }
    void setImgView(ThumbTarget *v) { m_imgView = v; }
    QString type() const { return m_type; }
    void setType(const QString &v) { m_type = v; }

private:
    QString m_path;
    QString m_pathMain;
    QString m_nameMain;
    bool m_hasFile = false;
    ThumbTarget::Weak m_imgView;
    QString m_type;
};

using HVFileSendObjectPtr = std::shared_ptr<HVFileSendObject>;
