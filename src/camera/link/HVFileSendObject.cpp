/*
 * Builds a thumbnail request that counts as having a file even when its path is empty.
 */
#include "HVFileSendObject.h"

HVFileSendObject::HVFileSendObject(const QString &path, const QString &pathMain, const QString &nameMain,
                                   ThumbTarget *imgView, const QString &type)
    : m_path(path), m_pathMain(pathMain), m_nameMain(nameMain), m_hasFile(true), m_imgView(imgView), m_type(type)
{
}
