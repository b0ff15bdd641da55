/*
 * Builds a task from its name; the status starts as Waiting.
 */
#include "HVDownTask.h"

HVDownTask::HVDownTask(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
}
